// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentloading.h"

#include <QObject>

#include <functional>

class LongTaskGuard;
class QWidget;
class TfrmViewForm;

// Has the active view window look at its file on disk, once an activation of
// it or of the program is over, from the event loop: a question in the
// middle of the activation would come between the window's activation and
// its focus. Looks come together into one.
class FileLook : public QObject
{
public:
    FileLook(QWidget *window, LongTaskGuard *tasks, std::function<TfrmViewForm *()> activeView,
             const LoadOptions &options);

    void lookSoon();

private:
    void look();

    QWidget *window;
    LongTaskGuard *tasks;
    std::function<TfrmViewForm *()> activeView;
    const LoadOptions options;
    bool pending = false;
};
