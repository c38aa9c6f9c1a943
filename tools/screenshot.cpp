// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the README's screenshot: the editor with a record file and a plain
// text file in Windows-1252 open, tiled, the files in the folder valdrenn of
// the home folder;
// its texts in the language of the locale, from the catalogues in
// "translations" beside it.
// Run under an X server: scripts/screenshot.
#include "biofile.h"
#include "mainbio.h"
#include "translations.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWindow>

namespace {

void writeSamples(const QDir &folder)
{
    WriteBioLines(folder.filePath(QStringLiteral("bio.dat")),
                  {"Aldric Venn, born in the winter of 1104 at Harrow Fen.<10>",
                   "Served the Margrave of Valdrenn as<9>scribe<9>and cartographer.",
                   "A note in the margin reads <60>12> in red ink.",
                   "Died 1171<13><10>buried at St. Orm<233>'s."});
    QFile notes(folder.filePath(QStringLiteral("notes.txt")));
    notes.open(QIODevice::WriteOnly);
    // Written on Windows, as the notes that come with record files are: its
    // quotes, dash and euro sign are bytes of Windows-1252.
    notes.write("Notes for the next edition \x96 draft\n\n- check the dates of the \x93" "Fen records\x94\n"
                "- ask about the owl anecdote\x85\n- copying costs \x80" "12 a folio\n");
}

// The caret on an escape, for the status bar to tell of it.
void putCaretOnEscape(QMdiArea *area)
{
    QsciScintilla *records = static_cast<TfrmViewForm *>(area->currentSubWindow()->widget())->Memo1();
    const QByteArray firstLine = "Aldric Venn, born in the winter of 1104 at Harrow Fen.";
    records->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(firstLine.size() + 2));
    records->setFocus();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    installTranslations(application);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshot.png");
    const QDir folder(QDir::home().filePath(QStringLiteral("valdrenn")));
    folder.mkpath(QStringLiteral("."));
    writeSamples(folder);

    TfrmMain window;
    window.show();
    window.openFiles({folder.filePath(QStringLiteral("notes.txt")), folder.filePath(QStringLiteral("bio.dat"))});
    auto *area = window.findChild<QMdiArea *>();
    // Tiled once the window is on the screen, at the size the window manager
    // gave it.
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, &window, [&] {
        if (!window.windowHandle()->isExposed())
            return;
        shown.stop();
        putCaretOnEscape(area);
        window.findChild<QAction *>(QStringLiteral("TileHorizontally1"))->trigger();
        // The editor tells where its caret is as it paints: a first rendering
        // brings the status bar's texts up to date, and the picture is taken
        // once the status bar has been laid out for them.
        static_cast<void>(window.grab());
        // Queued, as longtaskguard.h tells of such calls.
        QTimer::singleShot(0, &window, [&] {
            window.grab().save(output);
            application.quit();
        });
    });
    shown.start(50);
    return application.exec();
}
