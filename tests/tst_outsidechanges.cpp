// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "pathbytes.h"
#include "taskevents.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// How the window under test becomes active again once its file changed.
enum class Activation { OtherViewWindow, OtherProgram };

// What a test saw of the reload question and how it answered it.
struct Question
{
    SeenBox seen;
    QString defaultButton;
};

// Answers the next message box with a key, once it has the keyboard.
void answerWithKey(Question *question, Qt::Key key)
{
    answerNextMessageBox(&question->seen, [question, key](QMessageBox *box) {
        question->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        static_cast<void>(QTest::qWaitFor([box] { return box->isActiveWindow(); }, windowStepTimeout));
        QVERIFY(typeKey(key));
        if (!QTest::qWaitFor([box] { return !box->isVisible(); }, windowStepTimeout))
            box->reject();
    });
}

QByteArray numberedLines(int count, const QByteArray &prefix)
{
    QByteArray text;
    for (int line = 1; line <= count; ++line)
        text += prefix + QByteArray::number(line) + '\n';
    return text;
}

// Records of some length, ended by the closing 0 byte.
QByteArray recordFile(int records, char mark)
{
    QByteArray file;
    for (int i = 0; i < records; ++i)
        file += "record " + QByteArray::number(i) + " of the long file " + mark + '\0';
    return file + '\0';
}

} // namespace

// A file that another program changes while it is open is noticed as its
// window becomes active, and read again only if the user says so.
class TestOutsideChanges : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void changedFileAsks_data();
    void changedFileAsks();
    void askedOncePerChange();
    void reloadKeepsCaretAndScroll();
    void reloadedRecordFileShowsItsEscapes();
    void removedFile_data();
    void removedFile();
    void nameNotUtf8();
    void changeDuringLongLoad();
    void cancelledReloadKeepsText();
    void failedReloadKeepsText();
    void twoWindowsOnOneFile();

private:
    QString removedText() const;
    [[nodiscard]] bool activateOtherProgram();
    [[nodiscard]] bool activateAgain(Activation activation);
    [[nodiscard]] bool noQuestionComes();
    void openLongTasksWindow();

    std::unique_ptr<QWidget> otherProgram;
};

void TestOutsideChanges::initTestCase()
{
    useOwnHome();
}

void TestOutsideChanges::init()
{
    openMainWindow();
}

void TestOutsideChanges::cleanup()
{
    otherProgram.reset();
    closeMainWindow();
}

// Loads and saves here let events run at every piece, so that what the
// tests do comes while they run, however fast the machine.
void TestOutsideChanges::openLongTasksWindow()
{
    openMainWindow(OpeningOptions{LoadOptions{16384}, ProgressTiming{0, 0}});
}

QString TestOutsideChanges::removedText() const
{
    return window->statusBar()->findChild<QLabel *>(QStringLiteral("removedLabel"))->text();
}

// A window of another program takes the keyboard from the editor.
bool TestOutsideChanges::activateOtherProgram()
{
    otherProgram = std::make_unique<QWidget>();
    otherProgram->setWindowTitle(QStringLiteral("another program"));
    otherProgram->show();
    otherProgram->activateWindow();
    if (!QTest::qWaitForWindowActive(otherProgram.get(), windowStepTimeout))
        return FAIL_STEP("the other program's window did not become active");
    return true;
}

// The window in front becomes active again: after Ctrl+Tab went to the
// other view window and back, or once the user comes back from another
// program.
bool TestOutsideChanges::activateAgain(Activation activation)
{
    if (activation == Activation::OtherProgram) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get(), windowStepTimeout))
            return FAIL_STEP("the main window did not become active again");
        return true;
    }
    return typeKey(Qt::Key_Tab, Qt::ControlModifier);
}

// The question would come from the events that follow an activation.
bool TestOutsideChanges::noQuestionComes()
{
    const UnexpectedMessageBox question;
    QTest::qWait(300);
    if (question.shown())
        return FAIL_STEP("a question came that should not have");
    return true;
}

void TestOutsideChanges::changedFileAsks_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<Qt::Key>("answer");
    QTest::addColumn<Activation>("activation");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("unedited, Enter: Yes is the default") << false << Qt::Key_Return << Activation::OtherViewWindow << true;
    QTest::newRow("unedited, N") << false << Qt::Key_N << Activation::OtherViewWindow << false;
    QTest::newRow("unedited, back from another program, Y")
        << false << Qt::Key_Y << Activation::OtherProgram << true;
    QTest::newRow("edited, Enter: No is the default") << true << Qt::Key_Return << Activation::OtherViewWindow << false;
    QTest::newRow("edited, Y") << true << Qt::Key_Y << Activation::OtherViewWindow << true;
    QTest::newRow("edited, back from another program, Escape")
        << true << Qt::Key_Escape << Activation::OtherProgram << false;
}

// The question names the file; Yes shows the file as it is now, unedited,
// and No keeps the text, whose save then asks before it overwrites the
// other program's change.
void TestOutsideChanges::changedFileAsks()
{
    QFETCH(bool, edited);
    QFETCH(Qt::Key, answer);
    QFETCH(Activation, activation);
    QFETCH(bool, reloaded);
    const QString path = file(QStringLiteral("asks/notes.txt"), "first\n");
    const QString other = file(QStringLiteral("asks/other.txt"), "other");
    window->openFiles({other, path});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view && focusEditor(view));
    if (edited)
        typeAtEnd(view, QStringLiteral("mine"));
    if (activation == Activation::OtherProgram)
        QVERIFY(activateOtherProgram());
    else
        QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QVERIFY(noQuestionComes());

    writeContent(path, "changed by another program\n");
    Question question;
    answerWithKey(&question, answer);
    QVERIFY(activateAgain(activation));
    QTRY_VERIFY_WITH_TIMEOUT(question.seen.shown, windowStepTimeout);
    QCOMPARE(question.seen.title, u"Confirm"_s);
    QCOMPARE(question.seen.icon, QMessageBox::Question);
    QCOMPARE(question.seen.buttons, (QStringList{u"&Yes"_s, u"&No"_s}));
    QCOMPARE(question.seen.text, (edited ? u"'%1' has been changed by another program.\r\nReload it and lose your changes?"_s
                                         : u"'%1' has been changed by another program.\r\nDo you wish to reload it?"_s)
                                     .arg(path));
    QCOMPARE(question.defaultButton, edited ? u"&No"_s : u"&Yes"_s);
    QTRY_VERIFY(viewInFront(*window) == view && !view->isLoading());

    const QByteArray kept = edited ? "first\nmine"_ba : "first\n"_ba;
    QCOMPARE(editorText(view), reloaded ? "changed by another program\n"_ba : kept);
    QCOMPARE(view->isModified(), edited && !reloaded);
    QCOMPARE(window->statusBar()->findChild<QLabel *>(QStringLiteral("modifiedLabel"))->text(),
             edited && !reloaded ? u"Modified"_s : QString());
    QCOMPARE(removedText(), QString());
    QVERIFY(focusEditor(view));

    SeenBox overwrite;
    answerNextMessageBox(&overwrite, [](QMessageBox *box) { pressKey(box, Qt::Key_N); });
    QVERIFY(typeKey(Qt::Key_S, Qt::ControlModifier));
    QCOMPARE(overwrite.shown, !reloaded);
    if (!reloaded)
        QCOMPARE(overwrite.text,
                 u"'%1' has been changed on disk since it was opened.\r\nDo you wish to overwrite it?"_s.arg(path));
    QCOMPARE(contentOf(path), "changed by another program\n"_ba);
}

// Once answered, a change is not asked about again; the next one is.
void TestOutsideChanges::askedOncePerChange()
{
    const QString path = file(QStringLiteral("once/notes.txt"), "first");
    const QString other = file(QStringLiteral("once/other.txt"), "other");
    window->openFiles({other, path});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view && focusEditor(view));
    QVERIFY(activateOtherProgram());
    writeContent(path, "second");
    Question first;
    answerWithKey(&first, Qt::Key_N);
    QVERIFY(activateAgain(Activation::OtherProgram));
    QTRY_VERIFY_WITH_TIMEOUT(first.seen.shown, windowStepTimeout);
    QTRY_VERIFY(window->isActiveWindow());

    for (int round = 0; round < 2; ++round) {
        QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
        QVERIFY(noQuestionComes());
        QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
        QVERIFY(noQuestionComes());
    }
    QCOMPARE(editorText(view), "first"_ba);

    QVERIFY(activateOtherProgram());
    writeContent(path, "third, longer");
    Question second;
    answerWithKey(&second, Qt::Key_Y);
    QVERIFY(activateAgain(Activation::OtherProgram));
    QTRY_VERIFY_WITH_TIMEOUT(second.seen.shown, windowStepTimeout);
    QTRY_COMPARE(editorText(view), "third, longer"_ba);
}

// The caret stays on its line and column, and the view where it was
// scrolled to; in a shorter text, on the last line.
void TestOutsideChanges::reloadKeepsCaretAndScroll()
{
    const QString path = file(QStringLiteral("caret/lines.txt"), numberedLines(300, "line "));
    const QString other = file(QStringLiteral("caret/other.txt"), "other");
    window->openFiles({other, path});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view && focusEditor(view));
    QsciScintilla *memo = view->Memo1();
    memo->setCursorPosition(199, 4);
    memo->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 190);

    // Another program writes the file while the other window is active;
    // coming back, the question is answered Yes.
    const auto reloadedAs = [&](const QByteArray &content) {
        if (!typeKey(Qt::Key_Tab, Qt::ControlModifier))
            return false;
        writeContent(path, content);
        Question question;
        answerWithKey(&question, Qt::Key_Y);
        if (!typeKey(Qt::Key_Tab, Qt::ControlModifier))
            return false;
        return QTest::qWaitFor([&] { return question.seen.shown && editorText(view) == content; },
                               windowStepTimeout);
    };

    QVERIFY(reloadedAs(numberedLines(300, "row ")));
    QCOMPARE(view->place().row, 200);
    QCOMPARE(view->place().column, 5);
    QCOMPARE(memo->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 190);

    QVERIFY(reloadedAs(numberedLines(20, "short ")));
    QCOMPARE(view->place().row, 21);
}

// A record file read again shows its new escapes on their boxes, and the
// caret steps over them whole: Right from "A" goes to column 5, after "<9>".
void TestOutsideChanges::reloadedRecordFileShowsItsEscapes()
{
    const QString path = file(QStringLiteral("records/bio.dat"), "first\0\0"_ba);
    const QString other = file(QStringLiteral("records/other.txt"), "other");
    window->openFiles({other, path});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view && focusEditor(view));
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    writeContent(path, "A\tB\0C\xe9\0\0"_ba);
    Question question;
    answerWithKey(&question, Qt::Key_Y);
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QTRY_VERIFY_WITH_TIMEOUT(question.seen.shown, windowStepTimeout);
    QTRY_COMPARE(view->lines(), (QByteArrayList{"A<9>B", "C<233>"}));
    QsciScintilla *memo = view->Memo1();
    QTRY_VERIFY(memo->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, QsciScintillaBase::INDIC_CONTAINER, 2L));
    QVERIFY(!memo->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, QsciScintillaBase::INDIC_CONTAINER, 0L));
    QCOMPARE(window->statusBar()->findChild<QLabel *>(QStringLiteral("kindLabel"))->text(), u"Record file"_s);
    QVERIFY(focusEditor(view));
    QVERIFY(typeKey(Qt::Key_Home, Qt::ControlModifier));
    QVERIFY(typeKey(Qt::Key_Right));
    QVERIFY(typeKey(Qt::Key_Right));
    QCOMPARE(view->place().column, 5);
    QVERIFY(!view->isModified());
}

void TestOutsideChanges::removedFile_data()
{
    QTest::addColumn<bool>("renamed");
    QTest::newRow("removed") << false;
    QTest::newRow("renamed away") << true;
}

// A file that is gone is not asked about; the status bar says so until a
// save makes the file again.
void TestOutsideChanges::removedFile()
{
    QFETCH(bool, renamed);
    const QString path = file(QStringLiteral("removed/notes.txt"), "kept");
    const QString other = file(QStringLiteral("removed/other.txt"), "other");
    window->openFiles({other, path});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view && focusEditor(view));
    QCOMPARE(removedText(), QString());
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    if (renamed)
        QVERIFY(QFile::rename(path, path + u".old"_s));
    else
        QVERIFY(QFile::remove(path));

    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QVERIFY(noQuestionComes());
    QCOMPARE(viewInFront(*window), view);
    QCOMPARE(removedText(), u"Removed on disk"_s);
    QCOMPARE(editorText(view), "kept"_ba);
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(removedText(), QString());
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QTRY_COMPARE(removedText(), u"Removed on disk"_s);

    QVERIFY(focusEditor(view));
    const UnexpectedMessageBox noQuestion;
    QVERIFY(typeKey(Qt::Key_S, Qt::ControlModifier));
    QVERIFY(!noQuestion.shown());
    QCOMPARE(contentOf(path), "kept"_ba);
    QCOMPARE(removedText(), QString());
    QVERIFY(activateOtherProgram());
    QVERIFY(activateAgain(Activation::OtherProgram));
    QVERIFY(noQuestionComes());
    QCOMPARE(removedText(), QString());
}

// The file is looked at by its name's exact bytes.
void TestOutsideChanges::nameNotUtf8()
{
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
    writeExactly(bytes, "first");
    const QString other = file(QStringLiteral("other.txt"), "other");
    const QString path = pathFromBytes(bytes);
    window->openFiles({other, path});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view && focusEditor(view));
    QCOMPARE(editorText(view), "first"_ba);
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    writeExactly(bytes, "second");

    Question question;
    answerWithKey(&question, Qt::Key_Y);
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QTRY_VERIFY_WITH_TIMEOUT(question.seen.shown, windowStepTimeout);
    QCOMPARE(question.seen.text,
             u"'%1' has been changed by another program.\r\nDo you wish to reload it?"_s.arg(displayPath(path)));
    QVERIFY(question.seen.text.contains(u"caf\ufffd.txt"_s));
    QTRY_COMPARE(editorText(view), "second"_ba);
    QCOMPARE(view->FileName(), path);
}

// A file that another program writes while it loads is asked about as soon
// as the load is done; its window shows what the load read until then.
void TestOutsideChanges::changeDuringLongLoad()
{
    RUN_STEP(openLongTasksWindow());
    const QString path = file(QStringLiteral("during/bio.dat"), recordFile(20000, 'a'));
    whenProgressReaches(window.get(), 30, [&] { writeContent(path, recordFile(20000, 'b')); });
    Question question;
    answerWithKey(&question, Qt::Key_Y);
    window->openFiles({path});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(question.seen.shown, windowStepTimeout);
    QCOMPARE(question.seen.text,
             u"'%1' has been changed by another program.\r\nDo you wish to reload it?"_s.arg(path));
    QTRY_VERIFY(view->isLoaded() && !view->isLoading());
    QCOMPARE(view->lines().size(), 20000);
    QCOMPARE(view->lines().constFirst(), "record 0 of the long file b"_ba);
    QCOMPARE(view->lines().at(19999), "record 19999 of the long file b"_ba);
    QVERIFY(!view->isModified());
}

// A reload is a load: it shows its progress, and its Cancel (here Escape)
// leaves the text as it was, edits and all.
void TestOutsideChanges::cancelledReloadKeepsText()
{
    RUN_STEP(openLongTasksWindow());
    const QString path = file(QStringLiteral("cancel/bio.dat"), recordFile(20000, 'a'));
    const QString other = file(QStringLiteral("cancel/other.txt"), "other");
    window->openFiles({other, path});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view && focusEditor(view));
    typeAtEnd(view, QStringLiteral("mine"));
    const QByteArray edited = editorText(view);
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    writeContent(path, recordFile(20000, 'b'));

    bool progressShown = false;
    whenProgressReaches(window.get(), 30, [&] {
        progressShown = window->statusBar()->findChild<QPushButton *>(QStringLiteral("cancelLoad"))->isVisible();
        QTest::keyClick(view->Memo1(), Qt::Key_Escape);
    });
    Question question;
    answerWithKey(&question, Qt::Key_Y);
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QTRY_VERIFY_WITH_TIMEOUT(question.seen.shown, windowStepTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(progressShown, windowStepTimeout);
    QTRY_VERIFY(!view->isLoading());
    QVERIFY(view->isLoaded());
    QCOMPARE(editorText(view), edited);
    QVERIFY(view->isModified());
    QCOMPARE(window->statusBar()->findChild<QLabel *>(QStringLiteral("modifiedLabel"))->text(), u"Modified"_s);
    QVERIFY(focusEditor(view));
    QVERIFY(typeKey(Qt::Key_Z, Qt::ControlModifier));
    QCOMPARE(editorText(view), edited.chopped(4));
}

// A reload that fails says why and leaves the text as it was.
void TestOutsideChanges::failedReloadKeepsText()
{
    const QString path = file(QStringLiteral("failed/notes.txt"), "kept");
    const QString other = file(QStringLiteral("failed/other.txt"), "other");
    window->openFiles({other, path});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view && focusEditor(view));
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));

    Question question;
    SeenBox error;
    answerNextMessageBox(&question.seen, [&](QMessageBox *box) {
        pressKey(box, Qt::Key_Y);
        static_cast<void>(QTest::qWaitFor([box] { return !box->isVisible(); }, windowStepTimeout));
        answerNextMessageBox(&error, [](QMessageBox *errorBox) { pressKey(errorBox, Qt::Key_Return); });
    });
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QTRY_VERIFY_WITH_TIMEOUT(error.shown, windowStepTimeout);
    QCOMPARE(error.text, u"Cannot open file %1."_s.arg(path));
    QTRY_VERIFY(!view->isLoading());
    QVERIFY(view->isLoaded());
    QCOMPARE(editorText(view), "kept"_ba);
    QVERIFY(!view->isModified());
}

// Saving in one window of a file changes the file under the other, which
// asks as it becomes active; the window that saved does not.
void TestOutsideChanges::twoWindowsOnOneFile()
{
    const QString path = file(QStringLiteral("two/notes.txt"), "text");
    window->openFiles({path, path});
    const QList<QMdiSubWindow *> windows = area()->subWindowList();
    QCOMPARE(windows.size(), 2);
    TfrmViewForm *first = viewOf(windows[0]);
    TfrmViewForm *second = viewOf(windows[1]);
    QVERIFY(focusEditor(second));
    typeAtEnd(second, QStringLiteral(" saved in the second"));
    QVERIFY(typeKey(Qt::Key_S, Qt::ControlModifier));
    QCOMPARE(contentOf(path), "text saved in the second"_ba);

    Question question;
    answerWithKey(&question, Qt::Key_Y);
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QTRY_VERIFY_WITH_TIMEOUT(question.seen.shown, windowStepTimeout);
    QTRY_COMPARE(editorText(first), "text saved in the second"_ba);
    QCOMPARE(viewInFront(*window), first);
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QVERIFY(noQuestionComes());
    QCOMPARE(viewInFront(*window), second);
}

QTEST_MAIN(TestOutsideChanges)
#include "tst_outsidechanges.moc"
