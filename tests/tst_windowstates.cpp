// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "mousewindows.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Collects the texts of the labels anywhere below the status bar, since findChildren searches
// recursively. The list keeps the order in which the labels are found, so comparing two results
// checks each text at its own place.
QStringList statusTexts(const TfrmMain &window)
{
    QStringList texts;
    for (const QLabel *label : window.statusBar()->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

// A view window in every state it can be put in with the mouse: normal,
// maximized, minimized, restored, cascaded, tiled; alone or with another.
class TestWindowStates : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init before and cleanup after each data row, so a row starts with a fresh main
    // window and no state is carried over from the row before.
    void init();
    void cleanup();

    // Qt Test pairs a test with its rows by name: the function with the suffix _data fills the
    // table, then the test runs once for each row.
    void everyWindowState_data();
    void everyWindowState();
    void escapesMarkedInEveryState_data();
    void escapesMarkedInEveryState();
    void windowKeysWhereverTheKeyboard_data();
    void windowKeysWhereverTheKeyboard();

private:
    // These helpers return false instead of using QVERIFY, which would leave only the helper. The
    // test wraps the call in QVERIFY, so a failed step ends the test itself.
    [[nodiscard]] bool openWindows(int count, QList<QMdiSubWindow *> &windows);
    [[nodiscard]] bool putInState(QMdiSubWindow *subWindow, const QString &state);
    [[nodiscard]] bool firstStepTo(QMdiSubWindow *subWindow, const QString &state);

};

void TestWindowStates::initTestCase()
{
    useOwnHome();
}

void TestWindowStates::init()
{
    openMainWindow();
}

void TestWindowStates::cleanup()
{
    closeMainWindow();
}

// The files are "file 0.txt", "file 1.txt" and so on. The list that comes back holds the windows
// of the whole area, and the step fails unless their number grew by count.
bool TestWindowStates::openWindows(int count, QList<QMdiSubWindow *> &windows)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("file %1.txt").arg(i));
    return openFilesIn(*window, dir.filePath(QStringLiteral("states")), names, windows);
}

namespace {

// The name is both part of the row's title and the string that putInState and firstStepTo
// interpret; the flags say how the window must end up, not what it passes through.
struct WindowState
{
    const char *name;
    bool maximized, minimized;
};

// The wording matters: the code matches by prefix or by the full text. "maximized, then minimized"
// is first maximized because of how it begins, yet must end with only the minimized flag set.
const WindowState windowStates[] = {
    {"normal", false, false},
    {"maximized by a double-click on its title", true, false},
    {"maximized by its button", true, false},
    {"maximized, then restored", false, false},
    {"maximized, then minimized", false, true},
    {"minimized", false, true},
    {"minimized, then restored", false, false},
    {"cascaded", false, false},
    {"tiled", false, false},
};

// A row for each state, with the window alone and with another beside it.
void addStateRows(bool withMinimized)
{
    // The columns must keep the order and types of the values streamed into each row below, and
    // the names that the tests fetch.
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("minimized");
    // The nine states with one and with two windows give 18 rows. Without the two states that end
    // minimized there are 14.
    for (int windows : {1, 2})
        for (const WindowState &row : windowStates)
            if (withMinimized || !row.minimized)
                QTest::addRow("%s, %d of %d", row.name, windows, windows)
                    << row.name << windows << row.maximized << row.minimized;
}

} // namespace

void TestWindowStates::everyWindowState_data()
{
    addStateRows(true);
}

// Puts a window in a state as the user does, with the mouse.
bool TestWindowStates::putInState(QMdiSubWindow *subWindow, const QString &state)
{
    // A state is reached in one or two steps. The first is shared by states that begin alike, and
    // its result is awaited before a second click depends on it.
    if (!firstStepTo(subWindow, state))
        return false;
    // The prefix also covers the "maximized, then ..." states, whose second click needs the button
    // a window has only while it is maximized.
    if (state.startsWith(QLatin1String("maximized")) &&
        !QTest::qWaitFor([subWindow] { return subWindow->isMaximized(); }, windowStepTimeout))
        return FAIL_STEP("the window was not maximized");
    if (state.startsWith(QLatin1String("minimized")) &&
        !QTest::qWaitFor([subWindow] { return subWindow->isMinimized(); }, windowStepTimeout))
        return FAIL_STEP("the window was not minimized");
    // The end state of a second click is not awaited here; a caller that depends on it has to poll
    // for it, as everyWindowState does.
    if (state == QLatin1String("maximized, then restored"))
        return clickMaximizedWindowButton(window.get(), QStyle::SC_MdiNormalButton);
    if (state == QLatin1String("maximized, then minimized"))
        return clickMaximizedWindowButton(window.get(), QStyle::SC_MdiMinButton);
    if (state == QLatin1String("minimized, then restored"))
        return clickTitleBarButton(subWindow, QStyle::SC_TitleBarNormalButton);
    return true;
}

bool TestWindowStates::firstStepTo(QMdiSubWindow *subWindow, const QString &state)
{
    // Must come before the general "maximized" prefix below, which matches this state too and
    // would double-click the title instead.
    if (state.startsWith(QLatin1String("maximized by its button")))
        return clickTitleBarButton(subWindow, QStyle::SC_TitleBarMaxButton);
    // The double-click reports no result, so success here only means that it was sent. Whether it
    // worked is found out by the wait in putInState.
    if (state.startsWith(QLatin1String("maximized"))) {
        doubleClickTitleBar(subWindow);
        return true;
    }
    if (state.startsWith(QLatin1String("minimized")))
        return clickTitleBarButton(subWindow, QStyle::SC_TitleBarMinButton);
    if (state == QLatin1String("cascaded"))
        return clickWindowsMenu(*window, "Cascade1");
    if (state == QLatin1String("tiled"))
        return clickWindowsMenu(*window, "TileHorizontally1");
    // "normal" needs no step and ends here, as would any name that nothing above matches.
    return true;
}

// Whatever its state, the active window is the one that the commands, the
// keys and the status bar act on, and a maximized one names its file in the
// main window's caption.
void TestWindowStates::everyWindowState()
{
    QFETCH(QString, state);
    QFETCH(int, windows);
    QFETCH(bool, maximized);
    QFETCH(bool, minimized);
    QList<QMdiSubWindow *> subWindows;
    QVERIFY(openWindows(windows, subWindows));
    QMdiSubWindow *subWindow = subWindows.constLast();
    TfrmViewForm *view = viewOf(subWindow);
    QVERIFY(activateView(subWindow));
    QVERIFY(typeKeys(QStringLiteral("x")));
    // The caret starts at column 1, so the typed x puts it at column 2. Waiting for that text
    // makes sure the snapshot below is not taken before the status bar has caught up.
    QTRY_VERIFY(statusTexts(*window).contains(QStringLiteral("Column 2")));
    const QStringList shown = statusTexts(*window);

    QVERIFY(putInState(subWindow, state));
    QTRY_COMPARE(subWindow->isMaximized(), maximized);
    QTRY_COMPARE(subWindow->isMinimized(), minimized);
    QCOMPARE(area()->currentSubWindow(), subWindow);
    QCOMPARE(viewCommandStates(*window), allViewCommandsOn);
    QCOMPARE(statusTexts(*window), shown);
    QCOMPARE(window->windowTitle(), maximized ? maximizedCaption(view) : mainCaption);

    QByteArray typed = "xtext"_ba;
    // A minimized window has no editor to type into, so its file keeps "xtext". In the other
    // states the y lands behind the x, which also shows that the caret survived the change of
    // state.
    if (!minimized) {
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), view->Memo1(), windowStepTimeout);
        QVERIFY(typeKeys(QStringLiteral("y")));
        typed = "xytext";
    }
    // From here on the keys are sent in the minimized state too: saving is checked on disk,
    // selecting and copying through the clipboard.
    QVERIFY(typeKey(Qt::Key_S, Qt::ControlModifier));
    QCOMPARE(contentOf(view->FileName()), typed);
    QVERIFY(typeKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeKey(Qt::Key_C, Qt::ControlModifier));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(typed));

    // The pointer becomes null when the window is deleted, which is how the close is noticed. The
    // plain subWindow pointer must not be used after that.
    const QPointer<QMdiSubWindow> closing = subWindow;
    SeenBox question;
    // Set up before the key is sent, because a modal box would otherwise hold up the test with
    // nobody to answer it.
    answerNextMessageBox(&question, [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_N); });
    QVERIFY(typeKey(Qt::Key_F4, Qt::ControlModifier));
    QTRY_VERIFY(closing.isNull());
    QCOMPARE(viewCommandStates(*window), windows == 1 ? allViewCommandsOff : allViewCommandsOn);
    // Closing a maximized window hands that state to the one left, so the caption then names the
    // file of window 0. With no window left it is the plain caption.
    QTRY_COMPARE(window->windowTitle(), maximized && windows > 1 ? maximizedCaption(viewOf(subWindows[0])) : mainCaption);
}

// A minimized window shows no text.
void TestWindowStates::escapesMarkedInEveryState_data()
{
    addStateRows(false);
}

// A window that grows shows more lines: their escapes are drawn apart too.
void TestWindowStates::escapesMarkedInEveryState()
{
    QFETCH(QString, state);
    QFETCH(int, windows);
    QByteArray records;
    // Each record is "record", a line feed byte and its number, so there is an escape at the same
    // place in each. With 300 of them the text is longer than the window, and its last visible row
    // is a record.
    for (int i = 0; i < 300; ++i)
        records += "record\x0a" + QByteArray::number(i) + '\0';
    const QString folder = dir.filePath(QStringLiteral("escapes"));
    QDir().mkpath(folder);
    writeContent(QDir(folder).filePath(QStringLiteral("bio.dat")), records + '\0');
    QList<QMdiSubWindow *> others;
    // The other window is opened first, so that the record file's window is the last in the list
    // and constLast finds it.
    if (windows > 1)
        QVERIFY(openWindows(windows - 1, others));
    window->openFiles({QDir(folder).filePath(QStringLiteral("bio.dat"))});
    QMdiSubWindow *subWindow = area()->subWindowList().constLast();
    QsciScintilla *memo = viewOf(subWindow)->Memo1();
    QVERIFY(activateView(subWindow));

    QVERIFY(putInState(subWindow, state));
    // A maximized window may report its state before its editor has been laid out. Waiting until
    // the editor is over half the area's height keeps the check below from measuring the old size;
    // other states pass at once.
    QTRY_VERIFY(!subWindow->isMaximized() || memo->height() > area()->viewport()->height() / 2);
    const auto lastRowMarked = [memo] {
        const long last = memo->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) +
                          memo->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN) - 1;
        // "record" takes six positions, so the escape starts at offset 6 of the line.
        const long escape = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, last) + 6;
        return memo->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, QsciScintillaBase::INDIC_CONTAINER,
                                   escape) != 0;
    };
    QTRY_VERIFY(lastRowMarked());
}

void TestWindowStates::windowKeysWhereverTheKeyboard_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("keyboard");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The index of the window that must be current afterwards, or -1 when the key closes the
    // active one. The test starts from window 1, so 2 is the next and 0 the previous.
    QTest::addColumn<int>("activated");
    const Qt::KeyboardModifiers control(Qt::ControlModifier), controlShift(Qt::ControlModifier | Qt::ShiftModifier);
    // Shift with Tab is delivered by Qt as Key_Backtab, so that row names this key and still
    // carries both modifiers.
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int activated;
    } keys[] = {
        {"Ctrl+F6", Qt::Key_F6, control, 2},          {"Ctrl+Shift+F6", Qt::Key_F6, controlShift, 0},
        {"Ctrl+Tab", Qt::Key_Tab, control, 2},        {"Ctrl+Shift+Tab", Qt::Key_Backtab, controlShift, 0},
        {"Ctrl+F4", Qt::Key_F4, control, -1},
    };
    // Three states, three places for the keyboard and five keys make 45 rows.
    for (const char *state : {"normal", "maximized by its button", "minimized"})
        for (const char *keyboard : {"editor", "find field", "replace field"})
            for (const auto &key : keys)
                QTest::addRow("%s, %s, %s", state, keyboard, key.name)
                    << state << keyboard << key.key << key.modifiers << key.activated;
}

// The MDI keys act on the active window in every state, the keyboard in its
// editor (the main window's, while a minimized one is active) or in the find
// bar: they go to the window after or before it in the Windows menu, or
// close it, and type nothing anywhere.
void TestWindowStates::windowKeysWhereverTheKeyboard()
{
    QFETCH(QString, state);
    QFETCH(QString, keyboard);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, activated);
    QList<QMdiSubWindow *> subWindows;
    // With three windows the middle one has a different neighbour on each side, so going forward
    // cannot be mistaken for going back.
    QVERIFY(openWindows(3, subWindows));
    const QPointer<QMdiSubWindow> active = subWindows[1];
    QVERIFY(activateView(active));
    QVERIFY(putInState(active, state));
    // Compares two truths: the editor has the keyboard exactly when the window is not minimized.
    QTRY_COMPARE(QApplication::focusWidget() == viewOf(active)->Memo1(), !active->isMinimized());
    auto *findText = window->findChild<QLineEdit *>(QStringLiteral("findText"));
    auto *replaceText = window->findChild<QLineEdit *>(QStringLiteral("replaceText"));
    if (keyboard != QLatin1String("editor")) {
        // The replace command is used for both fields. Their known texts are compared at the end,
        // where a character typed by the key would show.
        window->findChild<QAction *>(QStringLiteral("mnuReplace"))->trigger();
        findText->setText(QStringLiteral("find"));
        replaceText->setText(QStringLiteral("replace"));
        QLineEdit *field = keyboard == QLatin1String("find field") ? findText : replaceText;
        field->setFocus();
        // The key goes to whichever widget has the focus, so it must not be sent before the field
        // has it.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), field, windowStepTimeout);
    }

    QVERIFY(typeKey(key, modifiers));
    if (activated < 0) {
        QTRY_VERIFY(active.isNull());
        QCOMPARE(area()->subWindowList().size(), 2);
    } else {
        QTRY_COMPARE(area()->currentSubWindow(), subWindows[activated]);
        QCOMPARE(area()->subWindowList().size(), 3);
    }
    // Runs over the windows still open, two after a close and three otherwise. A Tab that reached
    // an editor as text would change its "text".
    for (QMdiSubWindow *subWindow : area()->subWindowList())
        QCOMPARE(editorText(viewOf(subWindow)), "text"_ba);
    if (keyboard != QLatin1String("editor")) {
        QCOMPARE(findText->text(), QStringLiteral("find"));
        QCOMPARE(replaceText->text(), QStringLiteral("replace"));
    }
}

// Supplies a main function that creates the QApplication and runs the tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWindowStates)
#include "tst_windowstates.moc"
