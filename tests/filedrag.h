// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// Drags data onto a widget at a point as the platform does: enter, move,
// then the drop. Tells whether each was taken, the drop as a copy. Given a
// window rather than a widget, the window finds the widget under the point
// that takes drops, as it does for the platform's own drags.
inline QList<bool> dragAndDrop(QObject *target, QPoint at, const QMimeData &data, Qt::DropActions actions)
{
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), move.isAccepted(), drop.isAccepted() && drop.dropAction() == Qt::CopyAction};
}

// Drags local files onto the middle of a widget, offering to copy or move
// them.
inline QList<bool> dropFiles(QWidget *target, const QStringList &files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls.append(QUrl::fromLocalFile(file));
    data.setUrls(urls);
    return dragAndDrop(target, target->rect().center(), data, Qt::CopyAction | Qt::MoveAction);
}

// Drags text onto the middle of a widget, offering to copy or move it.
inline QList<bool> dropText(QWidget *target, const QString &text)
{
    QMimeData data;
    data.setText(text);
    return dragAndDrop(target, target->rect().center(), data, Qt::CopyAction | Qt::MoveAction);
}
