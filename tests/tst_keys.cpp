// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
#include "keptfile.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Keys with Alt, typed where a user types them: in a view window's editor
// and in the close question.
class TestKeys : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void altKeysInEditor_data();
    void altKeysInEditor();
    void closeQuestionKeys_data();
    void closeQuestionKeys();
    void removedKeysChangeNothing_data();
    void removedKeysChangeNothing();
    void insertKeyTypesNoOvertype();
    void clipboardKeys_data();
    void clipboardKeys();
    void zoomKeys();
    void undoKeysRightAfterTyping();

private:
    TfrmViewForm *open(const QString &name, const QByteArray &content);

    QString statusText(const char *label) const;

};

// Finds the label by its object name and returns what the status bar shows for the window in
// front.
QString TestKeys::statusText(const char *label) const
{
    return window->statusBar()->findChild<QLabel *>(QLatin1String(label))->text();
}

void TestKeys::initTestCase()
{
    useOwnHome();
}

void TestKeys::init()
{
    openMainWindow();
}

void TestKeys::cleanup()
{
    closeMainWindow();
}

// The file opened last is expected in front. The result is nullptr when no view is there or its
// editor did not get the focus, so each test checks it before typing.
TfrmViewForm *TestKeys::open(const QString &name, const QByteArray &content)
{
    window->openFiles({file(name, content)});
    TfrmViewForm *view = viewInFront(*window);
    return view && focusEditor(view) ? view : nullptr;
}

void TestKeys::altKeysInEditor_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Holds the object name of the menu that must open; empty means that none may.
    QTest::addColumn<QString>("opensMenu");
    // Test data must be streamed in exactly the column's type, and a bare Qt::AltModifier is a
    // single enumerator, not the set of flags that the column holds.
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    QTest::newRow("Alt+F, the File menu") << Qt::Key_F << alt << "mnuFile";
    QTest::newRow("Alt+E, the Edit menu") << Qt::Key_E << alt << "mnuEdit";
    QTest::newRow("Alt+W: the Windows menu has no mnemonic") << Qt::Key_W << alt << "";
    // Qt's key codes for capital letters and digits equal their ASCII codes, so the cast gives the
    // row's name: Qt::Key_Q becomes "Alt+Q".
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_A, Qt::Key_Z, Qt::Key_1})
        QTest::addRow("Alt+%c", char(key)) << key << alt << "";
    QTest::newRow("Alt+Shift+Q") << Qt::Key_Q << (Qt::AltModifier | Qt::ShiftModifier) << "";
}

// An Alt key that no menu takes types nothing; the menus' own open them.
void TestKeys::altKeysInEditor()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, opensMenu);
    TfrmViewForm *view = open(QStringLiteral("alt.txt"), "text");
    QVERIFY(view);

    QVERIFY(typeKey(key, modifiers));
    if (!opensMenu.isEmpty()) {
        auto *menu = window->findChild<QMenu *>(opensMenu);
        QTRY_VERIFY(menu->isVisible());
        // Exactly this one menu may be open, so a key that opened a second popup fails too.
        QCOMPARE(visiblePopups(), QWidgetList{menu});
        // The menu has to be closed again, or it would still hold the keyboard when the test ends.
        QVERIFY(typeKey(Qt::Key_Escape));
        QTRY_VERIFY(!menu->isVisible());
    } else {
        QCOMPARE(visiblePopups(), QWidgetList());
    }
    // Checked on both paths: neither the letter typed with Alt nor the Escape that closed the menu
    // may have reached the text.
    QCOMPARE(editorText(view), "text"_ba);
    QVERIFY(!view->Memo1()->isModified());
}

void TestKeys::closeQuestionKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Alt+Y") << Qt::Key_Y << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    QTest::newRow("Alt+N") << Qt::Key_N << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("Y") << Qt::Key_Y << Qt::KeyboardModifiers() << true;
    QTest::newRow("N") << Qt::Key_N << Qt::KeyboardModifiers() << false;
}

// The answers' mnemonics, with Alt or without, answer the question once.
void TestKeys::closeQuestionKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, saved);
    TfrmViewForm *view = open(QStringLiteral("question.txt"), "text");
    QVERIFY(view);
    const QString path = view->FileName();
    // Made before the typing, so that the rows answering No can show that the file was left alone.
    const KeptFile kept(path);
    // Without a change there would be nothing to ask about when the window closes.
    typeAtEnd(view, QStringLiteral("!"));
    // Becomes null by itself once the view is destroyed, where a plain pointer would be left
    // dangling.
    const QPointer<TfrmViewForm> closing = view;

    SeenBox question;
    bool answeredByKey = false;
    // Must be in place before Ctrl+F4 is typed below, since the question comes up in answer to
    // that key.
    answerNextMessageBox(&question, [&](QMessageBox *box) {
        // A key typed before the box is the active window could go elsewhere. The result of the
        // wait is dropped, as a box that never became active shows in the checks that follow.
        static_cast<void>(QTest::qWaitFor([box] { return box->isActiveWindow(); }));
        QVERIFY(typeKey(key, modifiers));
        answeredByKey = QTest::qWaitFor([box] { return !box->isVisible(); });
        // A box that the key did not close is rejected here so that the test can go on;
        // answeredByKey stays false and fails it below.
        if (!answeredByKey)
            box->reject();
    });
    QVERIFY(typeKey(Qt::Key_F4, Qt::ControlModifier));
    QVERIFY(question.shown);
    QVERIFY(answeredByKey);
    QCOMPARE(question.title, QStringLiteral("Confirm"));
    // Waited for, because a closed window may be deleted only on a later turn of the event loop.
    QTRY_VERIFY(closing.isNull());
    // Yes writes the typed mark to the file, "text" and "!" making "text!"; No must leave the file
    // as it was before the typing.
    if (saved)
        QCOMPARE(contentOf(path), "text!"_ba);
    else
        QVERIFY(kept.isAsItWas());
}

void TestKeys::removedKeysChangeNothing_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Qt::KeyboardModifiers ctrlShift(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+L, which cut the line") << Qt::Key_L << ctrl;
    QTest::newRow("Ctrl+Shift+L, which deleted the line") << Qt::Key_L << ctrlShift;
    QTest::newRow("Ctrl+T, which swapped two lines") << Qt::Key_T << ctrl;
    QTest::newRow("Ctrl+Shift+T, which copied the line") << Qt::Key_T << ctrlShift;
    QTest::newRow("Ctrl+D, which duplicated the selection") << Qt::Key_D << ctrl;
    QTest::newRow("Ctrl+U, which made it lower case") << Qt::Key_U << ctrl;
    QTest::newRow("Ctrl+Shift+U, which made it upper case") << Qt::Key_U << ctrlShift;
    QTest::newRow("Ctrl+Shift+Backspace, which deleted to the line's start") << Qt::Key_Backspace << ctrlShift;
    QTest::newRow("Ctrl+Shift+Delete, which deleted to the line's end") << Qt::Key_Delete << ctrlShift;
}

// Keys that the editing control had beyond a plain edit control leave the
// text, its modified state and the clipboard as they were.
void TestKeys::removedKeysChangeNothing()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // The middle line has a neighbour on each side and letters of both cases, so that swapping,
    // copying or deleting lines and changing case would each alter the text.
    const QByteArray text = "First line\nSecond Line\nThird line\n";
    TfrmViewForm *view = open(QStringLiteral("removed.txt"), text);
    QVERIFY(view);
    // A known text, which a key that still cut or copied would replace.
    QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    // Lines and columns count from 0 and the end is left out: columns 2 to 8 of "Second Line" are
    // "cond L", which has small letters and a capital to show either change of case.
    view->Memo1()->setSelection(1, 2, 1, 8);

    QVERIFY(typeKey(key, modifiers));
    QCOMPARE(editorText(view), text);
    QVERIFY(!view->isModified());
    // The label is empty for an unmodified text, so the window's state and what the user is told
    // of it are both checked.
    QCOMPARE(statusText("modifiedLabel"), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("on the clipboard"));
    QCOMPARE(view->Memo1()->selectedText(), QStringLiteral("cond L"));
}

// Insert does not switch to typing over the text.
void TestKeys::insertKeyTypesNoOvertype()
{
    TfrmViewForm *view = open(QStringLiteral("insert.txt"), "text");
    QVERIFY(view);
    // The caret goes to the start, where there is text to type over: with overtyping on, "my "
    // would replace "tex" and leave "my t" instead of "my text".
    QVERIFY(typeKey(Qt::Key_Home, Qt::ControlModifier));
    QVERIFY(typeKey(Qt::Key_Insert));
    QVERIFY(typeKeys(QStringLiteral("my ")));
    QCOMPARE(editorText(view), "my text"_ba);
}

void TestKeys::clipboardKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("clipboard");
    // Each row starts from "one two three" with "two " selected and "pasted" on the clipboard, and
    // gives the text and clipboard expected afterwards. Pasting replaces the selection with its
    // trailing space, hence "one pastedthree".
    QTest::newRow("Shift+Delete cuts") << Qt::Key_Delete << Qt::KeyboardModifiers(Qt::ShiftModifier) << "one three"_ba
                                       << u"two "_s;
    QTest::newRow("Ctrl+Insert copies") << Qt::Key_Insert << Qt::KeyboardModifiers(Qt::ControlModifier)
                                        << "one two three"_ba << u"two "_s;
    QTest::newRow("Shift+Insert pastes") << Qt::Key_Insert << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                         << "one pastedthree"_ba << u"pasted"_s;
}

// The window system's other clipboard keys do what the menu's do.
void TestKeys::clipboardKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QByteArray, text);
    QFETCH(QString, clipboard);
    TfrmViewForm *view = open(QStringLiteral("clipboard.txt"), "one two three");
    QVERIFY(view);
    // Cut and copy must replace this text, while paste must insert it and leave it on the
    // clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    view->Memo1()->setSelection(0, 4, 0, 8);

    QVERIFY(typeKey(key, modifiers));
    QCOMPARE(editorText(view), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // Only the copying row leaves the text as it was, so only there must the label stay empty.
    QCOMPARE(statusText("modifiedLabel"), text == "one two three" ? QString() : u"Modified"_s);
}

// Each window zooms on its own: Ctrl with +, with = where + needs Shift, and
// with the keypad's +; Ctrl+- back, Ctrl+0 to the window's font size; Ctrl
// with the mouse wheel too. The status bar tells the zoom while it is not
// 100%.
void TestKeys::zoomKeys()
{
    // Opened first, so that the window to be zoomed is in front and this one is left to show that
    // it keeps its own zoom.
    TfrmViewForm *other = open(QStringLiteral("other.txt"), "other");
    TfrmViewForm *view = open(QStringLiteral("zoom.txt"), "zoom");
    QVERIFY(other && view);
    QsciScintilla *memo = view->Memo1();
    const double points = memo->font().pointSizeF();
    // One step changes the font by one point, and the percentage is taken from the window's own
    // size: at 10 points one step gives 110%, three give 130% and three back give 70%.
    const auto zoomText = [points](int steps) {
        return u"Zoom %1%"_s.arg(qRound(100 * (points + steps) / points));
    };
    // The height of a line in pixels before any zoom. Comparing with it later shows that the text
    // itself grows and returns, not just the label.
    const long lineHeight = memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0);
    QCOMPARE(statusText("zoomLabel"), QString());

    QVERIFY(typeKey(Qt::Key_Plus, Qt::ControlModifier));
    QCOMPARE(statusText("zoomLabel"), zoomText(1));
    QVERIFY(memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0) > lineHeight);
    // Together with the first Ctrl and +, these three keys make four steps, each by another way of
    // typing plus; Ctrl and - then takes one back.
    QVERIFY(typeKey(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier));
    QVERIFY(typeKey(Qt::Key_Equal, Qt::ControlModifier));
    QVERIFY(typeKey(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier));
    QCOMPARE(statusText("zoomLabel"), zoomText(4));
    QVERIFY(typeKey(Qt::Key_Minus, Qt::ControlModifier));
    QCOMPARE(statusText("zoomLabel"), zoomText(3));

    // With two windows open, Ctrl+Tab goes to the other one and a second Ctrl+Tab comes back. The
    // label has to follow the window in front: empty for the other, three steps again on return.
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QTRY_COMPARE(viewInFront(*window), other);
    QCOMPARE(statusText("zoomLabel"), QString());
    QVERIFY(typeKey(Qt::Key_Tab, Qt::ControlModifier));
    QTRY_COMPARE(viewInFront(*window), view);
    QCOMPARE(statusText("zoomLabel"), zoomText(3));

    QVERIFY(typeKey(Qt::Key_0, Qt::ControlModifier));
    QCOMPARE(statusText("zoomLabel"), QString());
    QCOMPARE(memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0), lineHeight);
    // Starting from the window's own size again, three steps back lead below 100%, so the label
    // must also tell a zoom that makes the text smaller.
    for (int step = 0; step < 3; ++step)
        QVERIFY(typeKey(Qt::Key_Minus, Qt::ControlModifier));
    QCOMPARE(statusText("zoomLabel"), zoomText(-3));

    const QPoint inside = memo->viewport()->rect().center();
    // An angle of 120 is one notch of a usual wheel, turned away from the user. It must zoom in by
    // a single step, from -3 to -2.
    QWheelEvent wheel(inside, memo->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo->viewport(), &wheel);
    QCOMPARE(statusText("zoomLabel"), zoomText(-2));
    // None of the keys typed for zooming may have got into the text or marked it as modified.
    QCOMPARE(editorText(view), "zoom"_ba);
    QVERIFY(!view->isModified());
}

// The editor tells of its changes as it paints, and of its saved state at
// once. Undo and Redo typed before it has painted take back and bring again
// what was typed all the same: here once the text was saved and its undo
// went back before the save, so that the typing leaves it as modified as it
// was.
void TestKeys::undoKeysRightAfterTyping()
{
    TfrmViewForm *view = open(QStringLiteral("undo.txt"), "text");
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    // Puts the caret behind "text", so that what is typed is appended.
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // These keys are sent straight to the editor one after another, with no turn of the event loop
    // in between in which it could paint.
    QTest::keyClicks(memo, QStringLiteral("!"));
    QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(contentOf(view->FileName()), "text!"_ba);
    // Goes back past the saved state: the file holds "text!" and the editor "text", so the text
    // now counts as modified.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editorText(view), "text"_ba);
    // Lets the editor paint and tell of the changes so far, so that the typing below is the only
    // change still untold when Undo comes.
    QCoreApplication::processEvents();

    // The text is modified before and after this key, so no change of the saved state announces
    // the typing; Undo has to work without such news.
    QTest::keyClicks(memo, QStringLiteral("?"));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editorText(view), "text"_ba);
    // Redo must bring back "?", the latest thing undone, and not the "!" undone earlier, since
    // typing after an undo drops what could be redone before.
    QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(editorText(view), "text?"_ba);
    // The editor holds "text?" while the file holds "text!".
    QCOMPARE(statusText("modifiedLabel"), u"Modified"_s);
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
