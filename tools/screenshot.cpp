// Takes the README's screenshot: the editor with a record file and a plain
// text file open, tiled. Run under an X server: scripts/screenshot.
#include "biofile.h"
#include "mainbio.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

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
    notes.write("Notes for the next edition\n\n- check the dates of the Fen records\n"
                "- ask about the owl anecdote\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshot.png");
    QTemporaryDir temporary;
    const QDir dir(temporary.filePath(QStringLiteral("valdrenn")));
    dir.mkpath(QStringLiteral("."));
    writeSamples(dir);

    TfrmMain window;
    window.show();
    window.OpenFiles({dir.filePath(QStringLiteral("notes.txt")), dir.filePath(QStringLiteral("bio.dat"))});
    // The caret on an escape, for the status bar to tell of it.
    QsciScintilla *records =
        static_cast<TfrmViewForm *>(window.findChild<QMdiArea *>()->currentSubWindow()->widget())->Memo1();
    const QByteArray firstLine = "Aldric Venn, born in the winter of 1104 at Harrow Fen.";
    records->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(firstLine.size() + 2));
    records->setFocus();

    // Tiled once the window manager has given the window its size.
    QTimer::singleShot(500, &window, [&] {
        window.TileHorizontally1Click();
        window.grab().save(output);
        application.quit();
    });
    return application.exec();
}
