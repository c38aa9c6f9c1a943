// SPDX-License-Identifier: GPL-3.0-or-later
#include "firstexposure.h"

#include <QEvent>
#include <QWindow>

namespace {

// Watches one window, and only until it is exposed.
class ExposureWatch : public QObject
{
public:
    ExposureWatch(QWindow *window, std::function<void()> action)
        : QObject(window), window(window), action(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    // An expose event also tells of the window leaving the screen, as it is
    // hidden or destroyed: only the one that leaves it exposed counts.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || !window->isExposed())
            return false;
        window->removeEventFilter(this);
        const std::function<void()> run = std::move(action);
        deleteLater();
        run();
        return false;
    }

private:
    QWindow *window;
    std::function<void()> action;
};

} // namespace

void onFirstExposure(QWindow *window, std::function<void()> action)
{
    if (window->isExposed())
        action();
    else
        new ExposureWatch(window, std::move(action));
}
