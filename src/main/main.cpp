// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "lowmemory.h"
#include "mainbio.h"
#include "translations.h"

#include <QApplication>

// The command line is read before the toolkit starts, which needs a display.
int main(int argc, char *argv[])
{
    allocateFromOneHeap();
    CommandLine commandLine(argc, argv);
    // A status here ends the program before QApplication exists, so such an answer needs no
    // display.
    if (const std::optional<int> status =
            commandLine.answerAlone({BIOEDIT_VERSION, BIOEDIT_COPYRIGHT, BIOEDIT_BUG_ADDRESS}))
        return *status;
    QApplication application(commandLine.toolkitArgumentCount(), commandLine.toolkitArguments());
    keepPaintingThreads();
    QGuiApplication::setDesktopFileName(QStringLiteral("bioedit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BIOEDIT_VERSION));
    // Comes before the main window, whose constructor sets up its texts.
    installTranslations(application);
    TfrmMain frmMain;
    frmMain.show();
    // Runs before the event loop: whatever a load here puts off or queues waits for exec() below,
    // unless the load itself lets events run.
    frmMain.openFiles(commandLine.files());
    return application.exec();
}
