// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "dialogs.h"
#include "editortext.h"
#include "filedrag.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "pathbytes.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList captions(const QMdiArea *area)
{
    QStringList result;
    for (const QMdiSubWindow *window : area->subWindowList())
        result.append(window->windowTitle());
    return result;
}

struct Drag
{
    QMimeData data;
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
};

// Drags onto a widget as the platform does: enter, move, then the drop.
// Tells whether each was taken.
QList<bool> dragAndDrop(QWidget *target, const Drag &drag)
{
    return ::dragAndDrop(target, target->rect().center(), drag.data, drag.actions);
}

// A point of the main window on one of its parts, the first view window's
// and the find bar's among them.
QPoint dropPoint(TfrmMain &window, const QString &onto)
{
    QMdiSubWindow *subWindow = window.findChild<QMdiArea *>()->subWindowList().constFirst();
    QWidget *part = window.menuBar();
    QPoint point = part->rect().bottomRight() - QPoint(5, 2);
    if (onto == QLatin1String("editor")) {
        part = qobject_cast<TfrmViewForm *>(subWindow->widget())->Memo1();
        point = part->rect().center();
    } else if (onto == QLatin1String("empty client area")) {
        part = window.findChild<QMdiArea *>()->viewport();
        point = part->rect().bottomRight() - QPoint(5, 5);
    } else if (onto == QLatin1String("view's title bar")) {
        part = subWindow;
        point = QPoint(part->width() / 2, part->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, part) / 2);
    } else if (onto == QLatin1String("find field")) {
        part = window.findChild<QLineEdit *>(QStringLiteral("findText"));
        point = part->rect().center();
    } else if (onto == QLatin1String("status bar")) {
        part = window.statusBar();
        point = part->rect().center();
    }
    return part->mapTo(&window, point);
}

} // namespace

// Files opened from outside the dialog: named on the command line, or
// dropped by a file manager; both go the way Open goes.
class TestOpenFiles : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filesFromCommandLine_data();
    void filesFromCommandLine();
    void optionMistakesEndProgram_data();
    void optionMistakesEndProgram();
    void opensEachInOrder();
    void placedInFinalClientArea();
    void placedAgainOnlyAtFirstShowing();
    void dropOpensFiles_data();
    void dropOpensFiles();
    void dropLandsAnywhereOnWindow_data();
    void dropLandsAnywhereOnWindow();
    void dragRefused_data();
    void dragRefused();
    void dropHoldsNamesExactly_data();
    void dropHoldsNamesExactly();
};

void TestOpenFiles::initTestCase()
{
    useOwnHome();
}

void TestOpenFiles::init()
{
    openMainWindow();
}

void TestOpenFiles::cleanup()
{
    closeMainWindow();
}

// The names as the shell hands them over, bytes that are not UTF-8 too,
// against a working folder with a link to a folder elsewhere.
void TestOpenFiles::filesFromCommandLine_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArrayList>("files");

    QTest::newRow("none") << QByteArrayList() << QByteArrayList();
    QTest::newRow("relative") << QByteArrayList{"a.txt", "sub/bio.dat"} << QByteArrayList{"here/a.txt", "here/sub/bio.dat"};
    QTest::newRow("absolute") << QByteArrayList{"/data/bio.dat"} << QByteArrayList{"/data/bio.dat"};
    QTest::newRow("dots") << QByteArrayList{"./a.txt", "../b.txt", "sub/../c.txt", "sub/./d.txt", "sub/"}
                          << QByteArrayList{"here/a.txt", "b.txt", "here/c.txt", "here/sub/d.txt", "here/sub"};
    QTest::newRow(".. after a link to a folder") << QByteArrayList{"link/../bio.dat", "link/./bio.dat"}
                                                 << QByteArrayList{"elsewhere/bio.dat", "here/link/bio.dat"};
    QTest::newRow(".. after a missing folder") << QByteArrayList{"missing/../e.txt"} << QByteArrayList{"here/missing/../e.txt"};
    QTest::newRow(". after a file") << QByteArrayList{"a.txt/."} << QByteArrayList{"here/a.txt/."};
    QTest::newRow("spaces") << QByteArrayList{"my notes.txt"} << QByteArrayList{"here/my notes.txt"};
    QTest::newRow("not UTF-8") << QByteArrayList{"\xfe.txt", "caf\xe9/\xc3"} << QByteArrayList{"here/\xfe.txt", "here/caf\xe9/\xc3"};
    QTest::newRow("after --") << QByteArrayList{"--", "-dash.txt", "--help", "--"}
                              << QByteArrayList{"here/-dash.txt", "here/--help", "here/--"};
    QTest::newRow("the toolkit's options and their values")
        << QByteArrayList{"-style", "fusion", "a.txt", "-reverse", "-display", ":1", "b.txt"}
        << QByteArrayList{"here/a.txt", "here/b.txt"};
    QTest::newRow("a value that looks like an option") << QByteArrayList{"-stylesheet", "-dark.qss", "a.txt"}
                                                       << QByteArrayList{"here/a.txt"};
}

void TestOpenFiles::filesFromCommandLine()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, files);
    const QByteArray base = QFile::encodeName(QDir(dir.path()).canonicalPath()) + "/line";
    QVERIFY(QDir().mkpath(QFile::decodeName(base + "/here/sub")) && QDir().mkpath(QFile::decodeName(base + "/elsewhere/target")));
    QFile::link(QStringLiteral("../elsewhere/target"), QFile::decodeName(base + "/here/link"));
    writeContent(QFile::decodeName(base + "/here/a.txt"), "a");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFile::decodeName(base + "/here")));
    arguments.prepend("bioedit");
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());

    const CommandLine commandLine(int(argv.size()), argv.data());
    const QStringList opened = commandLine.files();

    QDir::setCurrent(before);
    QCOMPARE(commandLine.answerAlone({"1.0", "Copyright", "bugs@example.org"}), std::nullopt);
    QByteArrayList exact;
    for (const QString &file : opened)
        exact.append(bytesOfPath(file).value_or("<not held>"));
    for (QByteArray &file : files)
        file = file.startsWith('/') ? file : base + '/' + file;
    QCOMPARE(exact, files);
}

void TestOpenFiles::optionMistakesEndProgram_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("status");

    QTest::newRow("unknown after a file") << QByteArrayList{"notes.txt", "--frobnicate"} << 2;
    QTest::newRow("a toolkit's option the program does not take") << QByteArrayList{"-qwindowtitle", "x"} << 2;
    QTest::newRow("a value missing") << QByteArrayList{"a.txt", "-style"} << 2;
    QTest::newRow("a value cut off by --") << QByteArrayList{"-style", "--", "a.txt"} << 2;
    QTest::newRow("unknown before --help") << QByteArrayList{"--bogus", "--help"} << 2;
    QTest::newRow("--help before unknown") << QByteArrayList{"--help", "--bogus"} << 0;
    QTest::newRow("unknown after --") << QByteArrayList{"--", "--bogus"} << -1;
}

// An option that neither the program nor the toolkit knows ends it, with
// its error and status 2, before any window opens; only the first of the
// options that are answered alone is.
void TestOpenFiles::optionMistakesEndProgram()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, status);
    arguments.prepend("bioedit");
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    const std::optional<int> answer =
        CommandLine(int(argv.size()), argv.data()).answerAlone({"1.0", "Copyright", "bugs@example.org"});
    QCOMPARE(answer.value_or(-1), status);
}

// A file that cannot be opened shows its error box, keeps its empty window,
// and the files after it still open; the last one is active.
void TestOpenFiles::opensEachInOrder()
{
    const QString first = file(QStringLiteral("order/first.txt"), "first");
    const QString missing = dir.filePath(QStringLiteral("order/missing.txt"));
    const QString last = file(QStringLiteral("order/bio.dat"), "last\0\0"_ba);
    SeenBox error;
    answerNextMessageBox(&error, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    window->openFiles({first, missing, last});

    QCOMPARE(captions(area()), (QStringList{first, missing, last}));
    QCOMPARE(error.text, QStringLiteral("Cannot open file %1.").arg(missing));
    const QList<QMdiSubWindow *> windows = area()->subWindowList();
    QCOMPARE(editorText(qobject_cast<TfrmViewForm *>(windows[0]->widget())), "first"_ba);
    QCOMPARE(editorText(qobject_cast<TfrmViewForm *>(windows[1]->widget())), QByteArray());
    QVERIFY(editorText(qobject_cast<TfrmViewForm *>(windows[2]->widget())).startsWith("last\r\n"));
    QCOMPARE(area()->currentSubWindow(), windows[2]);
    QVERIFY(window->findChild<QAction *>(QStringLiteral("mnuSave"))->isEnabled());
}

// The windows are placed again once, as the main window first comes on the
// screen: a window moved since stays where it was put when the main window
// is hidden and shown again.
void TestOpenFiles::placedAgainOnlyAtFirstShowing()
{
    const QString first = file(QStringLiteral("again/first.txt"), "first");
    const QString second = file(QStringLiteral("again/second.txt"), "second");
    window = std::make_unique<TfrmMain>();
    const QSize stored = window->size();
    window->show();
    window->openFiles({first, second});
    QTRY_VERIFY2(window->size() != stored, "the window manager left the main window at its stored size");
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), windowStepTimeout));
    verifyCascade(area()->subWindowList());

    QMdiSubWindow *moved = area()->subWindowList().constFirst();
    const QRect put(QPoint(40, 30), moved->size() / 2);
    moved->setGeometry(put);
    window->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!window->windowHandle()->isExposed(), windowStepTimeout);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), windowStepTimeout));
    QCoreApplication::processEvents();
    QCOMPARE(moved->geometry(), put);
}

void TestOpenFiles::dropOpensFiles_data()
{
    QTest::addColumn<QString>("onto");
    for (const char *onto : {"main window", "client area", "editor"})
        QTest::newRow(onto) << onto;
}

// Files named at start open before the window manager gives the main window
// its size; their windows end up placed in the client area it has then, as
// Open places its file after them: two thirds of the client area, each one
// step below and right of the last.
void TestOpenFiles::placedInFinalClientArea()
{
    const QString first = file(QStringLiteral("placed/first.txt"), "first");
    const QString second = file(QStringLiteral("placed/second.txt"), "second");
    const QString third = file(QStringLiteral("placed/third.txt"), "third");
    window = std::make_unique<TfrmMain>();
    const QSize stored = window->size();
    window->show();
    window->openFiles({first, second});
    QTRY_VERIFY2(window->size() != stored, "the window manager left the main window at its stored size");

    answerNextDialogAndClose<QFileDialog>([&](QFileDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog, windowStepTimeout));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), windowStepTimeout);
        QVERIFY(typeKeys(third));
        QVERIFY(typeKey(Qt::Key_Return));
    });
    QVERIFY(QTest::qWaitForWindowActive(window.get(), windowStepTimeout));
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(captions(area()), (QStringList{first, second, third}));
    verifyCascade(area()->subWindowList());
}

// Wherever the files land in the window, each opens in a window of its own,
// in the order dragged; an editor under them does not take their names.
void TestOpenFiles::dropOpensFiles()
{
    QFETCH(QString, onto);
    const QString open = file(QStringLiteral("drop/open.txt"), "open");
    const QString first = file(QStringLiteral("drop/first.txt"), "first");
    const QString second = file(QStringLiteral("drop/second.txt"), "second");
    window->openFiles({open});
    QCOMPARE(area()->subWindowList().size(), 1);
    auto *openView = qobject_cast<TfrmViewForm *>(area()->subWindowList().constFirst()->widget());
    QWidget *target = onto == QLatin1String("editor")        ? openView->Memo1()->viewport()
                      : onto == QLatin1String("client area") ? area()->viewport()
                                                             : static_cast<QWidget *>(window.get());

    Drag drag;
    drag.data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    drag.data.setText(first + QLatin1Char('\n') + second);
    QCOMPARE(dragAndDrop(target, drag), QList<bool>({true, true, true}));

    QTRY_COMPARE(captions(area()), (QStringList{open, first, second}));
    QCOMPARE(area()->currentSubWindow()->windowTitle(), second);
    QCOMPARE(editorText(openView), "open"_ba);
}

void TestOpenFiles::dropLandsAnywhereOnWindow_data()
{
    QTest::addColumn<QString>("onto");
    for (const char *onto : {"editor", "empty client area", "view's title bar", "find field", "status bar", "menu bar"})
        QTest::newRow(onto) << onto;
}

// Dropped where the pointer is, the files reach whichever widget under it
// takes drops, or the window: they open, and no field takes their names.
void TestOpenFiles::dropLandsAnywhereOnWindow()
{
    QFETCH(QString, onto);
    const QString open = file(QStringLiteral("landing/open.txt"), "open");
    const QString dropped = file(QStringLiteral("landing/dropped.txt"), "dropped");
    window->openFiles({open});
    QMdiSubWindow *subWindow = area()->subWindowList().constFirst();
    auto *openView = qobject_cast<TfrmViewForm *>(subWindow->widget());
    window->findChild<QAction *>(QStringLiteral("mnuFind"))->trigger();
    auto *findText = window->findChild<QLineEdit *>(QStringLiteral("findText"));
    QTRY_VERIFY(findText->isVisible());
    findText->setText(QStringLiteral("find"));
    const QPoint point = dropPoint(*window, onto);
    if (onto == QLatin1String("empty client area"))
        QVERIFY(!subWindow->geometry().contains(area()->viewport()->mapFrom(window.get(), point)));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    data.setText(dropped);
    QCOMPARE(dragAndDrop(window->windowHandle(), point, data, Qt::CopyAction | Qt::MoveAction),
             QList<bool>({true, true, true}));

    QTRY_COMPARE(captions(area()), (QStringList{open, dropped}));
    QCOMPARE(editorText(openView), "open"_ba);
    QCOMPARE(findText->text(), QStringLiteral("find"));
}

void TestOpenFiles::dragRefused_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"web address", "text", "folder", "move only", "another machine's file", "a name with a 0 byte"})
        QTest::newRow(kind) << kind;
}

// Only files are taken, and only to be copied: a drag that would move them
// leaves them to their source.
void TestOpenFiles::dragRefused()
{
    QFETCH(QString, kind);
    Drag drag;
    if (kind == QLatin1String("web address"))
        drag.data.setUrls({QUrl(QStringLiteral("https://example.org/bio.dat"))});
    else if (kind == QLatin1String("text"))
        drag.data.setText(file(QStringLiteral("refused/named.txt"), "named"));
    else if (kind == QLatin1String("folder"))
        drag.data.setUrls({QUrl::fromLocalFile(dir.path())});
    else if (kind == QLatin1String("another machine's file"))
        drag.data.setUrls({QUrl(QStringLiteral("file://server/home/ana/bio.dat"))});
    else if (kind == QLatin1String("a name with a 0 byte"))
        drag.data.setUrls({QUrl::fromEncoded(QUrl::fromLocalFile(dir.path()).toEncoded() + "/a%00b.txt")});
    else {
        drag.data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("refused/moved.txt"), "moved"))});
        drag.actions = Qt::MoveAction;
    }
    QCOMPARE(dragAndDrop(window.get(), drag), QList<bool>({false, false, false}));
    QCoreApplication::processEvents();
    QCOMPARE(area()->subWindowList().size(), 0);
}

void TestOpenFiles::dropHoldsNamesExactly_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("opened");

    QTest::newRow("a name that is not UTF-8") << "%FE.txt"_ba << "\xfe.txt"_ba;
    QTest::newRow("the UTF-8 name that reads the same") << "%EF%BF%BD.txt"_ba << "\xef\xbf\xbd.txt"_ba;
    QTest::newRow("on localhost") << "localhost"_ba << "\xfe.txt"_ba;
    QTest::newRow("with ..") << "sub/../%FE.txt"_ba << "\xfe.txt"_ba;
}

// A dropped URL carries a name's bytes, percent-encoded: the file opened and
// saved is the one named, and the one whose name reads the same as text is
// left as it is.
void TestOpenFiles::dropHoldsNamesExactly()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, opened);
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("exact")));
    QVERIFY(QDir().mkpath(QFile::decodeName(folder + "/sub")));
    const QByteArray other = opened == "\xfe.txt" ? "\xef\xbf\xbd.txt"_ba : "\xfe.txt"_ba;
    writeExactly(folder + '/' + opened, "named");
    writeExactly(folder + '/' + other, "reads the same");
    const QByteArray encodedFolder = QUrl::fromLocalFile(QFile::decodeName(folder)).toEncoded();
    const QByteArray dropped = url == "localhost" ? QByteArray(encodedFolder).replace("file://", "file://localhost") + "/%FE.txt"
                                                  : encodedFolder + '/' + url;

    Drag drag;
    drag.data.setUrls({QUrl::fromEncoded(dropped)});
    QCOMPARE(dragAndDrop(window.get(), drag), QList<bool>({true, true, true}));
    QTRY_COMPARE(area()->subWindowList().size(), 1);

    auto *view = qobject_cast<TfrmViewForm *>(area()->subWindowList().constFirst()->widget());
    QCOMPARE(bytesOfPath(view->FileName()), std::optional(folder + '/' + opened));
    QCOMPARE(view->windowTitle(), displayPath(view->FileName()));
    QCOMPARE(editorText(view), "named"_ba);
    typeAtEnd(view, QStringLiteral("!"));
    QVERIFY(view->SaveFile());
    QCOMPARE(contentAt(folder + '/' + opened), "named!"_ba);
    QCOMPARE(contentAt(folder + '/' + other), "reads the same"_ba);
    view->Memo1()->setModified(false);
    removeTree(QFile::decodeName(folder));
}

QTEST_MAIN(TestOpenFiles)
#include "tst_openfiles.moc"
