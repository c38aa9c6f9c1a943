// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

class QWidget;

// Takes files that a file manager drops onto a window and hands them on to
// be opened once the drop is over. The widgets it is given take them before
// their own handling of drops: the views' editors and the find bar's fields
// would otherwise take the files' names as text.
class TFileDrop : public QObject
{
public:
    using Opener = std::function<void(const QStringList &files)>;

    explicit TFileDrop(Opener open, QObject *parent = nullptr);

    // Takes the files dropped onto `widget`, and onto those of its parts that
    // take drops of their own now.
    void takeFrom(QWidget *widget);
    // Whether `event` is a drag of files that reaches a widget it takes
    // them from.
    bool takes(const QObject *watched, const QEvent *event) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget);
    // The files that `event` drops or drags where they are taken; none
    // where it takes none.
    QStringList filesTaken(const QObject *watched, const QEvent *event) const;

    Opener open;
    QSet<const QObject *> watched;
};
