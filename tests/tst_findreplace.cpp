// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
#include "filedrag.h"
#include "gotodialog.h"
#include "lowmemory.h"
#include "languages.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "taskevents.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// A selection as byte positions in the editor's document, the start before the end. An empty span
// such as 4-4 is the caret alone. Bytes and characters differ in UTF-8 text: there an e acute is
// two positions wide.
struct Span
{
    long start;
    long end;
    bool operator==(const Span &other) const { return start == other.start && end == other.end; }
};

// Qt Test finds this overload through the namespace of Span and prints both sides of a failed
// QCOMPARE with it, as "3-8". The string is allocated for Qt Test, which deletes it after use.
char *toString(const Span &span)
{
    return QTest::toString(QStringLiteral("%1-%2").arg(span.start).arg(span.end));
}

// Scintilla reports the lower position as the start whichever end the caret is at, so a comparison
// says nothing about the direction in which the text was selected.
Span selectionOf(QsciScintilla *editor)
{
    return {long(editor->SendScintilla(Sci::SCI_GETSELECTIONSTART)),
            long(editor->SendScintilla(Sci::SCI_GETSELECTIONEND))};
}

// With anchor and caret equal this just places the caret, which is how the tests choose where a
// search begins. The cast picks the SendScintilla overload that takes two numbers.
void select(QsciScintilla *editor, long anchor, long caret)
{
    editor->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

// Keys as a test names them: "Enter", "F3", "Shift+F3", "Alt+C" and so on,
// pressed on whatever has the focus. A check box that its Alt key pressed
// shows itself down for a moment, and toggles once it comes up again.
void pressKeys(const QString &keys)
{
    // The boxes are looked up anew at each call, from the window that has the focus at that
    // moment, because the key pressed just before may have moved the focus.
    const auto boxDown = [] {
        const QList<QCheckBox *> boxes = QApplication::focusWidget()->window()->findChildren<QCheckBox *>();
        return std::any_of(boxes.begin(), boxes.end(), [](QCheckBox *box) { return box->isDown(); });
    };
    // Names are split at spaces, so "Enter F3 F3" is three presses in order. The focused widget is
    // asked for again at each one: in "Escape Ctrl+H" the first key hands the focus to another
    // widget.
    for (const QString &name : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // In a QKeySequence "Enter" stands for the key on the number pad and "Return" for the main
        // one, so the name the tests use is translated first.
        const QKeySequence sequence(name == QLatin1String("Enter") ? QStringLiteral("Return") : name);
        const QKeyCombination combination = sequence[0];
        QTest::keyClick(QApplication::focusWidget(), combination.key(), combination.keyboardModifiers());
        // Without this wait the Enter in "Alt+C Enter" could search while the box is still down
        // and the option still has its old state.
        if (combination.keyboardModifiers() == Qt::AltModifier)
            QTRY_VERIFY_WITH_TIMEOUT(!boxDown(), windowStepTimeout);
    }
}

// Types text into the focused widget as a keyboard sends it, characters
// without a key of their own too.
void typeText(const QString &text)
{
    // The character travels as the text of the event while the key stays unknown, so a letter is
    // not taken for a shortcut. The focused widget is asked for before each character.
    for (QChar character : text) {
        QWidget *focus = QApplication::focusWidget();
        QTest::sendKeyEvent(QTest::Press, focus, Qt::Key_unknown, QString(character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, focus, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// A record file's bytes from its records, each ended by 0, with the
// closing 0.
QByteArray recordFile(const QByteArrayList &records)
{
    // The records "one" and "two" become one, 0, two, 0, 0. The last 0 follows the one that ends
    // the last record, and an empty list gives that single 0.
    QByteArray bytes;
    for (const QByteArray &record : records)
        bytes += record + '\0';
    return bytes + '\0';
}

} // namespace

// Makes Span storable in a QVariant, which addColumn and QFETCH need for the span columns. The
// macro has to stand outside any namespace, though the type itself is in an unnamed one.
Q_DECLARE_METATYPE(Span)

class TestFindReplace : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: the first runs once before the tests, the other two
    // around each test function and each of its data rows. A slot ending in _data fills the rows
    // of the slot named without that ending.
    void initTestCase();
    void init();
    void cleanup();

    void commandStates();
    void find_data();
    void find();
    void escapeLeavesMatchSelected();
    void foundMatchIsScrolledIntoView();
    void searchTextFromSelection();
    void invalidRegularExpression();
    void typedTabSearchesForItsEscape();
    void utf8SearchesCharacters();
    void replace_data();
    void replace();
    void replaceAllIsOneUndoStep();
    void replaceAllOfManyAcrossTheText();
    void replaceAllBeyondTheMemoryChangesNothing_data();
    void replaceAllBeyondTheMemoryChangesNothing();
    void replaceAllCountInEachLanguage_data();
    void replaceAllCountInEachLanguage();
    void lineEndsInTheStatusBar_data();
    void lineEndsInTheStatusBar();
    void lineEndsReplacedInARecordFile();
    void longReplaceAllCancelled_data();
    void longReplaceAllCancelled();
    void longReplaceAllRunsToItsEnd();
    void longFindCancelled_data();
    void longFindCancelled();
    void goTo_data();
    void goTo();
    void undoRedoStates();

private:
    // Looks the action up by its object name and gives null when there is none. The callers use
    // the result unchecked, so a name passed here must match an action of the window.
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    QToolBar *findBar() const { return window->findChild<QToolBar *>(QStringLiteral("findBar")); }
    // The widget type can be a base class of the real one: focusBarPart() asks for a QWidget, and
    // click() for a QAbstractButton, which serves push buttons and check boxes alike.
    template <typename Widget>
    Widget *barPart(const char *name) const
    {
        return findBar()->findChild<Widget *>(QLatin1String(name));
    }
    // The temporary message of the status bar, an empty string when none is showing. That is why
    // the rows that expect no message hold "".
    QString message() const { return window->statusBar()->currentMessage(); }
    QString statusLabel(const char *name) const
    {
        return window->statusBar()->findChild<QLabel *>(QLatin1String(name))->text();
    }
    void openWithProgressShown();
    TfrmViewForm *open(const QString &name, const QByteArray &content);
    void openBar(const char *key, const QString &search, const QString &options = {});
    void focusBarPart(const char *name);
    void paste(const QString &text);
    void click(const char *button);

    // Numbers the folder of each opened file, so two files with one name get paths of their own,
    // as "1/many.txt" and "2/many.txt". Qt Test uses one object for the whole run, so the number
    // goes on rising from test to test.
    int opened = 0;
};

// As the program does, so that painting goes on under a limit on memory.
void TestFindReplace::initTestCase()
{
    // Done once, ahead of the first openMainWindow() call in init(), since the address space limit
    // is later lowered in this same process and not in one of its own.
    allocateFromOneHeap();
    keepPaintingThreads();
    useOwnHome();
}

void TestFindReplace::init()
{
    // Each row starts with a fresh window, so no search text, option or undo history carries over.
    // The size is fixed because the test that scrolls to a match relies on 500 spaces being wider
    // than the view.
    openMainWindow({}, QSize(900, 700));
}

void TestFindReplace::cleanup()
{
    closeMainWindow();
}

// Opened as from the command line, the caret at the start.
TfrmViewForm *TestFindReplace::open(const QString &name, const QByteArray &content)
{
    // The result is null unless the new view is in front and its editor has the focus. Callers
    // check it before going on, because pressKeys() and typeText() send to whatever has the focus.
    window->openFiles({file(QString::number(++opened) + QLatin1Char('/') + name, content)});
    TfrmViewForm *view = viewInFront(*window);
    return view && focusEditor(view) ? view : nullptr;
}

// Opens the bar with its key from the text, types the search text and sets
// the options with the mouse: c match case, w whole word, r regular
// expression. The focus is left in the search text.
void TestFindReplace::openBar(const char *key, const QString &search, const QString &options)
{
    // A failed check in here returns from this function alone and not from the test that called
    // it, which is why callers go through RUN_STEP.
    pressKeys(QLatin1String(key));
    QTRY_VERIFY(findBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), barPart<QLineEdit>("findText"));
    // Clears what the field already holds, which may be the editor's selection or the text of an
    // earlier search, so that an empty search argument leaves it empty.
    pressKeys(QStringLiteral("Ctrl+A Backspace"));
    typeText(search);
    // The letters may come in any order and together: "rw" turns on the regular expression and the
    // whole word and makes sure that match case is off.
    const std::pair<QChar, const char *> toggles[] = {
        {QLatin1Char('c'), "matchCase"}, {QLatin1Char('w'), "wholeWord"}, {QLatin1Char('r'), "regularExpression"}};
    for (const auto &[letter, name] : toggles) {
        auto *box = barPart<QCheckBox>(name);
        // A box is clicked just when its state differs from the wanted one, as a second click
        // would undo the first. The click goes near the left edge, where the indicator is; the
        // middle of a check box wider than its label may not react to the mouse.
        if (box->isChecked() != options.contains(letter))
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
        QCOMPARE(box->isChecked(), options.contains(letter));
    }
    // Clicks on the boxes can take the focus along, and an Enter pressed next has to reach the
    // search text.
    RUN_STEP(focusBarPart("findText"));
}

void TestFindReplace::focusBarPart(const char *name)
{
    // Waits for the focus to arrive, not just for the request to be made, since the keys that
    // follow go to the focused widget.
    barPart<QWidget>(name)->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), barPart<QWidget>(name), windowStepTimeout);
}

// Pastes text into the focused field: a Tab cannot be typed there, Tab
// moving the focus.
void TestFindReplace::paste(const QString &text)
{
    // Selecting everything first makes the pasted text replace the field's content and not add to
    // it.
    QGuiApplication::clipboard()->setText(text);
    pressKeys(QStringLiteral("Ctrl+A Ctrl+V"));
}

void TestFindReplace::click(const char *button)
{
    QTest::mouseClick(barPart<QAbstractButton>(button), Qt::LeftButton);
}

void TestFindReplace::commandStates()
{
    // The commands that need a view to work on. Undo and Redo are left out of the list because
    // they also depend on the editor's history and stay off in a file just opened.
    const char *const viewCommands[] = {"mnuFind", "mnuFindNext", "mnuFindPrevious", "mnuReplace", "mnuGoTo"};
    QMenu *edit = window->findChild<QMenu *>(QStringLiteral("mnuEdit"));
    QVERIFY(!edit->menuAction()->isEnabled());
    QVERIFY(!action("mnuUndo")->isEnabled() && !action("mnuRedo")->isEnabled());

    // With no view window the keys do nothing.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!findBar()->isVisible());
    {
        // The order of the two declarations matters: waiting goes first at the end of the block,
        // while the counter that the lambda refers to is still alive. The block ends before the
        // second answerNextDialog below, which has a counter of its own.
        int dialogs = 0;
        QObject waiting;
        answerNextDialog<GoToDialog>(
            [&](GoToDialog *dialog) {
                ++dialogs;
                dialog->reject();
            },
            &waiting);
        // The key is sent to the window itself, there being no editor to hold the focus. The count
        // has to stay 0: no dialog may open without a view.
        QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(dialogs, 0);
    }

    TfrmViewForm *view = open(QStringLiteral("states.txt"), "text");
    QVERIFY(view);
    QVERIFY(edit->menuAction()->isEnabled());
    // QVERIFY2 puts the action's name into the failure message, which a plain check in a loop
    // would not tell.
    for (const char *name : viewCommands)
        QVERIFY2(action(name)->isEnabled(), name);
    QVERIFY(!action("mnuUndo")->isEnabled() && !action("mnuRedo")->isEnabled());

    // Each key reaches its command from the text, once.
    pressKeys(QStringLiteral("Ctrl+H"));
    // Ctrl+H comes first and Ctrl+F second on purpose: the second opening has to hide the
    // replacement field that the first one showed.
    QTRY_VERIFY(findBar()->isVisible());
    QVERIFY(barPart<QLineEdit>("replaceText")->isVisible());
    pressKeys(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), view->Memo1(), windowStepTimeout);
    QVERIFY(!findBar()->isVisible());
    pressKeys(QStringLiteral("Ctrl+F"));
    QTRY_VERIFY(findBar()->isVisible());
    QVERIFY(!barPart<QLineEdit>("replaceText")->isVisible());
    pressKeys(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), view->Memo1(), windowStepTimeout);

    // Compared straight after the key press, so the dialog has to open and be answered within
    // pressKeys(). A count of 2 would mean that one press reached the command twice.
    int dialogs = 0;
    answerNextDialog<GoToDialog>([&](GoToDialog *dialog) {
        ++dialogs;
        dialog->reject();
    });
    pressKeys(QStringLiteral("Ctrl+G"));
    QCOMPARE(dialogs, 1);

    // Closing the one open view has to turn the Edit menu off again, the same state as before any
    // file was opened.
    action("mnuClose")->trigger();
    QVERIFY(!edit->menuAction()->isEnabled());
    QVERIFY(!action("mnuUndo")->isEnabled() && !action("mnuRedo")->isEnabled());
}

void TestFindReplace::find_data()
{
    // Each row opens content under name, puts the caret at a byte position, fills the bar and
    // presses keys. The name matters: the "bio.dat" rows are shown as records with escapes such as
    // <10>, the "text.txt" rows as plain text.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<Span>("selected");
    QTest::addColumn<QString>("said");

    const QString records = QStringLiteral("bio.dat");
    const QString plain = QStringLiteral("text.txt");
    // Shown as "A<10>B<60>10>C": the escape of byte 10, then its look-alike.
    const QByteArray lookAlike = recordFile({"A\nB<10>C"});
    // Positions in the shown text: A is at 0, the escape at 1 to 5, B at 5, <60> at 6 to 10, the
    // characters 10> at 10 to 13, and C at 13. The next rows use the same layout.
    QTest::newRow("record escape") << records << lookAlike << 0 << "<10>" << "" << "Enter" << Span{1, 5} << "";
    // F3 has to wrap back to 1 to 5, since the look-alike at 6 to 13 is other text: its first
    // character is shown as an escape itself.
    QTest::newRow("record escape, never its look-alike")
        << records << lookAlike << 0 << "<10>" << "" << "Enter F3" << Span{1, 5} << "Search wrapped";
    QTest::newRow("record look-alike") << records << lookAlike << 0 << "<60>10>" << "" << "Enter" << Span{6, 13}
                                       << "";
    // The characters 10> also stand at 2 to 5, inside the escape of byte 10. A match may not begin
    // within an escape, so the first hit is at 10, right behind <60>.
    QTest::newRow("record no match inside an escape") << records << lookAlike << 0 << "10>" << "" << "Enter"
                                                      << Span{10, 13} << "";
    // Byte 0xE9 is shown as <233>, so one typed character matches five shown ones, 3 to 8.
    QTest::newRow("record typed e acute") << records << recordFile({"caf\xe9"}) << 0 << QString::fromUtf8("é") << ""
                                          << "Enter" << Span{3, 8} << "";
    // The three bytes are shown as <9><14><12>, at 0 to 3, 3 to 7 and 7 to 11. The pattern works
    // on the shown digits and takes 10 to 13, so 14 is passed over and 12 is found.
    QTest::newRow("record regex byte range") << records << recordFile({"\t\x0e\x0c"}) << 0 << "<1[0-3]>" << "r"
                                             << "Enter" << Span{7, 11} << "";
    // Windows-1252: the bytes of a record, and 8-bit plain text.
    QTest::newRow("record euro") << records << recordFile({"5\x80"}) << 0 << QStringLiteral("€") << "" << "Enter"
                                 << Span{1, 6} << "";
    QTest::newRow("record closing quote") << records << recordFile({"it\x92s"}) << 0 << QStringLiteral("’") << ""
                                          << "Enter" << Span{2, 7} << "";
    // The euro sign is turned into its escape inside a regular expression too: the digit and <128>
    // together cover 0 to 6.
    QTest::newRow("record euro as regular expression") << records << recordFile({"5\x80"}) << 0
                                                       << QStringLiteral("\\d€") << "r" << "Enter" << Span{0, 6}
                                                       << "";
    // In plain text the same byte is one position wide, so the match is 2 to 3. Compare the record
    // row, where the sign takes the five positions of its escape.
    QTest::newRow("Windows-1252 euro") << plain << "5 \x80, \x80"_ba << 1 << QStringLiteral("€") << "" << "Enter"
                                       << Span{2, 3} << "";
    QTest::newRow("Windows-1252 closing quote") << plain << "it\x92s"_ba << 0 << QStringLiteral("’") << ""
                                                << "Enter" << Span{2, 3} << "";
    // Bytes 0x8A and 0x9A are the capital and small forms of one letter in Windows-1252. With the
    // caret at 1 the small one at 6 comes first, and the next row wraps to the capital at 0.
    QTest::newRow("Windows-1252 ignoring case") << plain << "\x8a and \x9a"_ba << 1 << QStringLiteral("š") << ""
                                                << "Enter" << Span{6, 7} << "";
    QTest::newRow("Windows-1252 ignoring case, wrapped") << plain << "\x8a and \x9a"_ba << 1 << QStringLiteral("š")
                                                         << "" << "Enter F3" << Span{0, 1} << "Search wrapped";
    QTest::newRow("Windows-1252 y diaeresis") << plain << "x\x9f"_ba << 0 << QStringLiteral("ÿ") << "" << "Enter"
                                              << Span{1, 2} << "";
    // The text holds the capital, 0x9F, and the search the small letter, 0xFF. With match case on
    // that is no match, and the caret stays at 0.
    QTest::newRow("Windows-1252 y diaeresis, match case") << plain << "x\x9f"_ba << 0 << QStringLiteral("ÿ") << "c"
                                                          << "Enter" << Span{0, 0} << "Not found";
    // The byte 0x8A is a letter, so the cat right behind it does not begin a word and the one at 5
    // is found. The literal is in two parts because a hex escape would take the c and a that
    // follow as further digits.
    QTest::newRow("Windows-1252 whole word") << plain << "\x8a" "cat cat"_ba << 0 << QStringLiteral("cat") << "w"
                                             << "Enter" << Span{5, 8} << "";
    QTest::newRow("Windows-1252 regular expression") << plain << "a\x93" "bc\x94"_ba << 0 << QStringLiteral("“\\w+”")
                                                     << "r" << "Enter" << Span{1, 5} << "";
    QTest::newRow("Windows-1252 regular expression ignoring case")
        << plain << "\x9c"_ba << 0 << QStringLiteral("Œ") << "r" << "Enter" << Span{0, 1} << "";

    // The word stands at 0 to 3, 8 to 11 and 19 to 22, and the text is 22 bytes long. The forward
    // rows visit them in that order and the backward rows in reverse.
    const QByteArray words = "one two one\r\nthree one";
    QTest::newRow("forward") << plain << words << 0 << "one" << "" << "Enter" << Span{0, 3} << "";
    QTest::newRow("forward again") << plain << words << 0 << "one" << "" << "Enter F3" << Span{8, 11} << "";
    QTest::newRow("forward wraps") << plain << words << 0 << "one" << "" << "Enter F3 F3 F3" << Span{0, 3}
                                   << "Search wrapped";
    QTest::newRow("backward") << plain << words << 22 << "one" << "" << "Shift+F3" << Span{19, 22} << "";
    QTest::newRow("backward again") << plain << words << 22 << "one" << "" << "Shift+F3 Shift+F3" << Span{8, 11}
                                    << "";
    // From the caret at 5 the first step back finds 0 to 3. Nothing lies before that, so the
    // second goes round to the last match, at 19.
    QTest::newRow("backward wraps") << plain << words << 5 << "one" << "" << "Shift+F3 Shift+F3" << Span{19, 22}
                                    << "Search wrapped";
    // A search without a result leaves the caret where it was, here at 4.
    QTest::newRow("not found") << plain << words << 4 << "four" << "" << "Enter" << Span{4, 4} << "Not found";
    QTest::newRow("ignoring case") << plain << "Abc abc"_ba << 0 << "abc" << "" << "Enter" << Span{0, 3}
                                   << "";
    QTest::newRow("match case") << plain << "Abc abc"_ba << 0 << "abc" << "c" << "Enter" << Span{4, 7} << "";
    // The caret at 1 is already past the start of the first cat, and catalog at 4 is a longer
    // word, so the match is the last word, at 12 to 15.
    QTest::newRow("whole word") << plain << "cat catalog cat"_ba << 1 << "cat" << "w" << "Enter"
                                << Span{12, 15} << "";
    QTest::newRow("regular expression") << plain << "id 7, id 42"_ba << 0 << "id \\d{2}" << "r" << "Enter"
                                        << Span{6, 11} << "";
    // Without the whole word option the first match would be at 1, inside xid. The order of the
    // letters in the options makes no difference.
    QTest::newRow("regular expression and whole word") << plain << "xid 1 id 2"_ba << 0 << "id \\d" << "rw"
                                                       << "Enter" << Span{6, 10} << "";
    // An option's Alt key leaves the keyboard in the search text, where
    // Enter searches with it.
    QTest::newRow("match case by its key, then Enter") << plain << "Abc abc"_ba << 0 << "abc" << "" << "Alt+C Enter"
                                                       << Span{4, 7} << "";
    QTest::newRow("whole word by its key, then Enter") << plain << "cat catalog cat"_ba << 1 << "cat" << ""
                                                       << "Alt+W Enter" << Span{12, 15} << "";
    QTest::newRow("regular expression by its key, then Enter")
        << plain << "id 7, id 42"_ba << 0 << "id \\d{2}" << "" << "Alt+X Enter" << Span{6, 11} << "";
    QTest::newRow("match case on and off again, then Enter")
        << plain << "Abc abc"_ba << 1 << "abc" << "" << "Alt+C Alt+C Enter" << Span{4, 7} << "";

    // Find Next goes from one line's end or start to the next, never to
    // between a CR and its LF, nor to the row after the last line break.
    const QByteArray lines = "one\r\ntwo\r\n";
    // The line ends are at 3 and 8 and the line starts at 0 and 5. Position 4 lies between CR and
    // LF, and position 10 is the empty row behind the last break; neither may be a stop.
    QTest::newRow("line end") << plain << lines << 0 << "$" << "r" << "Enter" << Span{3, 3} << "";
    QTest::newRow("next line end") << plain << lines << 0 << "$" << "r" << "Enter F3" << Span{8, 8} << "";
    QTest::newRow("line ends wrap") << plain << lines << 0 << "$" << "r" << "Enter F3 F3" << Span{3, 3}
                                    << "Search wrapped";
    // A lone CR ends a line as well, and so does the end of the text: the stops are 3 and 7.
    QTest::newRow("line end after a lone CR") << plain << "one\rtwo"_ba << 0 << "$" << "r" << "Enter F3"
                                              << Span{7, 7} << "";
    QTest::newRow("record end") << records << recordFile({"one", "two"}) << 0 << "$" << "r" << "Enter F3"
                                << Span{8, 8} << "";
    // The caret already stands at the line start 0, so an empty match there would not move it. The
    // search goes on to 5.
    QTest::newRow("line start") << plain << lines << 0 << "^" << "r" << "Enter" << Span{5, 5} << "";
    QTest::newRow("line starts wrap") << plain << lines << 0 << "^" << "r" << "Enter F3" << Span{0, 0}
                                      << "Search wrapped";
    // The pattern matches nothing at any position. From 2 the first stop is the line end at 3; the
    // second skips 4, inside the line break, and lands at 5.
    QTest::newRow("empty matches") << plain << lines << 2 << "x*" << "r" << "Enter F3" << Span{5, 5} << "";
    // The caret at 10 is on the empty row after the last break, which is no line end of its own,
    // so the first step back is 8. The next row goes on to 3 and then wraps to 8.
    QTest::newRow("line end backward") << plain << lines << 10 << "$" << "r" << "Shift+F3" << Span{8, 8} << "";
    QTest::newRow("line ends backward wrap") << plain << lines << 10 << "$" << "r" << "Shift+F3 Shift+F3 Shift+F3"
                                             << Span{8, 8} << "Search wrapped";

    // The expression engine gives up on the first line; the second holds a
    // match.
    QTest::newRow("too complex") << plain << QByteArray(40, 'a') + "\r\nab" << 0 << "(a+)+[bc]" << "r"
                                 << "Enter" << Span{0, 0} << "The expression is too complex for this text";
}

void TestFindReplace::find()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, caret);
    QFETCH(QString, search);
    QFETCH(QString, options);
    QFETCH(QString, keys);
    QFETCH(Span, selected);
    QFETCH(QString, said);

    TfrmViewForm *view = open(name, content);
    QVERIFY(view);
    // The caret is placed before the bar opens, because opening it moves the focus and the search
    // begins at the caret. Anchor and caret are equal, so there is no selection that could become
    // the search text.
    select(view->Memo1(), caret, caret);
    RUN_STEP(openBar("Ctrl+F", search, options));
    pressKeys(keys);
    QCOMPARE(selectionOf(view->Memo1()), selected);
    QCOMPARE(message(), said);
}

void TestFindReplace::escapeLeavesMatchSelected()
{
    TfrmViewForm *view = open(QStringLiteral("escape.txt"), "red green blue");
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+F", QStringLiteral("green")));
    pressKeys(QStringLiteral("Enter Escape"));
    QVERIFY(!findBar()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), view->Memo1(), windowStepTimeout);
    QCOMPARE(selectionOf(view->Memo1()), (Span{4, 9}));
    // Typing replaces the selected word, which proves that the match is a real selection in the
    // editor and that the keyboard is back in the text.
    typeText(QStringLiteral("grey"));
    QCOMPARE(editorText(view), "red grey blue"_ba);

    // F3 from the text repeats the search with the bar closed.
    select(view->Memo1(), 0, 0);
    RUN_STEP(openBar("Ctrl+F", QStringLiteral("blue")));
    pressKeys(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), view->Memo1(), windowStepTimeout);
    // Escape closed the bar without an Enter, so this search text has not been used yet. F3 still
    // has to search for it: blue is at 9 to 13 in the changed text.
    pressKeys(QStringLiteral("F3"));
    QVERIFY(!findBar()->isVisible());
    QCOMPARE(selectionOf(view->Memo1()), (Span{9, 13}));
}

void TestFindReplace::foundMatchIsScrolledIntoView()
{
    QByteArray content;
    for (int line = 0; line < 3000; ++line)
        content += "line " + QByteArray::number(line) + '\n';
    TfrmViewForm *view = open(QStringLiteral("long.txt"), content + QByteArray(500, ' ') + "needle\n");
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+F", QStringLiteral("needle")));
    pressKeys(QStringLiteral("Enter"));
    QsciScintilla *memo = view->Memo1();
    const long line = memo->SendScintilla(Sci::SCI_LINEFROMPOSITION, memo->SendScintilla(Sci::SCI_GETCURRENTPOS));
    QCOMPARE(line, 3000L);
    // The line is in view when it is at or after the first visible line and less than a screenful
    // below it.
    const long first = memo->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    QVERIFY(first <= line && line < first + memo->SendScintilla(Sci::SCI_LINESONSCREEN));
    // Scrolled across too: the match's start is in view.
    const long x = memo->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, memo->SendScintilla(Sci::SCI_GETSELECTIONSTART));
    QVERIFY(x >= 0 && x < memo->viewport()->width());
}

// A short selection is what Find starts with.
void TestFindReplace::searchTextFromSelection()
{
    TfrmViewForm *view = open(QStringLiteral("bio.dat"), recordFile({"a\tb", "x\ty"}));
    QVERIFY(view);
    // The first record is shown as a<9>b, so 1 to 4 selects its whole escape.
    select(view->Memo1(), 1, 4);
    pressKeys(QStringLiteral("Ctrl+F"));
    QTRY_VERIFY(findBar()->isVisible());
    QCOMPARE(barPart<QLineEdit>("findText")->text(), QStringLiteral("<9>"));
    // The text that was filled in is itself selected, so typing at once replaces it.
    QVERIFY(barPart<QLineEdit>("findText")->hasSelectedText());
    pressKeys(QStringLiteral("Enter"));
    // The second record starts at 7, after five shown characters and the line break, and its
    // escape is at 8 to 11. The search goes on from the selection and does not find it again.
    QCOMPARE(selectionOf(view->Memo1()), (Span{8, 11}));
}

void TestFindReplace::invalidRegularExpression()
{
    TfrmViewForm *view = open(QStringLiteral("regex.txt"), "a(b");
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+F", QStringLiteral("a(b"), QStringLiteral("r")));
    pressKeys(QStringLiteral("Enter"));
    // Just the beginning is compared; the rest of the message describes the particular error in
    // the expression.
    QVERIFY(message().startsWith(QStringLiteral("Invalid regular expression: ")));
    QCOMPARE(selectionOf(view->Memo1()), (Span{0, 0}));
    // The same text as plain text is found.
    click("regularExpression");
    // The click on the check box may have taken the focus, and Enter belongs in the search text.
    RUN_STEP(focusBarPart("findText"));
    pressKeys(QStringLiteral("Enter"));
    QCOMPARE(selectionOf(view->Memo1()), (Span{0, 3}));
}

// A Tab in the search text searches for the escape a record shows for it.
void TestFindReplace::typedTabSearchesForItsEscape()
{
    TfrmViewForm *view = open(QStringLiteral("bio.dat"), recordFile({"one\ttwo"}));
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+F", QString()));
    paste(QStringLiteral("\t"));
    pressKeys(QStringLiteral("Enter"));
    // The field keeps the Tab as typed; it is turned into <9> for the search alone. In one<9>two
    // that is 3 to 6.
    QCOMPARE(barPart<QLineEdit>("findText")->text(), QStringLiteral("\t"));
    QCOMPARE(selectionOf(view->Memo1()), (Span{3, 6}));
}

// In UTF-8 text a character is found whole, regardless of case too.
void TestFindReplace::utf8SearchesCharacters()
{
    TfrmViewForm *view = open(QStringLiteral("utf8.txt"), "caf\xc3\xa9 CAF\xc3\x89");
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    // Makes sure the file was taken for UTF-8. In a single-byte code page the positions below
    // would mean something else.
    QCOMPARE(long(memo->SendScintilla(Sci::SCI_GETCODEPAGE)), long(Sci::SC_CP_UTF8));
    select(memo, 1, 1);
    RUN_STEP(openBar("Ctrl+F", QString::fromUtf8("É")));
    pressKeys(QStringLiteral("Enter"));
    // The small letter takes the two bytes 3 to 5 and the capital 9 to 11. A match of one byte
    // would cut a character in half.
    QCOMPARE(selectionOf(memo), (Span{3, 5}));
    pressKeys(QStringLiteral("F3"));
    QCOMPARE(selectionOf(memo), (Span{9, 11}));

    // The second opening does not type the search text again: the bar has to keep the letter from
    // the first search.
    pressKeys(QStringLiteral("Escape Ctrl+H"));
    QTRY_VERIFY(barPart<QLineEdit>("replaceText")->isVisible());
    RUN_STEP(focusBarPart("replaceText"));
    typeText(QString::fromUtf8("ë"));
    click("replaceAllButton");
    QCOMPARE(editorText(view), "caf\xc3\xab CAF\xc3\xab"_ba);
    QCOMPARE(message(), QStringLiteral("Replaced 2 matches"));
}

void TestFindReplace::replace_data()
{
    // The selection is set before the bar opens. The columns replaced and selected describe the
    // editor after the last step, and for a record file the text is the shown one, with escapes
    // and line breaks.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Span>("selection");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("replacement");
    // Replace and All click those buttons; Enter is pressed in the
    // replacement.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QByteArray>("replaced");
    QTest::addColumn<Span>("selected");
    QTest::addColumn<QString>("said");

    const QString plain = QStringLiteral("text.txt");
    const QString records = QStringLiteral("bio.dat");
    // The letter a stands at 0, 4 and 8 and b at 2 and 6, in a text of nine bytes. The spans of
    // the next rows count on that.
    const QByteArray text = "a-b-a-b-a";
    QTest::newRow("first press finds") << plain << text << Span{0, 0} << "b" << "" << "X" << "Replace" << text
                                       << Span{2, 3} << "";
    // The first press selects 2 to 3, the second replaces it and moves on to 6 to 7. The user thus
    // sees each match before it changes.
    QTest::newRow("second press replaces and finds on") << plain << text << Span{0, 0} << "b" << "" << "X"
                                                        << "Replace Replace" << "a-X-a-b-a"_ba << Span{6, 7}
                                                        << "";
    // Find, replace and find, replace: after the third Enter no b is left, so the caret stays
    // behind the last X, at 7.
    QTest::newRow("Enter in the replacement replaces") << plain << text << Span{0, 0} << "b" << "" << "X"
                                                       << "Enter Enter Enter" << "a-X-a-X-a"_ba << Span{7, 7}
                                                       << "Not found";
    QTest::newRow("all in the text") << plain << text << Span{0, 0} << "a" << "" << "yz" << "All"
                                     << "yz-b-yz-b-yz"_ba << Span{0, 0} << "Replaced 3 matches";
    // The selection 1 to 6 holds one a, at 4. Its replacement is a byte longer, so the selection
    // grows to 1 to 7 and still covers the same stretch of text.
    QTest::newRow("all in the selection") << plain << text << Span{1, 6} << "a" << "" << "yz" << "All"
                                          << "a-b-yz-b-a"_ba << Span{1, 7} << "Replaced 1 match in the selection";
    QTest::newRow("all of many in the selection") << plain << text << Span{0, 7} << "a" << "" << "yz" << "All"
                                                  << "yz-b-yz-b-a"_ba << Span{0, 9}
                                                  << "Replaced 2 matches in the selection";
    QTest::newRow("all in the selection, none found") << plain << text << Span{1, 6} << "q" << "" << "X" << "All"
                                                      << text << Span{1, 6} << "Not found in the selection";
    // A selection that is just a match, as a Find leaves it, does not limit Replace All. Otherwise
    // only one b would be replaced and the message would speak of the selection.
    QTest::newRow("all, a selected match being no selection")
        << plain << text << Span{2, 3} << "b" << "" << "" << "All" << "a--a--a"_ba << Span{2, 2}
        << "Replaced 2 matches";
    QTest::newRow("all, none found") << plain << text << Span{0, 0} << "q" << "" << "X" << "All" << text << Span{0, 0}
                                     << "Not found";
    // In a regular expression replacement \1 and \2 stand for the groups, so x=1 becomes 1=x.
    QTest::newRow("all with groups") << plain << "x=1, y=22"_ba << Span{0, 0} << "(\\w)=(\\d+)" << "r"
                                     << "\\2=\\1" << "All" << "1=x, 22=y"_ba << Span{0, 0}
                                     << "Replaced 2 matches";
    // The empty row after the last line break is no line.
    QTest::newRow("all at each line start") << plain << "a\r\nb\r\n"_ba << Span{0, 0} << "^" << "r" << "> "
                                            << "All" << "> a\r\n> b\r\n"_ba << Span{2, 2}
                                            << "Replaced 2 matches";
    // The mark goes in front of the line break, not between CR and LF, and the empty row at the
    // end gets none. The caret at 0 lies before the first insertion and stays.
    QTest::newRow("all line ends") << plain << "one\r\ntwo\r\n"_ba << Span{0, 0} << "$" << "r" << ";" << "All"
                                   << "one;\r\ntwo;\r\n"_ba << Span{0, 0} << "Replaced 2 matches";
    QTest::newRow("all line ends, LF and lone CR") << plain << "one\ntwo\rthree"_ba << Span{0, 0} << "$" << "r"
                                                   << ";" << "All" << "one;\ntwo;\rthree;"_ba << Span{0, 0}
                                                   << "Replaced 3 matches";
    QTest::newRow("all record ends") << records << recordFile({"one", "two"}) << Span{0, 0} << "$" << "r" << ";"
                                     << "All" << "one;\r\ntwo;\r\n"_ba << Span{0, 0} << "Replaced 2 matches";
    // The empty matches are at 0, 1, 2, 4 and 5, five in all, with none at 3 between CR and LF.
    // The caret at the end moves from 5 to 10 with the five inserted characters.
    QTest::newRow("all empty matches") << plain << "ab\r\nc"_ba << Span{5, 5} << "x*" << "r" << "-" << "All"
                                       << "-a-b-\r\n-c-"_ba << Span{10, 10} << "Replaced 5 matches";
    // A match before the line that the engine gives up on, and two after.
    const QByteArray tooComplex = "ab\r\n" + QByteArray(40, 'a') + "\r\nab\r\nac";
    // The first line has a match that could be replaced, yet the text stays as it was: a Replace
    // All that cannot finish changes nothing.
    QTest::newRow("all, too complex") << plain << tooComplex << Span{0, 0} << "(a+)+[bc]" << "r" << "X" << "All"
                                      << tooComplex << Span{0, 0} << "The expression is too complex for this text";
    QTest::newRow("all whole words") << plain << "cat catalog cat"_ba << Span{0, 0} << "cat" << "w" << "dog"
                                     << "All" << "dog catalog dog"_ba << Span{0, 0} << "Replaced 2 matches";
    // The text is shown as A<10>B<60>10>C<10>. The two real escapes are replaced, and the
    // characters that look like one stay.
    QTest::newRow("record escapes, not their look-alikes")
        << records << recordFile({"A\nB<10>C\n"}) << Span{0, 0} << "<10>" << "" << "|" << "All"
        << "A|B<60>10>C|\r\n"_ba << Span{0, 0} << "Replaced 2 matches";
    // A Tab and an e acute in the replacement are written as the escapes <9> and <233>, the form
    // in which a record shows those bytes.
    QTest::newRow("record replacement typed as its characters")
        << records << recordFile({"a,b"}) << Span{0, 0} << "," << "" << QString::fromUtf8("\t\xc3\xa9") << "All"
        << "a<9><233>b\r\n"_ba << Span{0, 0} << "Replaced 1 match";
    // The check mark has no byte in Windows-1252, so the replacement is refused as a whole and not
    // written with a substitute.
    QTest::newRow("record replacement it cannot hold")
        << records << recordFile({"a,b"}) << Span{0, 0} << "," << "" << QString::fromUtf8("\xe2\x9c\x93") << "All"
        << "a,b\r\n"_ba << Span{0, 0} << "The replacement has a character that this file cannot hold";
}

void TestFindReplace::replace()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(Span, selection);
    QFETCH(QString, search);
    QFETCH(QString, options);
    QFETCH(QString, replacement);
    QFETCH(QString, steps);
    QFETCH(QByteArray, replaced);
    QFETCH(Span, selected);
    QFETCH(QString, said);

    TfrmViewForm *view = open(name, content);
    QVERIFY(view);
    select(view->Memo1(), selection.start, selection.end);
    RUN_STEP(openBar("Ctrl+H", search, options));
    RUN_STEP(focusBarPart("replaceText"));
    paste(replacement);
    // Checked before the steps, because a paste that failed would look like a wrong replacement
    // later on.
    QCOMPARE(barPart<QLineEdit>("replaceText")->text(), replacement);
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("Enter")) {
            // A button clicked in an earlier step may hold the focus, so it is brought back before
            // Enter is pressed.
            RUN_STEP(focusBarPart("replaceText"));
            pressKeys(step);
        } else {
            click(step == QLatin1String("All") ? "replaceAllButton" : "replaceButton");
        }
    }
    QCOMPARE(editorText(view), replaced);
    QCOMPARE(selectionOf(view->Memo1()), selected);
    QCOMPARE(message(), said);
}

void TestFindReplace::replaceAllIsOneUndoStep()
{
    TfrmViewForm *view = open(QStringLiteral("undo.txt"), "one two one two");
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    // This typed mark is an undo step of its own in front of the Replace All, so the test can see
    // that one undo takes back the replacement and leaves the mark.
    typeAtEnd(view, QStringLiteral("!"));
    const QByteArray typed = editorText(view);
    const QByteArray replaced = "three two three two!";
    RUN_STEP(openBar("Ctrl+H", QStringLiteral("one")));
    RUN_STEP(focusBarPart("replaceText"));
    typeText(QStringLiteral("three"));
    click("replaceAllButton");
    QCOMPARE(editorText(view), replaced);
    QVERIFY(memo->isModified());

    QVERIFY(focusEditor(view));
    pressKeys(QStringLiteral("Ctrl+Z"));
    QCOMPARE(editorText(view), typed);
    pressKeys(QStringLiteral("Ctrl+Y"));
    QCOMPARE(editorText(view), replaced);
    // The first undo takes back the replacement, the second the typed mark. That is the state the
    // file was opened in, so the editor has to count as unmodified again.
    pressKeys(QStringLiteral("Ctrl+Z Ctrl+Z"));
    QCOMPARE(editorText(view), "one two one two"_ba);
    QVERIFY(!memo->isModified());
    pressKeys(QStringLiteral("Ctrl+Shift+Z Ctrl+Shift+Z"));
    QCOMPARE(editorText(view), replaced);

    // What was typed after the step is undone first, then the step.
    pressKeys(QStringLiteral("Ctrl+End"));
    typeText(QStringLiteral("?"));
    pressKeys(QStringLiteral("Ctrl+Z"));
    QCOMPARE(editorText(view), replaced);
    pressKeys(QStringLiteral("Ctrl+Z"));
    QCOMPARE(editorText(view), typed);

    // Undone, then overtaken by an edit: the step cannot come back.
    typeText(QStringLiteral("#"));
    pressKeys(QStringLiteral("Ctrl+Y"));
    // The new edit took the place of the undone step, so the redo key has nothing to do. The mark
    // lands at the start because the caret is there.
    QCOMPARE(editorText(view), "#" + typed);
    // The editor's menu undoes it as the Edit menu does.
    pressKeys(QStringLiteral("Ctrl+Z"));
    // These calls go to the editor's own slots instead of the shortcuts. Redo brings back the
    // mark; the two undos then remove it and the exclamation mark typed at first, with no
    // replacement in between.
    memo->redo();
    QCOMPARE(editorText(view), "#" + typed);
    memo->undo();
    memo->undo();
    QCOMPARE(editorText(view), "one two one two"_ba);
}

// Many matches, close together and far apart, on both sides of the
// editor's gap: the text after Replace All, after its undo and after its
// redo is the text that replacing them one by one gives.
void TestFindReplace::replaceAllOfManyAcrossTheText()
{
    QByteArray content;
    // The fixed seed gives the same text on each run, so a failure can be repeated.
    QRandomGenerator random(3);
    for (int line = 0; line < 20000; ++line) {
        content += "entry ";
        // A line has 0 to 5 words, about a quarter of them cat. Roughly one line in 300 gets 3000
        // dots, which makes the long distances between matches.
        for (int n = random.bounded(0, 6); n > 0; --n)
            content += random.bounded(4) == 0 ? "cat " : "dog ";
        content += QByteArray(random.bounded(0, 300) == 0 ? 3000 : 5, '.') + "\r\n";
    }
    const QString count = QLocale(QLocale::English).toString(content.count("cat"));
    // The three replacements cover text that grows by four bytes a match, text that loses the
    // match entirely, and text that shrinks by two bytes a match.
    for (const char *with : {"cheetah", "", "c"}) {
        TfrmViewForm *view = open(QStringLiteral("many.txt"), content);
        QVERIFY(view);
        QsciScintilla *memo = view->Memo1();
        // The gap in the middle of the text.
        const long middle = long(content.size() / 2);
        // Inserting and deleting one character leaves the text the same but moves the gap of
        // Scintilla's buffer to the middle, so matches lie on both sides of it.
        memo->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(middle), "x");
        memo->SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(middle), 1L);
        RUN_STEP(openBar("Ctrl+H", QStringLiteral("cat"), QStringLiteral("c")));
        RUN_STEP(focusBarPart("replaceText"));
        paste(QLatin1String(with));
        click("replaceAllButton");
        // The expected text comes from QByteArray's own replace, independent of the editor.
        const QByteArray expected = QByteArray(content).replace("cat", with);
        QCOMPARE(editorText(view), expected);
        QCOMPARE(message(), QStringLiteral("Replaced %1 matches").arg(count));
        QVERIFY(focusEditor(view));
        pressKeys(QStringLiteral("Ctrl+Z"));
        QCOMPARE(editorText(view), content);
        pressKeys(QStringLiteral("Ctrl+Y"));
        QCOMPARE(editorText(view), expected);
        // The text counts as changed here; clearing the mark lets the window close without asking
        // whether to save. The next round waits until the window is gone.
        memo->setModified(false);
        action("mnuClose")->trigger();
        QTRY_COMPARE(area()->subWindowList().size(), 0);
    }
}

void TestFindReplace::replaceAllBeyondTheMemoryChangesNothing_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("options");
    // Three ways to need memory. The first adds 26 bytes a match. The second keeps the length but
    // has five matches in each line. The third turns the six spaces of each line into line breaks,
    // so the number of lines grows about sevenfold.
    QTest::newRow("text that grows") << QStringLiteral("cat") << QStringLiteral("a cheetah, a lion and a tiger") << QString();
    QTest::newRow("many matches") << QStringLiteral("t") << QStringLiteral("T") << QStringLiteral("c");
    QTest::newRow("line breaks") << QStringLiteral(" ") << QStringLiteral("\\n") << QStringLiteral("r");
}

// A Replace All that the memory left does not hold is refused with a
// message, however far it came: the text is as it was, and not modified.
void TestFindReplace::replaceAllBeyondTheMemoryChangesNothing()
{
    QFETCH(QString, search);
    QFETCH(QString, with);
    QFETCH(QString, options);
    if (underAddressSanitizer)
        QSKIP("AddressSanitizer maps more than any limit on the address space leaves");
    QByteArray content;
    // Builds at least 48 MiB of text, twice the 24 MiB that the limit below is given.
    for (int line = 0; content.size() < (qsizetype(48) << 20); ++line)
        content += "the cat " + QByteArray::number(line) + " sat on the mat\r\n";
    TfrmViewForm *view = open(QStringLiteral("large.txt"), content);
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+H", search, options));
    RUN_STEP(focusBarPart("replaceText"));
    typeText(with);

    // The answer is arranged before the click, since a message box shown during the click waits
    // there for its button.
    SeenBox refusal;
    answerNextMessageBox(&refusal, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    {
        // The limit belongs to this block and so covers the click alone. The checks that follow
        // copy the whole text again and need the memory back.
        const AddressSpaceLimit limit(qint64(24) << 20);
        QVERIFY(limit.lowered());
        click("replaceAllButton");
    }

    QTRY_VERIFY_WITH_TIMEOUT(refusal.shown, windowStepTimeout);
    QCOMPARE(refusal.text, QStringLiteral("Not enough memory to change the text."));
    QCOMPARE(refusal.icon, QMessageBox::Critical);
    // Compared inside QVERIFY and not with QCOMPARE, so a failure does not try to print a text of
    // this size.
    QVERIFY(editorText(view) == content);
    QVERIFY(!view->Memo1()->isModified());
    // Without any label the loop below would pass without checking anything.
    QVERIFY(!window->statusBar()->findChildren<QLabel *>().isEmpty());
    for (const QLabel *label : window->statusBar()->findChildren<QLabel *>())
        QVERIFY(label->text() != QStringLiteral("Modified"));
    QVERIFY(focusEditor(view));
    // Undo must not find a half-done replacement to take back.
    pressKeys(QStringLiteral("Ctrl+Z"));
    QVERIFY(editorText(view) == content);
    view->Memo1()->setModified(false);
}

// The count in the form it takes in the language, grouped as there.
void TestFindReplace::replaceAllCountInEachLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("said");
    // The rows cover singular, plural and digit grouping: 1234 is written 1,234 in English and
    // 1.234 in German. The empty language name leaves the program in English.
    QTest::newRow("English, one") << QString() << 1 << "Replaced 1 match";
    QTest::newRow("English, two") << QString() << 2 << "Replaced 2 matches";
    QTest::newRow("English, thousands") << QString() << 1234 << "Replaced 1,234 matches";
    QTest::newRow("German, one") << QStringLiteral("de") << 1 << QString::fromUtf8("1 Fundstelle ersetzt");
    QTest::newRow("German, two") << QStringLiteral("de") << 2 << QString::fromUtf8("2 Fundstellen ersetzt");
    QTest::newRow("German, thousands") << QStringLiteral("de") << 1234 << QString::fromUtf8("1.234 Fundstellen ersetzt");
}

void TestFindReplace::replaceAllCountInEachLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(QString, said);
    // Kept as a local object so that it lives until the end of the row, and installed before the
    // file is opened and the message made.
    InstalledLanguage installed;
    QVERIFY(installed.install(language));
    TfrmViewForm *view = open(QStringLiteral("counts.txt"), QByteArray("cat ").repeated(count));
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+H", QStringLiteral("cat"), QString()));
    // No replacement was typed, so the matches are replaced with nothing; the test cares about the
    // count in the message alone.
    click("replaceAllButton");
    QCOMPARE(message(), said);
}

void TestFindReplace::lineEndsInTheStatusBar_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("search");
    // Where the caret stands after Enter and after each F3 that follows.
    QTest::addColumn<QStringList>("places");

    // Columns count from 1, so the end of a line of three letters is column 4. The text has two
    // lines, as the empty row after the last break is not counted, and the third stop is the first
    // again.
    QTest::newRow("CR LF") << QStringLiteral("text.txt") << "one\r\ntwo\r\n"_ba << "$"
                           << QStringList{QStringLiteral("Line 1 of 2, Column 4"), QStringLiteral("Line 2 of 2, Column 4"),
                                          QStringLiteral("Line 1 of 2, Column 4")};
    QTest::newRow("LF") << QStringLiteral("text.txt") << "one\ntwo\n"_ba << "$"
                        << QStringList{QStringLiteral("Line 1 of 2, Column 4"), QStringLiteral("Line 2 of 2, Column 4")};
    QTest::newRow("lone CR") << QStringLiteral("text.txt") << "one\rtwo"_ba << "$"
                             << QStringList{QStringLiteral("Line 1 of 2, Column 4"),
                                            QStringLiteral("Line 2 of 2, Column 4")};
    QTest::newRow("records") << QStringLiteral("bio.dat") << recordFile({"one", "two"}) << "$"
                             << QStringList{QStringLiteral("Record 1 of 2, Column 4"),
                                            QStringLiteral("Record 2 of 2, Column 4"),
                                            QStringLiteral("Record 1 of 2, Column 4")};
    // The stops are at bytes 1, 3 and 4. Byte 2, between CR and LF, would show as a place outside
    // the line and is passed over.
    QTest::newRow("empty matches") << QStringLiteral("text.txt") << "a\r\nb"_ba << "x*"
                                   << QStringList{QStringLiteral("Line 1 of 2, Column 2"),
                                                  QStringLiteral("Line 2 of 2, Column 1"),
                                                  QStringLiteral("Line 2 of 2, Column 2")};
}

// The status bar shows each stop of Find Next within its line.
void TestFindReplace::lineEndsInTheStatusBar()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, search);
    QFETCH(QStringList, places);

    TfrmViewForm *view = open(name, content);
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+F", search, QStringLiteral("r")));
    for (qsizetype step = 0; step < places.size(); ++step) {
        pressKeys(step == 0 ? QStringLiteral("Enter") : QStringLiteral("F3"));
        // The labels are given time to change, as they may be updated after the key press has
        // returned.
        QTRY_COMPARE_WITH_TIMEOUT(statusLabel("placeLabel") + QStringLiteral(", ") + statusLabel("columnLabel"),
                                  places[step], windowStepTimeout);
    }
}

// Each record gets its mark, and no record comes of the line breaks.
void TestFindReplace::lineEndsReplacedInARecordFile()
{
    TfrmViewForm *view = open(QStringLiteral("bio.dat"), recordFile({"one", "two"}));
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+H", QStringLiteral("$"), QStringLiteral("r")));
    RUN_STEP(focusBarPart("replaceText"));
    typeText(QStringLiteral(";"));
    click("replaceAllButton");
    QCOMPARE(message(), QStringLiteral("Replaced 2 matches"));
    QVERIFY(focusEditor(view));
    // Saving and reading the file back shows what the editor's text cannot: the marks are inside
    // the records, and there are still two of them.
    pressKeys(QStringLiteral("Ctrl+S"));
    QCOMPARE(contentOf(view->FileName()), recordFile({"one;", "two;"}));
}

// A main window whose long tasks show their progress at once and let
// events run at each step, so that what the tests do comes while they run.
void TestFindReplace::openWithProgressShown()
{
    // The window from init() gives way to this one, so this has to run before the file is opened
    // and before any of its widgets is looked up.
    openMainWindow(OpeningOptions{LoadOptions{}, ProgressTiming{0, 0}}, QSize(900, 700));
}

namespace {

// Some megabytes of pairs of digits, each line of twenty.
QByteArray manyDigitPairs()
{
    // A line is 20 times three bytes and a line break, 62 bytes. Two MiB divided by 62 give 33825
    // whole lines and so 676500 pairs, enough for the progress to pass the values at which the
    // tests step in.
    QByteArray line;
    for (int pair = 0; pair < 20; ++pair)
        line += "12 ";
    line += "\r\n";
    return line.repeated((2 << 20) / line.size());
}

} // namespace

void TestFindReplace::longReplaceAllCancelled_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Cancel") << false;
}

// A Replace All cancelled while it runs leaves the text as it was, not
// modified; what was typed meanwhile, in the bar or the text, is dropped.
void TestFindReplace::longReplaceAllCancelled()
{
    QFETCH(bool, byEscape);
    RUN_STEP(openWithProgressShown());
    const QByteArray content = manyDigitPairs();
    TfrmViewForm *view = open(QStringLiteral("digits.txt"), content);
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+H", QStringLiteral("(\\d)(\\d)"), QStringLiteral("r")));
    RUN_STEP(focusBarPart("replaceText"));
    typeText(QStringLiteral("\\2\\1"));

    auto *progress = window->statusBar()->findChild<QProgressBar *>(QStringLiteral("taskProgress"));
    auto *cancel = window->statusBar()->findChild<QPushButton *>(QStringLiteral("cancelLoad"));
    // Noted during the task and checked after it, because a failed check inside the callback would
    // return from the callback alone.
    bool progressShown = false;
    bool cancelShown = false;
    // Both callbacks are set up before the click, which does not return until the task is over.
    // The typing comes at 20 and the cancelling at 40, so the keys arrive while the replacing
    // still goes on.
    whenProgressReaches(window.get(), 20, [&] {
        progressShown = progress->isVisible();
        cancelShown = cancel->isVisible();
        typeText(QStringLiteral("typed"));
        // Sent to the editor directly, while the line before types into the field that has the
        // focus. Ctrl+Z is tried too, as an undo in the middle of the task would change the text
        // under it.
        QTest::keyClicks(view->Memo1(), QStringLiteral("typed"));
        QTest::keyClick(view->Memo1(), Qt::Key_Z, Qt::ControlModifier);
    });
    whenProgressReaches(window.get(), 40, [&] {
        if (byEscape)
            pressKeys(QStringLiteral("Escape"));
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    click("replaceAllButton");

    QVERIFY(progressShown);
    QVERIFY(cancelShown);
    QVERIFY(!progress->isVisible());
    QCOMPARE(message(), QStringLiteral("Replace All cancelled"));
    QVERIFY(editorText(view) == content);
    QVERIFY(!view->Memo1()->isModified());
    QCOMPARE(statusLabel("modifiedLabel"), QString());
    // The field still holds the replacement as entered, so the text typed into it during the task
    // was dropped.
    QCOMPARE(barPart<QLineEdit>("replaceText")->text(), QStringLiteral("\\2\\1"));
    // Escape cancelled the task and did not close the bar.
    QVERIFY(findBar()->isVisible());
    // Nothing was left to undo, and nothing waits to come after the task.
    QApplication::processEvents();
    QVERIFY(editorText(view) == content);
    QVERIFY(!action("mnuUndo")->isEnabled());
}

// A long Replace All that is not cancelled replaces every match; keys typed
// and text dragged onto the editor while it ran do not come after it.
void TestFindReplace::longReplaceAllRunsToItsEnd()
{
    RUN_STEP(openWithProgressShown());
    const QByteArray content = manyDigitPairs();
    TfrmViewForm *view = open(QStringLiteral("digits.txt"), content);
    QVERIFY(view);
    RUN_STEP(openBar("Ctrl+H", QStringLiteral("(\\d)(\\d)"), QStringLiteral("r")));
    RUN_STEP(focusBarPart("replaceText"));
    typeText(QStringLiteral("\\2\\1"));
    QList<bool> dragTaken;
    whenProgressReaches(window.get(), 50, [&] {
        QTest::keyClicks(view->Memo1(), QStringLiteral("typed"));
        dragTaken = dropText(view->Memo1()->viewport(), QStringLiteral("dragged"));
    });
    click("replaceAllButton");

    // The three answers of the drag are all refusals. The list starts empty, so this also fails if
    // the callback did not run.
    QCOMPARE(dragTaken, QList<bool>({false, false, false}));
    // Each pair is followed by a space, so swapping the digits of one cannot create or destroy
    // another, and a plain replace gives the expected text.
    const QByteArray replaced = QByteArray(content).replace("12", "21");
    QVERIFY(editorText(view) == replaced);
    QCOMPARE(message(), QStringLiteral("Replaced %1 matches").arg(QLocale(QLocale::English).toString(content.count("12"))));
    // Gives events still queued a chance to arrive before the text is compared a second time.
    QApplication::processEvents();
    QVERIFY(editorText(view) == replaced);
}

void TestFindReplace::longFindCancelled_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Find Next") << "Enter";
    QTest::newRow("Find Previous") << "Shift+F3";
}

// A long Find cancelled leaves the selection where it was.
void TestFindReplace::longFindCancelled()
{
    QFETCH(QString, key);
    RUN_STEP(openWithProgressShown());
    TfrmViewForm *view = open(QStringLiteral("digits.txt"), manyDigitPairs());
    QVERIFY(view);
    // A selection that is not empty and not at the start shows that cancelling restores both ends,
    // not just the caret.
    select(view->Memo1(), 7, 8);
    // No digit stands as a whole word alone: every one is looked at.
    RUN_STEP(openBar("Ctrl+F", QStringLiteral("\\d"), QStringLiteral("rw")));
    // Escape comes from inside the search, so it has to be set up before the key that starts it.
    whenProgressReaches(window.get(), 30, [&] { pressKeys(QStringLiteral("Escape")); });
    pressKeys(key);
    QCOMPARE(message(), QStringLiteral("Find cancelled"));
    QCOMPARE(selectionOf(view->Memo1()), (Span{7, 8}));
    // The Escape was used up by the running search and did not also close the bar.
    QVERIFY(findBar()->isVisible());
}

void TestFindReplace::goTo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("typed");
    // Where the caret goes: row from 1 and how far into it; row 0 for
    // where it was.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("refused");

    const QString records = QStringLiteral("bio.dat");
    const QString plain = QStringLiteral("text.txt");
    // Shown as "first", "se<9>cond", "third".
    const QByteArray recordContent = recordFile({"first", "se\tcond", "third"});
    const QByteArray plainContent = "one\ntwo\nthree\n";
    QTest::newRow("record") << records << recordContent << "3" << 3 << 0 << "";
    // Columns are typed from 1 and offsets count from 0, so column 2 is offset 1.
    QTest::newRow("record and column") << records << recordContent << "2:2" << 2 << 1 << "";
    // In se<9>cond the escape covers offsets 2 to 5. Column 4 would be offset 3, inside it, so the
    // caret goes to the start of the escape at 2.
    QTest::newRow("record column inside an escape") << records << recordContent << "2:4" << 2 << 2 << "";
    // The record has five characters, and the place after the last counts as column 6. Column 7 is
    // refused in a later row.
    QTest::newRow("record column after the last") << records << recordContent << "1:6" << 1 << 5 << "";
    QTest::newRow("record out of range") << records << recordContent << "4" << 0 << 0
                                         << "There is no record 4: the records are 1 to 3.";
    QTest::newRow("record zero") << records << recordContent << "0" << 0 << 0
                                 << "There is no record 0: the records are 1 to 3.";
    QTest::newRow("record column out of range") << records << recordContent << "1:7" << 0 << 0
                                                << "There is no column 7 in record 1: its columns are 1 to 6.";
    QTest::newRow("line") << plain << plainContent << "2" << 2 << 0 << "";
    // Spaces around the numbers and the colon are accepted.
    QTest::newRow("line and column") << plain << plainContent << " 3 : 2 " << 3 << 1 << "";
    // The text ends with a line break, and the empty row behind it is not a line to go to.
    QTest::newRow("line out of range") << plain << plainContent << "4" << 0 << 0
                                       << "There is no line 4: the lines are 1 to 3.";
    QTest::newRow("not a number") << plain << plainContent << "two" << 0 << 0
                                  << "Type a number from 1 to 3, or line:column.";
    QTest::newRow("empty file") << plain << QByteArray() << "1" << 1 << 0 << "";
}

void TestFindReplace::goTo()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, typed);
    QFETCH(int, row);
    QFETCH(int, offset);
    QFETCH(QString, refused);

    TfrmViewForm *view = open(name, content);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    QString prompt;
    QString shownRefusal;
    bool stayedOpen = false;
    // The callback runs while Ctrl+G below is still being handled. It stores what it sees in the
    // variables above, and they are compared once the dialog has gone.
    answerNextDialogAndClose<GoToDialog>([&](GoToDialog *dialog) {
        prompt = dialog->findChild<QLabel *>(QStringLiteral("prompt"))->text();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), dialog->findChild<QLineEdit *>(QStringLiteral("place")),
                                  windowStepTimeout);
        QVERIFY(typeKey(Qt::Key_A, Qt::ControlModifier));
        typeText(typed);
        QVERIFY(typeKey(Qt::Key_Return));
        // An accepted place closes the dialog, while a refused one leaves it open with the reason
        // in its label. In that case Escape has to close it, or the key press would not return.
        stayedOpen = dialog->isVisible();
        shownRefusal = dialog->findChild<QLabel *>(QStringLiteral("message"))->text();
        if (stayedOpen)
            QVERIFY(typeKey(Qt::Key_Escape));
    });
    pressKeys(QStringLiteral("Ctrl+G"));
    QCOMPARE(prompt, name == QLatin1String("bio.dat") ? QStringLiteral("Go to record") : QStringLiteral("Go to line"));
    QCOMPARE(shownRefusal, refused);
    QCOMPARE(stayedOpen, !refused.isEmpty());
    // Rows count from 1 in the table and from 0 in Scintilla. Row 0 stands for a refused place,
    // where the caret stays at the start of the text. For 2:2 in the records the row starts at 7
    // and the caret goes to 8.
    const long rowStart =
        row == 0 ? 0 : memo->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(row - 1));
    const long expected = rowStart + offset;
    QCOMPARE(long(memo->SendScintilla(Sci::SCI_GETCURRENTPOS)), expected);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), memo, windowStepTimeout);
}

// Undo and Redo are on exactly while there is something to undo or redo,
// each key running once, also when it comes straight after typing.
void TestFindReplace::undoRedoStates()
{
    TfrmViewForm *first = open(QStringLiteral("first.txt"), "abc");
    QVERIFY(first);
    QsciScintilla *memo = first->Memo1();
    const auto states = [this] { return std::pair(action("mnuUndo")->isEnabled(), action("mnuRedo")->isEnabled()); };
    QCOMPARE(states(), std::pair(false, false));
    memo->SendScintilla(Sci::SCI_DOCUMENTEND);
    typeText(QStringLiteral("d"));
    // Moving the caret between the two letters keeps them apart as two undo steps; typed in one go
    // they would be undone together.
    pressKeys(QStringLiteral("Home"));
    typeText(QStringLiteral("e"));
    pressKeys(QStringLiteral("Ctrl+Z"));
    QCOMPARE(editorText(first), "abcd"_ba);
    // The text is compared at once, but the actions may follow a little later, hence the retry.
    QTRY_COMPARE(states(), std::pair(true, true));
    pressKeys(QStringLiteral("Ctrl+Z"));
    QCOMPARE(editorText(first), "abc"_ba);
    QTRY_COMPARE(states(), std::pair(false, true));
    pressKeys(QStringLiteral("Ctrl+Y"));
    QCOMPARE(editorText(first), "abcd"_ba);
    // The second redo key, next to Ctrl+Y. It brings back the letter at the start, and then
    // nothing is left to redo.
    pressKeys(QStringLiteral("Ctrl+Shift+Z"));
    QCOMPARE(editorText(first), "eabcd"_ba);
    QTRY_COMPARE(states(), std::pair(true, false));

    // Another window has a history of its own.
    TfrmViewForm *second = open(QStringLiteral("second.txt"), "x");
    QVERIFY(second);
    QTRY_COMPARE(states(), std::pair(false, false));
    // The view is the widget inside the subwindow, so its parent is what the area can activate.
    // The actions then have to follow the first window's history again.
    area()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));
    QTRY_COMPARE(states(), std::pair(true, false));
    // The Edit menu shows them as they are.
    QMenu *edit = window->findChild<QMenu *>(QStringLiteral("mnuEdit"));
    // Sends the signal that a menu gives before it opens, without showing it, so whatever updates
    // the menu runs and has to agree with the states already set.
    emit edit->aboutToShow();
    QCOMPARE(states(), std::pair(true, false));
    Q_UNUSED(second);
}

// Provides a main() that creates the QApplication and runs the slots. The moc output is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
