// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

// Takes files that a file manager drops anywhere onto a window, over its
// views' editors too, which would otherwise take their names as text, and
// hands them on to be opened once the drop is over.
class TFileDrop : public QObject
{
public:
    using Opener = std::function<void(const QStringList &files)>;

    TFileDrop(QWidget *target, Opener open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool landsOnTarget(QObject *watched) const;

    QWidget *target;
    Opener open;
};
