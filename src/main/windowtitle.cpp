// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowtitle.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace {

const QChar ellipsis(0x2026);

// The room for the title in a window's title bar, laid out as the window lays
// it out to draw it.
int titleWidth(const QMdiSubWindow *window)
{
    QStyleOptionTitleBar titleBar;
    titleBar.initFrom(window);
    titleBar.subControls = QStyle::SC_All;
    titleBar.titleBarFlags = window->windowFlags();
    titleBar.titleBarState = window->windowState();
    titleBar.fontMetrics = QFontMetrics(window->font());
    const int border = window->style()->styleHint(QStyle::SH_TitleBar_NoBorder, &titleBar, window) ? 0 : 4;
    const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &titleBar, window);
    titleBar.rect = QRect(border, border, window->width() - 2 * border, height);
    return window->style()->subControlRect(QStyle::CC_TitleBar, &titleBar, QStyle::SC_TitleBarLabel, window).width();
}

QString titleFor(const QMdiSubWindow *window, const QString &path)
{
    if (window->isMaximized())
        return path;
    const QFontMetrics metrics(window->font());
    const int width = titleWidth(window);
    if (window->isMinimized())
        return metrics.elidedText(QFileInfo(path).fileName(), Qt::ElideLeft, width);
    return elidePathAtStart(path, metrics, width);
}

// Follows the window's size and state and its view's title, which is the
// file's path.
class FileTitle : public QObject
{
public:
    explicit FileTitle(QMdiSubWindow *window) : QObject(window), window(window)
    {
        window->installEventFilter(this);
        if (window->widget())
            connect(window->widget(), &QWidget::windowTitleChanged, this, &FileTitle::update);
        connect(window, &QMdiSubWindow::windowStateChanged, this, &FileTitle::update);
    }

protected:
    // The filter sees the window's events also while it is being destroyed,
    // when it is a QMdiSubWindow no more: it only compares its address.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            update();
        return false;
    }

private:
    // A window is hidden for a moment while its state changes; its title
    // waits until it is back, when a maximized one's reaches the caption.
    void update()
    {
        const QWidget *view = window->widget();
        if (!view || view->windowTitle().isEmpty() || !window->isVisible())
            return;
        const QString title = titleFor(window, view->windowTitle());
        if (title != window->windowTitle())
            window->setWindowTitle(title);
    }

    QMdiSubWindow *window;
};

} // namespace

QString elidePathAtStart(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash >= 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString shortened = ellipsis + path.mid(slash);
        if (metrics.horizontalAdvance(shortened) <= width)
            return shortened;
    }
    return metrics.elidedText(QFileInfo(path).fileName(), Qt::ElideLeft, width);
}

void showFileInTitle(QMdiSubWindow *window)
{
    new FileTitle(window);
}
