// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
#include "errorbox.h"
#include "testfiles.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the order and the duplicates of the list given, so a comparison also checks which window
// comes first, and two windows on one path count as two.
QStringList captions(const QList<QMdiSubWindow *> &windows)
{
    QStringList result;
    for (QMdiSubWindow *window : windows)
        result.append(window->windowTitle());
    return result;
}

} // namespace

// Each test, and each row of a test with data, gets a main window of its own: init opens it and
// cleanup closes it. Qt Test runs the private slots in the order declared and takes the rows of a
// test from the slot of the same name ending in _data. Tests of stored settings build a second
// TfrmMain that is not shown.
class TestMainWindow : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void applicationTitle_data();
    void applicationTitle();
    void storedSettings();
    void menu_data();
    void menu();
    void menuOrder();
    void viewCommandsFollowWindows();
    void openDialogSettings();
    void cancelledOpen();
    void sameFileTwice();
    void failedLoad();
    void errorBoxFitsTheScreen_data();
    void errorBoxFitsTheScreen();
    void saveActiveWindow();
    void saveAllInOrderStoppingAtFailure();
    void saveAllLeavesOutWindowsNotLoaded();
    void exitAsksEveryWindow();
    void exitKeepsRunningWhenSaveFails();
    void ctrlF4ClosesViewThenExits();
    void editShortcutsRunOnce();
    void changeFont();
    void about();
    void arrangement();
    void arrangementWithoutWindows();

private:
    // Searches the whole object tree under the window by object name, not by caption. A name that
    // is not there gives null, and the callers use the result unchecked, so keep the names in step
    // with menuOrder.
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    QMenu *menu(const char *name) const { return window->findChild<QMenu *>(QLatin1String(name)); }
    TfrmViewForm *open(const QString &path);
    // A failed check inside a helper ends only the helper, so the result must be tested by the
    // caller, as QVERIFY does, for the test itself to stop.
    [[nodiscard]] bool edit(TfrmViewForm *view, const QString &text);
    [[nodiscard]] bool activate(TfrmViewForm *view);

};

// The open dialog starts in a folder of the user's home: give the tests a
// home of their own.
void TestMainWindow::initTestCase()
{
    // The home must be set before the first main window is built, as its open dialog takes its
    // starting folder from there.
    useOwnHome(QStringLiteral("home"));
}

void TestMainWindow::init()
{
    openMainWindow();
}

void TestMainWindow::cleanup()
{
    closeMainWindow();
}

// Opens a file as the user does: Ctrl+O, the name typed over the one the
// dialog offers, Enter. Gives its window, or fails the test, saying what
// did not come.
TfrmViewForm *TestMainWindow::open(const QString &path)
{
    // Counted beforehand, so that the check after the key can tell a new window from those already
    // open.
    const int before = area()->subWindowList().size();
    // The answer has to be in place before Ctrl+O is sent: the windows are counted as soon as
    // keyClick returns, so the dialog has been opened, answered and closed within that call.
    answerNextDialogAndClose<QFileDialog>([path](QFileDialog *dialog) {
        QVERIFY2(QTest::qWaitForWindowActive(dialog, windowStepTimeout), "the open dialog did not activate");
        // Typed keys go to whatever holds the focus, so wait until that is the name field.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), windowStepTimeout);
        // Selects the name the dialog offers, so that the typed path replaces it and is not added
        // to it.
        QVERIFY(typeKey(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(typeKeys(path));
        QVERIFY(typeKey(Qt::Key_Return));
    });
    // The window manager gives the keyboard back a moment after a dialog
    // closes; keys typed before that go nowhere.
    if (!QTest::qWaitForWindowActive(window.get(), windowStepTimeout))
        return (FAIL_STEP("the main window did not get the keyboard back"), nullptr);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    // A file that cannot be read still gets a window, as failedLoad shows, so a count that did not
    // rise by one means the dialog was not carried through.
    if (area()->subWindowList().size() != before + 1)
        return (FAIL_STEP(qPrintable(QStringLiteral("no window opened for %1").arg(path))), nullptr);
    // The list is in order of creation unless another order is asked for, so the last entry is the
    // newest window whichever one is active.
    return viewOf(area()->subWindowList().constLast());
}

// Makes the view the active one as a side effect, so the order of the edits in a test is also the
// order of activation that saving and exiting go by.
bool TestMainWindow::edit(TfrmViewForm *view, const QString &text)
{
    if (!activate(view))
        return false;
    typeAtEnd(view, text);
    return true;
}

bool TestMainWindow::activate(TfrmViewForm *view)
{
    // The view sits directly inside its MDI window, so its parent widget is the window to
    // activate.
    area()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(view->parentWidget()));
    view->Memo1()->setFocus();
    // The focus moves only once the events are handled, and no widget has it while the application
    // is not active, so it is polled for up to windowStepTimeout before the step counts as failed.
    if (!QTest::qWaitFor([view] { return QApplication::focusWidget() == view->Memo1(); }, windowStepTimeout))
        return FAIL_STEP(qPrintable(QStringLiteral("the editor of %1 did not get the keyboard").arg(view->FileName())));
    return true;
}

void TestMainWindow::applicationTitle_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    QTest::newRow("lower case") << "/usr/bin/bioedit" << "bioedit";
    // The first letter keeps its case and the rest become lower case: BioEdit gives Bioedit, while
    // bioedit in the row above is not capitalised.
    QTest::newRow("mixed case") << "/opt/BioEdit" << "Bioedit";
    QTest::newRow("extension") << "/games/BIOEDIT.EXE" << "Bioedit";
    // Only the last extension is cut off, so bio.edit.bin keeps its first dot and gives bio.edit.
    QTest::newRow("two dots") << "/bin/bio.edit.bin" << "bio.edit";
}

void TestMainWindow::applicationTitle()
{
    QFETCH(QString, program);
    QFETCH(QString, title);
    QCOMPARE(titleOfProgram(program), title);
}

void TestMainWindow::storedSettings()
{
    // Built but not shown, so that the size read is the one the constructor set and no window
    // manager has had a say in it.
    TfrmMain unshown;
    QCOMPARE(unshown.windowTitle(), QStringLiteral("Valdrenn Bio Editor"));
    QCOMPARE(unshown.size(), QSize(630, 470));
    QCOMPARE(unshown.font().family(), QStringLiteral("MS Sans Serif"));
    // A font sized in points gives -1 here, so this also checks that the size was set in pixels.
    QCOMPARE(unshown.font().pixelSize(), 11);
    QVERIFY(!unshown.windowIcon().isNull());
    auto *client = unshown.findChild<QMdiArea *>();
    QCOMPARE(unshown.centralWidget(), client);
    QCOMPARE(client->background().color(), unshown.palette().color(QPalette::Dark));
    QCOMPARE(unshown.menuBar()->objectName(), QStringLiteral("MainMenu1"));
}

void TestMainWindow::menu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("storedOn");

    // The last field is whether the action is enabled in a window not yet shown. Previous1 carries
    // the caption Next and Next1 the caption Previous; arrangement checks that each does what its
    // caption says, so the pairs must not be swapped here.
    const struct
    {
        const char *name, *caption, *shortcut;
        bool on;
    } items[] = {
        {"mnuLoad", "&Open", "Ctrl+O", true},           {"mnuSave", "&Save", "Ctrl+S", false},
        {"mnuSaveAll", "Save A&ll", "", false},         {"mnuClose", "&Close", "", false},
        {"mnuFont", "Change View Font", "", true},      {"mnuAbout", "About", "", true},
        {"Exit1", "E&xit", "Ctrl+F4", true},            {"mnuSelectAll", "Select &All", "Ctrl+A", true},
        {"mnuCut", "Cut", "Ctrl+X", true},              {"mnuCopy", "Copy", "Ctrl+C", true},
        {"mnuPaste", "Paste", "Ctrl+V", true},          {"Cascade1", "Cascade", "", true},
        {"TileHorizontally1", "Tile", "", true},        {"Previous1", "Next", "", true},
        {"Next1", "Previous", "", true},                {"ArrangeIcons1", "Arrange Icons", "", true},
        {"mnuUndo", "&Undo", "Ctrl+Z", false},          {"mnuRedo", "&Redo", "Ctrl+Y", false},
        {"mnuFind", "&Find...", "Ctrl+F", true},        {"mnuFindNext", "Find &Next", "F3", true},
        {"mnuFindPrevious", "Find &Previous", "Shift+F3", true},
        {"mnuReplace", "R&eplace...", "Ctrl+H", true},  {"mnuGoTo", "&Go To...", "Ctrl+G", true},
    };
    for (const auto &item : items)
        QTest::newRow(item.name) << item.name << item.caption << item.shortcut << item.on;
}

void TestMainWindow::menu()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, storedOn);

    // The states compared are those before the window is shown: mnuFont is on here, while
    // viewCommandsFollowWindows finds it off in the window that init opens, as long as that has no
    // views.
    TfrmMain unshown;
    auto *item = unshown.findChild<QAction *>(name);
    QVERIFY(item);
    QCOMPARE(item->text(), caption);
    // This reads the first shortcut only; the second one of mnuRedo is checked in menuOrder.
    QCOMPARE(item->shortcut(), QKeySequence(shortcut));
    QCOMPARE(item->isEnabled(), storedOn);
}

void TestMainWindow::menuOrder()
{
    // An entry that opens a menu is named after that menu, the others after their own action, so
    // one function serves the menu bar and the menus alike.
    const auto names = [](const QList<QAction *> &actions) {
        QStringList result;
        for (QAction *item : actions)
            result.append(item->menu() ? item->menu()->objectName() : item->objectName());
        return result;
    };
    // Whole lists are compared, so an entry added, removed or moved fails the test as well as a
    // renamed one.
    QCOMPARE(names(window->menuBar()->actions()),
             (QStringList{QStringLiteral("mnuFile"), QStringLiteral("mnuEdit"), QStringLiteral("mnuWindows")}));
    QCOMPARE(names(menu("mnuFile")->actions()),
             (QStringList{QStringLiteral("mnuLoad"), QStringLiteral("mnuSave"), QStringLiteral("mnuSaveAll"),
                          QStringLiteral("mnuClose"), QStringLiteral("N1"), QStringLiteral("mnuFont"),
                          QStringLiteral("N2"), QStringLiteral("mnuAbout"), QStringLiteral("N3"),
                          QStringLiteral("Exit1")}));
    for (const char *separator : {"N1", "N2", "N3"})
        QVERIFY(action(separator)->isSeparator());
    QCOMPARE(names(menu("mnuEdit")->actions()),
             (QStringList{QStringLiteral("mnuSelectAll"), QStringLiteral("mnuCut"), QStringLiteral("mnuCopy"),
                          QStringLiteral("mnuPaste"), QStringLiteral("N4"), QStringLiteral("mnuUndo"),
                          QStringLiteral("mnuRedo"), QStringLiteral("N5"), QStringLiteral("mnuFind"),
                          QStringLiteral("mnuFindNext"), QStringLiteral("mnuFindPrevious"),
                          QStringLiteral("mnuReplace"), QStringLiteral("mnuGoTo")}));
    for (const char *separator : {"N4", "N5"})
        QVERIFY(action(separator)->isSeparator());
    // The order counts: the first sequence is the one that shortcut() gives and that the menu test
    // compares.
    const QList<QKeySequence> redoKeys{QKeySequence(QStringLiteral("Ctrl+Y")),
                                       QKeySequence(QStringLiteral("Ctrl+Shift+Z"))};
    QCOMPARE(action("mnuRedo")->shortcuts(), redoKeys);
    // No view is open here, so the menu holds only its fixed entries; sameFileTwice looks at those
    // added for open windows.
    QCOMPARE(names(menu("mnuWindows")->actions()),
             (QStringList{QStringLiteral("Cascade1"), QStringLiteral("TileHorizontally1"), QStringLiteral("Previous1"),
                          QStringLiteral("Next1"), QStringLiteral("ArrangeIcons1")}));
    QCOMPARE(menu("mnuFile")->title(), QStringLiteral("&File"));
    QCOMPARE(menu("mnuEdit")->title(), QStringLiteral("&Edit"));
    QCOMPARE(menu("mnuWindows")->title(), QStringLiteral("Windows"));
}

void TestMainWindow::viewCommandsFollowWindows()
{
    // The two menus are switched through their menu actions, which are what the menu bar shows, so
    // their entries keep states of their own.
    const auto viewCommands = [this] {
        return QList<QAction *>{action("mnuSave"), action("mnuSaveAll"), action("mnuClose"),
                                menu("mnuEdit")->menuAction(), menu("mnuWindows")->menuAction(),
                                action("mnuFont")};
    };
    const auto states = [&] {
        QList<bool> result;
        for (QAction *item : viewCommands())
            result.append(item->isEnabled());
        return result;
    };
    // Six is the number of actions in viewCommands; change the two together, or the lists differ
    // in length and the comparison fails.
    const QList<bool> allOff(6, false), allOn(6, true);
    QCOMPARE(states(), allOff);
    QVERIFY(action("mnuLoad")->isEnabled() && action("Exit1")->isEnabled() && action("mnuAbout")->isEnabled());

    QVERIFY(open(file(QStringLiteral("one.txt"), "one")));
    QCOMPARE(states(), allOn);
    QVERIFY(open(file(QStringLiteral("two.txt"), "two")));
    // One of two windows goes, and the commands must stay on; only closing the last one turns them
    // off.
    action("mnuClose")->trigger();
    QCOMPARE(states(), allOn);
    action("mnuClose")->trigger();
    QCOMPARE(states(), allOff);
    QCOMPARE(area()->subWindowList().size(), 0);
}

void TestMainWindow::openDialogSettings()
{
    QFileDialog *dialog = window->OpenDialog1();
    QCOMPARE(dialog->objectName(), QStringLiteral("OpenDialog1"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Load Bio.dat file"));
    QCOMPARE(dialog->nameFilters(),
             (QStringList{QStringLiteral("Bio Files ( bio.dat )"), QStringLiteral("All Files (*.*)")}));
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Bio Files ( bio.dat )"));
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("DAT"));
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // This has to come before the folder below is made, since the starting folder is the home
    // itself only as long as that one is not there.
    QCOMPARE(dialog->directory().absolutePath(), QDir::homePath());
    QVERIFY(QDir::home().mkdir(QStringLiteral("valdrenn")));
    // The folder is looked for when a main window is built, so a new one is needed to see it. The
    // temporary lives until the end of the comparison, which keeps its dialog valid while it is
    // read.
    QCOMPARE(TfrmMain().OpenDialog1()->directory().absolutePath(), QDir::home().filePath(QStringLiteral("valdrenn")));

    // A typed name without extension gets the default one, and a later run
    // starts from the path chosen last.
    const QString typed = dir.filePath(QStringLiteral("folder/newfile"));
    QDir().mkpath(dir.filePath(QStringLiteral("folder")));
    // The folder exists but the file does not, so the load ends in an error box, and open can go
    // on only once that is answered.
    SeenBox error;
    answerNextMessageBox(&error, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    TfrmViewForm *view = open(typed);
    QVERIFY(view);
    // The suffix is added to the path as typed: folder/newfile becomes folder/newfile.DAT.
    QCOMPARE(view->FileName(), typed + QStringLiteral(".DAT"));
    QString startedIn;
    answerNextDialog<QFileDialog>([&](QFileDialog *again) {
        // With nothing selected, value(0) gives an empty string, so the comparison below fails
        // where an index would run past the end.
        startedIn = again->selectedFiles().value(0);
        again->reject();
    });
    action("mnuLoad")->trigger();
    QCOMPARE(startedIn, typed + QStringLiteral(".DAT"));
}

void TestMainWindow::cancelledOpen()
{
    // Turned on by hand with no view open, so that finding it off at the end proves the cancelled
    // command set the states anew; otherwise it would have been off from the start.
    action("mnuSave")->setEnabled(true);
    answerNextDialog<QFileDialog>([](QFileDialog *dialog) { pressKey(dialog, Qt::Key_Escape); });
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(area()->subWindowList().size(), 0);
    QVERIFY(!action("mnuSave")->isEnabled());
}

void TestMainWindow::sameFileTwice()
{
    // The _ba suffix takes the length from the literal, so both zero bytes reach the file: six
    // bytes, not four.
    const QString path = file(QStringLiteral("twice/bio.dat"), "same\0\0"_ba);
    TfrmViewForm *first = open(path);
    QVERIFY(first);
    TfrmViewForm *second = open(path);
    QVERIFY(first && second && first != second);
    QCOMPARE(captions(area()->subWindowList()), (QStringList{path, path}));

    QMenu *windows = menu("mnuWindows");
    // The list of windows is brought up to date as the menu is about to show; sending the signal
    // by hand does this without opening a popup.
    emit windows->aboutToShow();
    QList<QAction *> listed;
    for (QAction *item : windows->actions())
        if (item->text() == path)
            listed.append(item);
    QCOMPARE(listed.size(), 2);
    // The windows are listed in order of opening, and the check mark is on the active one, here
    // the second.
    QVERIFY(!listed[0]->isChecked() && listed[1]->isChecked());
    listed[0]->trigger();
    QCOMPARE(viewOf(area()->currentSubWindow()), first);

    // Showing the menu again must replace the entries and not add to them: four here would mean
    // that the old ones were left in. They are counted afresh, not through the pointers taken
    // before.
    emit windows->aboutToShow();
    int stillListed = 0;
    for (QAction *item : windows->actions())
        stillListed += item->text() == path;
    QCOMPARE(stillListed, 2);
}

void TestMainWindow::failedLoad()
{
    const QString path = dir.filePath(QStringLiteral("nowhere/bio.dat"));
    // With the folder there, only the file itself is missing.
    QDir().mkpath(dir.filePath(QStringLiteral("nowhere")));
    SeenBox error;
    answerNextMessageBox(&error, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    TfrmViewForm *view = open(path);
    QVERIFY(view);

    QVERIFY(error.shown);
    // The leading colons pick the free function; without them the name means the test slot of this
    // class.
    QCOMPARE(error.title, ::applicationTitle());
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.text, QStringLiteral("Cannot open file %1.").arg(path));
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), path);
    // The window stays open after the error, with an empty editor that does not count as changed.
    QCOMPARE(view->Memo1()->length(), 0);
    QVERIFY(!view->Memo1()->isModified());
    QVERIFY(window->isVisible());
}

void TestMainWindow::errorBoxFitsTheScreen_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("short") << 0 << false;
    // Each folder adds 241 characters, its slash included: 4 folders give 964 and 64 give 15424,
    // on top of the test folder and the file name.
    QTest::newRow("wider than the screen") << 4 << true;
    QTest::newRow("thousands of characters") << 64 << true;
}

// However long the path, the error box stays on the screen: a path wider
// than half of it is shortened in its middle, its start and end kept; a
// shorter one is shown whole. Files from the command line open so, and
// the longest path there is not for the open dialog to take.
void TestMainWindow::errorBoxFitsTheScreen()
{
    QFETCH(int, folders);
    QFETCH(bool, shortened);
    QString path = dir.filePath(QStringLiteral("long"));
    // 240 characters stay under the 255 that common file systems allow for one name, so it is the
    // length of the whole path that is tested, not that of a folder.
    for (int folder = 0; folder < folders; ++folder)
        path += QLatin1Char('/') + QString(240, QLatin1Char('a' + folder % 26));
    // Past the longest path the system takes, no folder can be made.
    if (path.size() < 4000)
        QVERIFY(QDir().mkpath(path));
    path += QStringLiteral("/bio.dat");
    const QString whole = QStringLiteral("Cannot open file %1.").arg(path);
    SeenBox error;
    QRect box;
    QRect screen;
    answerNextMessageBox(&error, [&](QMessageBox *shown) {
        // The frame may not yet have grown to what the text asks for, so the larger of the frame
        // and the size hint is taken: a box that wants more room than the screen has fails too.
        box = QRect(shown->frameGeometry().topLeft(), shown->frameGeometry().size().expandedTo(shown->sizeHint()));
        // Both rectangles are taken while the box is up and compared only after openFiles has
        // returned, once the box has been answered.
        screen = shown->screen()->availableGeometry();
        pressKey(shown, Qt::Key_Return);
    });
    const int before = area()->subWindowList().size();
    window->openFiles({path});
    QCOMPARE(area()->subWindowList().size(), before + 1);

    QVERIFY(error.shown);
    QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("%1x%2 at %3,%4").arg(box.width()).arg(box.height()).arg(box.x()).arg(box.y())));
    if (!shortened) {
        QCOMPARE(error.text, whole);
    } else {
        QVERIFY(error.text.size() < whole.size());
        // The kept start must reach at least to the end of the test folder. The full stop in the
        // check after it belongs to the sentence, not to the path.
        QVERIFY(error.text.startsWith(QStringLiteral("Cannot open file ") + dir.path()));
        QVERIFY(error.text.endsWith(QStringLiteral("/bio.dat.")));
        // The ellipsis character stands where the middle was taken out.
        QVERIFY(error.text.contains(QChar(0x2026)));
    }
}

void TestMainWindow::saveActiveWindow()
{
    const QString first = file(QStringLiteral("save/first.txt"), "first");
    const QString second = file(QStringLiteral("save/second.txt"), "second");
    TfrmViewForm *firstView = open(first);
    QVERIFY(firstView);
    TfrmViewForm *secondView = open(second);
    QVERIFY(secondView);
    QVERIFY(edit(firstView, QStringLiteral("!")));
    QVERIFY(edit(secondView, QStringLiteral("?")));
    // The second window was edited last, so without this step the wrong window would be in front,
    // and a save of the active one could not be told from a save of the newest.
    QVERIFY(activate(firstView));
    QTest::keyClick(firstView->Memo1(), Qt::Key_S, Qt::ControlModifier);
    // Only the first file has its new ending; the second still holds what it had on disk, though
    // its view is changed.
    QCOMPARE(contentOf(first), "first!"_ba);
    QCOMPARE(contentOf(second), "second"_ba);
}

void TestMainWindow::saveAllInOrderStoppingAtFailure()
{
    const QString a = file(QStringLiteral("all/a.txt"), "a");
    const QString b = file(QStringLiteral("all/gone/b.txt"), "b");
    const QString c = file(QStringLiteral("all/c.txt"), "c");
    TfrmViewForm *viewA = open(a);
    QVERIFY(viewA);
    TfrmViewForm *viewB = open(b);
    QVERIFY(viewB);
    TfrmViewForm *viewC = open(c);
    QVERIFY(viewC);
    // Editing in the order a, b, c leaves c the most recently active, so the windows are saved in
    // the order c, b, a.
    QVERIFY(edit(viewA, QStringLiteral("1")));
    QVERIFY(edit(viewB, QStringLiteral("2")));
    QVERIFY(edit(viewC, QStringLiteral("3")));
    // With its folder gone, the file of the middle window cannot be created, while the other two
    // still could be saved.
    QVERIFY(QDir(dir.filePath(QStringLiteral("all/gone"))).removeRecursively());

    SeenBox error;
    answerNextMessageBox(&error, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    action("mnuSaveAll")->trigger();

    // c comes first and is written, b fails with the error box, and a is not reached and keeps its
    // old content.
    QCOMPARE(contentOf(c), "c3"_ba);
    QCOMPARE(error.text, QStringLiteral("Cannot create file %1.").arg(b));
    QCOMPARE(contentOf(a), "a"_ba);
}

// A window whose file was there but could not be read is left out, and the
// others are saved: here a file too large for the editor, the way a large
// file once came to be emptied.
void TestMainWindow::saveAllLeavesOutWindowsNotLoaded()
{
    const QString before = file(QStringLiteral("notloaded/before.txt"), "before");
    const QString large = dir.filePath(QStringLiteral("notloaded/bio.dat"));
    QFile sparse(large);
    // One shifted by 31 is 2147483648, one more than a 32-bit int can hold, hence the qint64
    // before the shift. Resizing sets the length without writing the bytes, which keeps the test
    // quick and, where the file system allows holes, the disk nearly empty.
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(1) << 31));
    sparse.close();
    const QString after = file(QStringLiteral("notloaded/after.txt"), "after");
    TfrmViewForm *first = open(before);
    QVERIFY(first);
    SeenBox loadError;
    answerNextMessageBox(&loadError, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    TfrmViewForm *notLoaded = open(large);
    QVERIFY(notLoaded);
    QCOMPARE(loadError.text, QStringLiteral("Text exceeds memo capacity."));
    TfrmViewForm *last = open(after);
    QVERIFY(last);
    // Saved most recently active first: the window not loaded comes between.
    QVERIFY(edit(first, QStringLiteral("1")));
    // Activated but not edited: it only has to take its place between the two others, which gives
    // the order last, notLoaded, first.
    QVERIFY(activate(notLoaded));
    QVERIFY(edit(last, QStringLiteral("2")));

    // Must be in place before the command runs, so as to notice a box that opens during it.
    const UnexpectedMessageBox noError;
    action("mnuSaveAll")->trigger();
    QVERIFY(!noError.shown());
    QCOMPARE(contentOf(before), "before1"_ba);
    QCOMPARE(contentOf(after), "after2"_ba);
    // An unchanged size shows that the file was not overwritten with the empty text of its window.
    QCOMPARE(QFileInfo(large).size(), qint64(1) << 31);
}

void TestMainWindow::exitAsksEveryWindow()
{
    QList<TfrmViewForm *> views;
    for (const char *name : {"exit/a.txt", "exit/b.txt", "exit/c.txt"}) {
        views.append(open(file(QLatin1String(name), "x")));
        QVERIFY(views.last());
        QVERIFY(edit(views.last(), QStringLiteral("y")));
    }
    // The last activations are 0, 2, 1, which differs from the order of opening. Asking goes by
    // the most recent first, so 1, 2, 0 is expected.
    QVERIFY(activate(views[0]));
    QVERIFY(activate(views[2]));
    QVERIFY(activate(views[1]));

    QStringList asked, frontmost;
    SeenBox seen;
    // A std::function and not a plain lambda, since the handler has to name itself to answer the
    // next box too.
    std::function<void(QMessageBox *)> answerNo = [&](QMessageBox *box) {
        // The question holds the file name between single quotes, so the part after the first
        // quote is the name.
        asked.append(box->text().section(QLatin1Char('\''), 1, 1));
        const QMdiSubWindow *front = area()->currentSubWindow();
        frontmost.append(front ? front->windowTitle() : QStringLiteral("<none in front>"));
        // One answer serves one box. The next is set up before No is clicked, because the click
        // lets the exit go on to the next window; after the third box none is left waiting.
        if (asked.size() < 3)
            answerNextMessageBox(&seen, answerNo);
        clickButton(box, QStringLiteral("&No"));
    };
    answerNextMessageBox(&seen, answerNo);
    action("Exit1")->trigger();

    const QStringList expected{views[1]->FileName(), views[2]->FileName(), views[0]->FileName()};
    QCOMPARE(asked, expected);
    // Each window must have been brought to the front before its question, so that the user sees
    // what is being asked about.
    QCOMPARE(frontmost, expected);
    QTRY_VERIFY(!window->isVisible());
    QTRY_COMPARE(area()->subWindowList().size(), 0);
}

void TestMainWindow::exitKeepsRunningWhenSaveFails()
{
    TfrmViewForm *kept = open(file(QStringLiteral("fail/kept.txt"), "k"));
    QVERIFY(kept);
    TfrmViewForm *failing = open(file(QStringLiteral("fail/gone/failing.txt"), "f"));
    QVERIFY(failing);
    // Becomes null when the view is destroyed, which is how the test sees that it is gone without
    // touching a dead pointer.
    QPointer<TfrmViewForm> closed = open(file(QStringLiteral("fail/closed.txt"), "c"));
    QVERIFY(closed);
    // The order of the edits decides the order of the questions: closed first, then failing, then
    // kept.
    for (TfrmViewForm *view : {kept, failing, closed.data()})
        QVERIFY(edit(view, QStringLiteral("!")));
    QVERIFY(QDir(dir.filePath(QStringLiteral("fail/gone"))).removeRecursively());

    SeenBox first, second, error;
    answerNextMessageBox(&first, [&](QMessageBox *firstBox) {
        // Each answer sets up the next before it closes its own box: No for the first window, then
        // the default button for the second, whose save fails and brings up the error box.
        answerNextMessageBox(&second, [&](QMessageBox *secondBox) {
            answerNextMessageBox(&error, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
            pressKey(secondBox, Qt::Key_Return);
        });
        clickButton(firstBox, QStringLiteral("&No"));
    });
    action("Exit1")->trigger();

    QVERIFY(error.shown);
    QCOMPARE(error.text, QStringLiteral("Cannot create file %1.").arg(failing->FileName()));
    QVERIFY(window->isVisible());
    QTRY_VERIFY(closed.isNull());
    // The failed save ends the exit: the window refused before it stays closed, the failing one
    // stays open, and kept is not asked about.
    QCOMPARE(captions(area()->subWindowList()), (QStringList{kept->FileName(), failing->FileName()}));
}

void TestMainWindow::ctrlF4ClosesViewThenExits()
{
    QPointer<TfrmViewForm> first = open(file(QStringLiteral("f4/first.txt"), "1"));
    QVERIFY(first);
    QPointer<TfrmViewForm> second = open(file(QStringLiteral("f4/second.txt"), "2"));
    QVERIFY(second);
    QVERIFY(activate(second));
    // The shortcut is that of Exit1, yet with the keyboard in an editor it closes that view alone
    // and leaves the other view and the main window open.
    QTest::keyClick(second->Memo1(), Qt::Key_F4, Qt::ControlModifier);
    QTRY_VERIFY(second.isNull());
    QVERIFY(!first.isNull());
    QVERIFY(window->isVisible());

    QVERIFY(activate(first));
    QTest::keyClick(first->Memo1(), Qt::Key_F4, Qt::ControlModifier);
    QTRY_VERIFY(first.isNull());
    // Closing the last view does not end the program; that takes the key once more, sent to the
    // main window when no view is left.
    QVERIFY(window->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), windowStepTimeout);
    QTest::keyClick(window.get(), Qt::Key_F4, Qt::ControlModifier);
    QTRY_VERIFY(!window->isVisible());
}

void TestMainWindow::editShortcutsRunOnce()
{
    TfrmViewForm *view = open(file(QStringLiteral("keys/text.txt"), "word"));
    QVERIFY(view);
    QVERIFY(activate(view));
    // These keys have a meaning in the editor as well as in the menu, so the test makes sure that
    // one press acts once.
    QsciScintilla *memo = view->Memo1();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("word"));
    // Moves to the end and drops the selection, so that the paste adds to the text and does not
    // replace it.
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // A paste run twice would give the word three times.
    QCOMPARE(editorText(view), "wordword"_ba);
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(editorText(view), QByteArray());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("wordword"));

    int dialogs = 0;
    // The dialog is rejected, so the number of windows must stay at one.
    answerNextDialog<QFileDialog>([&](QFileDialog *dialog) {
        ++dialogs;
        dialog->reject();
    });
    QTest::keyClick(memo, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialogs, 1);
    QCOMPARE(area()->subWindowList().size(), 1);
}

void TestMainWindow::changeFont()
{
    TfrmViewForm *first = open(file(QStringLiteral("font/first.txt"), "1"));
    QVERIFY(first);
    TfrmViewForm *second = open(file(QStringLiteral("font/second.txt"), "2"));
    QVERIFY(second);
    const QFont before = second->font();
    const QColor colourBefore = second->textColor();
    const QPalette scrollBarsBefore = second->Memo1()->verticalScrollBar()->palette();

    QFont offered;
    answerNextDialog<QFontDialog>([&](QFontDialog *dialog) {
        offered = dialog->currentFont();
        // A different font is picked before Escape, so that the unchanged view shows that
        // cancelling drops the choice, not merely that nothing was chosen.
        dialog->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 20));
        pressKey(dialog, Qt::Key_Escape);
    });
    action("mnuFont")->trigger();
    QVERIFY(!offered.bold() && !offered.italic() && !offered.underline() && !offered.strikeOut());
    QCOMPARE(second->font(), before);

    answerNextDialog<QFontDialog>([&](QFontDialog *dialog) {
        QFont chosen(QStringLiteral("DejaVu Serif"), 20);
        chosen.setBold(true);
        dialog->setCurrentFont(chosen);
        // The colour dialog opens from a button of the font dialog, so its answer must be set up
        // before that button is clicked.
        answerNextDialog<QColorDialog>([](QColorDialog *colours) {
            colours->setCurrentColor(Qt::darkRed);
            colours->accept();
        });
        dialog->findChild<QPushButton *>(QStringLiteral("colorButton"))->click();
        dialog->accept();
    });
    action("mnuFont")->trigger();
    QCOMPARE(second->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(second->font().bold());
    QCOMPARE(second->textColor(), QColor(Qt::darkRed));
    QCOMPARE(second->Memo1()->color(), QColor(Qt::darkRed));
    // The colour is the text's: the scroll bars keep theirs.
    QCOMPARE(second->Memo1()->verticalScrollBar()->palette(), scrollBarsBefore);
    QCOMPARE(second->Memo1()->horizontalScrollBar()->palette(), scrollBarsBefore);
    // The second window was opened last and is the active one; the other keeps its font and
    // colour.
    QCOMPARE(first->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(first->textColor(), colourBefore);
    QCOMPARE(first->Memo1()->color(), colourBefore);

    QVERIFY(activate(first));
    answerNextDialog<QFontDialog>([&](QFontDialog *dialog) {
        offered = dialog->currentFont();
        dialog->reject();
    });
    action("mnuFont")->trigger();
    // The dialog offers the font accepted last, not that of the active view, and cancelling it
    // leaves the first view as it was.
    QCOMPARE(offered.family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(offered.bold());
    QCOMPARE(first->font().family(), QStringLiteral("MS Sans Serif"));
}

void TestMainWindow::about()
{
    SeenBox seen;
    answerNextMessageBox(&seen, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    action("mnuAbout")->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, ::applicationTitle());
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    // The lines are parted by a carriage return and a line feed. There are four, the second of
    // them empty.
    const QStringList lines = seen.text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Valdrenn Biography Editor"));
    QCOMPARE(lines[1], QString());
    QVERIFY(lines[2].startsWith(QStringLiteral("written by ")));
    QVERIFY(lines[3].endsWith(QStringLiteral("@example.org")));
}

void TestMainWindow::arrangement()
{
    QList<TfrmViewForm *> views;
    for (const char *name : {"arrange/a.txt", "arrange/b.txt", "arrange/c.txt"}) {
        views.append(open(file(QLatin1String(name), "x")));
        QVERIFY(views.last());
    }
    // In order of creation, so windows[0] is a.txt and windows[2] is c.txt whichever is active.
    const QList<QMdiSubWindow *> windows = area()->subWindowList();
    const QRect client = area()->viewport()->rect();

    action("Cascade1")->trigger();
    QVERIFY(windows[0]->pos().x() < windows[1]->pos().x() && windows[1]->pos().x() < windows[2]->pos().x());
    QVERIFY(windows[0]->pos().y() < windows[1]->pos().y() && windows[1]->pos().y() < windows[2]->pos().y());

    action("TileHorizontally1")->trigger();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(windows[i]->geometry().width(), client.width());
        // The windows are stacked at full width in order of opening. The division is between
        // integers: a height of 400 gives tops at 0, 133 and 266.
        QCOMPARE(windows[i]->geometry().top(), i * (client.height() / 3));
    }

    area()->setActiveSubWindow(windows[0]);
    // Goes to the next window, as its caption says, and Next1 goes back.
    action("Previous1")->trigger();
    QCOMPARE(area()->currentSubWindow(), windows[1]);
    action("Next1")->trigger();
    QCOMPARE(area()->currentSubWindow(), windows[0]);
    // Going back from the first window wraps round to the last.
    action("Next1")->trigger();
    QCOMPARE(area()->currentSubWindow(), windows[2]);

    windows[0]->showMinimized();
    windows[2]->showMinimized();
    // The icons are dropped so that the third window lies to the left of the first. Arranging must
    // still put the first at the left edge and the third beside it: the order is that of the
    // windows, not of where they lay.
    windows[0]->move(200, 40);
    windows[2]->move(10, 10);
    action("ArrangeIcons1")->trigger();
    QCOMPARE(windows[0]->geometry().bottom(), client.bottom());
    QCOMPARE(windows[2]->geometry().bottom(), client.bottom());
    QCOMPARE(windows[0]->x(), 0);
    QCOMPARE(windows[2]->x(), windows[0]->width());
    // The window that was not minimised must not be turned into an icon.
    QVERIFY(!windows[1]->isMinimized());
}

void TestMainWindow::arrangementWithoutWindows()
{
    // The actions are triggered directly, since the Windows menu is off while no view is open.
    // With nothing to arrange or step through, each must return and leave the main window up.
    for (const char *name : {"Cascade1", "TileHorizontally1", "Previous1", "Next1", "ArrangeIcons1"})
        action(name)->trigger();
    QCOMPARE(area()->subWindowList().size(), 0);
    QVERIFY(window->isVisible());
}

// Supplies a main that creates the application and runs the slots of the class. As the class is
// declared in a source file and not in a header, its moc output has to be included below it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainbio.moc"
