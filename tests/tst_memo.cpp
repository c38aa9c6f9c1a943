// SPDX-License-Identifier: GPL-3.0-or-later
#include "biofile.h"
#include "bulkedit.h"
#include "editoraccess.h"
#include "editortext.h"
#include "documentloading.h"
#include "memo.h"
#include "referencecodec.h"
#include "steps.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewareacase.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QClipboard>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Lets the enumeration travel in a QVariant, which addColumn() and QFETCH need for the boundary
// column.
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

namespace {

using Sci = QsciScintillaBase;

// The style runs of an editor's text: how long each run of one style is.
QList<long> styleRuns(QsciScintilla *editor)
{
    QList<long> runs;
    const long length = editor->length();
    long runStart = 0;
    // A run ends where the style differs from that of the byte before, or at the end of the text;
    // testing for the end first avoids reading a style beyond it. Styles 0 0 0 1 give runs of 3
    // and 1. An empty text gives no runs, so callers that dereference max_element() need some
    // text.
    for (long position = 1; position <= length; ++position) {
        if (position == length || editor->SendScintilla(Sci::SCI_GETSTYLEAT, position) !=
                                      editor->SendScintilla(Sci::SCI_GETSTYLEAT, position - 1)) {
            runs.append(position - runStart);
            runStart = position;
        }
    }
    return runs;
}

// repaint() draws at once, and the events handled afterwards include what the painting has queued.
// Styles and escape marks follow the painting, so tests call this before they read either.
void paint(QsciScintilla *editor)
{
    editor->viewport()->repaint();
    QApplication::processEvents();
}

// Asks the editor what an input method asks.
QVariant inputMethodAnswer(QWidget *editor, Qt::InputMethodQuery query)
{
    // The editor writes its answer into the event, which is why the value is read back from the
    // same object after sending.
    QInputMethodQueryEvent event(query);
    QApplication::sendEvent(editor, &event);
    return event.value(query);
}

// The stretch of a line that the editor shows.
std::pair<long, long> shownStretch(QsciScintilla *editor, long line)
{
    // Takes a document line for a display line, which holds as long as lines are not wrapped. The
    // extra pixel in y puts the point inside the row instead of on its upper edge.
    const long row = line - editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long y = row * editor->SendScintilla(Sci::SCI_TEXTHEIGHT, line) + 1;
    return {editor->SendScintilla(Sci::SCI_POSITIONFROMPOINT, 0, y),
            editor->SendScintilla(Sci::SCI_POSITIONFROMPOINT, editor->viewport()->width(), y)};
}

// Whether exactly the escapes of a stretch of the text are drawn as
// escapes, those that the stretch cuts too.
bool escapesMarkedIn(QsciScintilla *editor, long start, long end)
{
    // "<255>" is the longest form an escape takes.
    constexpr long longestEscape = 5;
    // Reads up to five bytes more on both sides, clamped to the text, so that an escape cut by the
    // edge is still recognized. If "<255>" begins at 100 and the stretch at 102, reading starts at
    // 97, and bytes 102 to 104 are expected to be marked.
    const long from = std::max(0L, start - longestEscape);
    const QByteArray text = textRange(editor, from, std::min(long(editor->length()), end + longestEscape));
    QList<bool> escape(text.size(), false);
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (const std::optional<TextEscape> found = escapeAt(text, at))
            std::fill_n(escape.begin() + at, found->length, true);
    }
    // The comparison goes both ways: an unmarked byte of an escape fails, and so does a mark on
    // plain text. The flags begin at from, hence the subtraction.
    for (long position = start; position < end; ++position) {
        const bool marked = editor->SendScintilla(Sci::SCI_INDICATORVALUEAT, Sci::INDIC_CONTAINER, position);
        if (marked != escape[position - from])
            return false;
    }
    return true;
}

// Complements escapesMarkedIn(), which is also true for a stretch with neither escapes nor marks.
// The end is exclusive.
bool anyMarkIn(QsciScintilla *editor, long start, long end)
{
    for (long position = start; position < end; ++position) {
        if (editor->SendScintilla(Sci::SCI_INDICATORVALUEAT, Sci::INDIC_CONTAINER, position))
            return true;
    }
    return false;
}

// Moves the editor's gap to a position, as an edit there does.
void putGapAt(QsciScintilla *editor, long position)
{
    // Scintilla keeps the text in one buffer with a gap that moves to the place of an edit.
    // Inserting a byte and deleting it again moves the gap there and leaves the text as it was,
    // though the undo history has grown.
    editor->SendScintilla(Sci::SCI_INSERTTEXT, position, "x");
    editor->SendScintilla(Sci::SCI_DELETERANGE, position, 1);
}

} // namespace

// Tests the editor inside a view window through what it tells others and what it draws: the
// accessibility interface, input methods, change signals, loading and saving, escape marks, and
// the style pieces of enormous lines. A test opens its own views in the area that init() sets up,
// and drives the editor with Scintilla messages or with real key and input method events.
class TestMemo : public QObject, private ViewAreaCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void accessibleText_data();
    void accessibleText();
    void accessibleEditing();
    void accessibleUtf8Text();
    void everyChangeIsToldOnce_data();
    void everyChangeIsToldOnce();
    void inputMethodContextIsTheLine();
    void inputMethodContextInUtf8();
    void inputMethodCommits_data();
    void inputMethodCommits();
    void loadingAcrossPieces_data();
    void loadingAcrossPieces();
    void savingAcrossTheGap_data();
    void savingAcrossTheGap();
    void escapesAreDrawnApart();
    void escapeMarksFollowScrollingAndTyping();
    void plainTextHasNoEscapeMarks();
    void plainDocumentKeepsNoStyles();
    void enormousLinesAreLaidOutInPieces();
    void typingKeepsThePiecesAroundIt();
    void piecesOfUtf8TextEndOnCharacters();
    void enormousEscapedRecordIsMarkedInView();

private:
    // Writes the content to a file of that name and opens it. The name matters: "bio.dat" is read
    // as records, in which a byte 0 ends a line and some bytes are shown as escapes, while the
    // .txt names are read as plain text.
    TfrmViewForm *openView(const QString &name, const QByteArray &content, const LoadOptions &options = {});

};

void TestMemo::init()
{
    openArea();
}

void TestMemo::cleanup()
{
    closeArea();
}

TfrmViewForm *TestMemo::openView(const QString &name, const QByteArray &content, const LoadOptions &options)
{
    // The qualified name is needed, since this overload hides the one of the base class.
    return ViewAreaCase::openView(file(name, content), options);
}

void TestMemo::accessibleText_data()
{
    // Offsets count from 0 in the text below: "word" starts at 6, the line break is at 10 and 11,
    // and "second" starts at 12. The columns before and after hold the neighbouring unit of the
    // same kind.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // The text is "first word\r\nsecond<233>\r\n".
    QTest::newRow("character") << 1 << QAccessible::CharBoundary << "i" << 1 << "f" << "r";
    // Neighbouring words are found across spaces and line breaks: the word after "word" is
    // "second" on the next line.
    QTest::newRow("word") << 7 << QAccessible::WordBoundary << "word" << 6 << "first" << "second";
    QTest::newRow("line") << 14 << QAccessible::LineBoundary << "second<233>\r\n" << 12 << "first word\r\n" << "";
    QTest::newRow("whole text") << 3 << QAccessible::NoBoundary << "first word\r\nsecond<233>\r\n" << 0 << ""
                                << "";
}

// A screen reader reads the text as it is shown, a character to a byte.
void TestMemo::accessibleText()
{
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(QString, at);
    QFETCH(int, start);
    QFETCH(QString, before);
    QFETCH(QString, after);

    // The first two zeros end the records and are shown as CR LF; the last one closes the file and
    // is not shown. The byte 0xe9 is shown as "<233>", five characters that a screen reader reads
    // one by one.
    TfrmViewForm *view = openView(QStringLiteral("bio.dat"), "first word\0second\xe9\0\0"_ba);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view->Memo1());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    // 10 + 2 + 11 + 2 characters, 25 in all, the same as the editor's length in bytes.
    QCOMPARE(text->characterCount(), view->Memo1()->length());

    int startOffset = -1, endOffset = -1;
    QCOMPARE(text->textAtOffset(offset, boundary, &startOffset, &endOffset), at);
    QCOMPARE(startOffset, start);
    // The end is exclusive, so the two offsets differ by the length of the text returned.
    QCOMPARE(endOffset, start + int(at.size()));
    QCOMPARE(text->textBeforeOffset(offset, boundary, &startOffset, &endOffset), before);
    QCOMPARE(text->textAfterOffset(offset, boundary, &startOffset, &endOffset), after);
}

void TestMemo::accessibleEditing()
{
    TfrmViewForm *view = openView(QStringLiteral("edit.txt"), "caf\r\nbar");
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view->Memo1());
    QAccessibleTextInterface *text = accessible->textInterface();
    QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
    QVERIFY(text && editable);

    // In "caf\r\nbar" the line break takes two places, so 5 is just before the "b".
    text->setCursorPosition(5);
    QCOMPARE(view->Memo1()->SendScintilla(Sci::SCI_GETCURRENTPOS), 5);
    QCOMPARE(text->cursorPosition(), 5);
    QCOMPARE(text->selectionCount(), 0);
    view->selectAll();
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(text->selectionCount(), 1);
    QCOMPARE(std::pair(start, end), std::pair(0, view->Memo1()->length()));

    // The offsets of each edit refer to the text the edit before it left. With "é" inserted at 3,
    // "bar" moves from 5 to 6 and is replaced as 6 to 9; the deletion then takes the "c". An
    // offset counts "é" as one character, though it takes two bytes in the file.
    editable->insertText(3, QStringLiteral("é"));
    editable->replaceText(6, 9, QStringLiteral("BAR"));
    editable->deleteText(0, 1);
    QCOMPARE(editorText(view), "af\xc3\xa9\r\nBAR"_ba);
    QCOMPARE(text->text(0, 3), QStringLiteral("afé"));
}

void TestMemo::everyChangeIsToldOnce_data()
{
    // Steps listed in before prepare the text and are not recorded; the single one in step is what
    // the signals are counted for.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("step");
    // What textChanging() told: position, bytes removed, bytes inserted.
    QTest::addColumn<QList<QList<long>>>("told");
    // False after undoing the sole change, because the text is then back at the state in which it
    // was loaded.
    QTest::addColumn<bool>("modified");

    using Told = QList<QList<long>>;
    // "one two one\n" is 12 bytes long, so typing at the end is told at 12.
    QTest::newRow("typed") << QString() << u"type"_s << Told{{12, 0, 1}} << true;
    QTest::newRow("pasted") << QString() << u"paste"_s << Told{{12, 0, 2}} << true;
    QTest::newRow("cut") << QString() << u"cut"_s << Told{{0, 1, 0}} << true;
    QTest::newRow("typed, undone") << u"type"_s << u"undo"_s << Told{{12, 1, 0}} << false;
    QTest::newRow("typed, redone") << u"type undo"_s << u"redo"_s << Told{{12, 0, 1}} << true;
    // Made with the control's undo recording off, in stretches it tells
    // nothing of.
    QTest::newRow("bulk edit") << QString() << u"bulk"_s << Told{{0, 11, 7}} << true;
    // The bulk edit turns "one two one" into "1 two 1", told as a single stretch of 11 bytes
    // replaced by 7 that spans both replacements and the text between them. Undoing swaps the two
    // numbers.
    QTest::newRow("bulk edit, undone") << u"bulk"_s << u"undo"_s << Told{{0, 7, 11}} << false;
    QTest::newRow("bulk edit, redone") << u"bulk undo"_s << u"redo"_s << Told{{0, 11, 7}} << true;
}

// However the text changes, the editor tells of it once, before the change,
// and its modified state follows: the view window's "Modified" and its
// close question come from there.
void TestMemo::everyChangeIsToldOnce()
{
    QFETCH(QString, before);
    QFETCH(QString, step);
    QFETCH(QList<QList<long>>, told);
    QFETCH(bool, modified);

    TfrmViewForm *view = openView(u"told.txt"_s, "one two one\n");
    auto *memo = qobject_cast<MemoEditor *>(view->Memo1());
    QVERIFY(memo);
    const auto run = [&](const QString &what) {
        if (what == u"type"_s) {
            typeAtEnd(view, u"x"_s);
        } else if (what == u"paste"_s) {
            QGuiApplication::clipboard()->setText(u"PP"_s);
            // Pasting happens at the caret, so it goes to the end first, to make the position told
            // 12.
            memo->SendScintilla(Sci::SCI_DOCUMENTEND);
            view->paste();
        } else if (what == u"cut"_s) {
            memo->SendScintilla(Sci::SCI_SETSEL, 0, 1);
            view->cut();
        } else if (what == u"bulk"_s) {
            // Both ranges refer to the text before the edit: 8 to 11 is the second "one", although
            // the first replacement shortens the text in front of it by two bytes.
            ReplacementList replacements;
            replacements.add(0, 3, "1");
            replacements.add(8, 11, "1");
            memo->bulkEdits()->apply(std::move(replacements));
        } else if (what == u"undo"_s) {
            view->undo();
        } else if (what == u"redo"_s) {
            view->redo();
        }
    };
    // An empty string yields no steps, so rows without preparation start from the text as loaded.
    for (const QString &first : before.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        run(first);
    // Attached after the preparation, so that just the signals of the measured step are recorded.
    QSignalSpy changing(memo, &MemoEditor::textChanging);
    run(step);
    QList<QList<long>> seen;
    for (const QList<QVariant> &arguments : changing)
        seen.append({arguments[0].toLongLong(), arguments[1].toLongLong(), arguments[2].toLongLong()});
    // Comparing the whole list also catches a change told twice or in several stretches.
    QCOMPARE(seen, told);
    // The unsaved state, the window's modified flag and the editor's own must agree, or the title
    // and the close question would contradict each other.
    QCOMPARE(view->hasUnsavedChanges(), modified);
    QCOMPARE(view->isModified(), modified);
    QCOMPARE(memo->isModified(), modified);
}

// In UTF-8 a screen reader counts in UTF-16 code units, as QString does.
void TestMemo::accessibleUtf8Text()
{
    // "Café ✓😀" then "next".
    TfrmViewForm *view = openView(QStringLiteral("utf8.txt"), "Caf\xc3\xa9 \xe2\x9c\x93\xf0\x9f\x98\x80\nnext");
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view->Memo1());
    QAccessibleTextInterface *text = accessible->textInterface();
    QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
    QVERIFY(text && editable);
    // In UTF-16 units "✓" is at 5, the emoji at 6 and 7, the line break at 8 and "next" at 9 to
    // 12, 13 units in all. In bytes "é" takes 2, "✓" 3 and the emoji 4.
    const QString whole = QStringLiteral("Café ✓😀\nnext");
    QCOMPARE(text->characterCount(), int(whole.size()));
    // An end of -1 stands for the end of the text.
    QCOMPARE(text->text(0, -1), whole);
    QCOMPARE(text->text(3, 6), QStringLiteral("é ✓"));

    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(6, QAccessible::CharBoundary, &start, &end), QStringLiteral("😀"));
    // The emoji is one character made of two code units, a surrogate pair, so its range is two
    // long and must not be split.
    QCOMPARE(std::pair(start, end), std::pair(6, 8));
    QCOMPARE(text->textAfterOffset(6, QAccessible::CharBoundary, &start, &end), QStringLiteral("\n"));
    QCOMPARE(text->textAtOffset(10, QAccessible::LineBoundary, &start, &end), QStringLiteral("next"));
    QCOMPARE(std::pair(start, end), std::pair(9, 13));
    QCOMPARE(text->textBeforeOffset(10, QAccessible::LineBoundary, &start, &end), QStringLiteral("Café ✓😀\n"));

    text->setCursorPosition(9);
    // Unit 9, the "n" of "next", is byte 14: the characters before it take one byte more for "é",
    // two for "✓" and two for the emoji than they take units.
    QCOMPARE(view->Memo1()->SendScintilla(Sci::SCI_GETCURRENTPOS), 14);
    QCOMPARE(text->cursorPosition(), 9);
    text->setSelection(0, 5, 8);
    int selectionStart = -1, selectionEnd = -1;
    text->selection(0, &selectionStart, &selectionEnd);
    QCOMPARE(std::pair(selectionStart, selectionEnd), std::pair(5, 8));

    // Inserting "ü" at 4 moves "✓" from 5 to 6, so the deletion of 6 to 7 takes exactly the three
    // bytes of "✓".
    editable->insertText(4, QStringLiteral("ü"));
    editable->deleteText(6, 7);
    QCOMPARE(editorText(view), "Caf\xc3\xa9\xc3\xbc \xf0\x9f\x98\x80\nnext"_ba);
}

// An input method sees the caret's line, and no more than a stretch of an
// enormous one.
void TestMemo::inputMethodContextIsTheLine()
{
    const QByteArray longLine(5000, 'w');
    TfrmViewForm *view = openView(QStringLiteral("lines.txt"), "first\r\nsecond\r\n" + longLine);
    QsciScintilla *memo = view->Memo1();
    // The second line starts at byte 7, so 10 is three characters into "second". The answer leaves
    // out the line break.
    memo->SendScintilla(Sci::SCI_GOTOPOS, 10);
    QCOMPARE(inputMethodAnswer(memo, Qt::ImSurroundingText).toString(), QStringLiteral("second"));
    QCOMPARE(inputMethodAnswer(memo, Qt::ImCursorPosition).toInt(), 3);

    // The long line starts at 15, and the caret goes to the middle of its 5000 letters. Far from
    // both ends, the stretch reaches equally far to either side, which puts the cursor at half its
    // length.
    memo->SendScintilla(Sci::SCI_GOTOPOS, 15 + 2500);
    const QString around = inputMethodAnswer(memo, Qt::ImSurroundingText).toString();
    QVERIFY(around.size() <= 2000);
    QCOMPARE(around, QString(around.size(), QLatin1Char('w')));
    QCOMPARE(inputMethodAnswer(memo, Qt::ImCursorPosition).toInt(), around.size() / 2);
}

// Where a line's stretch would cut a character, it stops short of it.
void TestMemo::inputMethodContextInUtf8()
{
    TfrmViewForm *view = openView(QStringLiteral("context.txt"),
                                  "Caf\xc3\xa9 \xe2\x9c\x93 x\n" + "\xe2\x9c\x93"_ba.repeated(2000));
    QsciScintilla *memo = view->Memo1();
    memo->SendScintilla(Sci::SCI_GOTOPOS, 10);
    QCOMPARE(inputMethodAnswer(memo, Qt::ImSurroundingText).toString(), QStringLiteral("Café ✓ x"));
    // The caret at byte 10 stands before the "x". Seven characters precede it, although "é" and
    // "✓" make that ten bytes.
    QCOMPARE(inputMethodAnswer(memo, Qt::ImCursorPosition).toInt(), 7);

    memo->SendScintilla(Sci::SCI_GOTOPOS, 13 + 3000);
    const QString around = inputMethodAnswer(memo, Qt::ImSurroundingText).toString();
    // A "✓" takes three bytes, so a stretch of 2000 bytes holds 666 of them; the bound in
    // characters is therefore lower than for the one-byte text.
    QVERIFY(!around.isEmpty() && around.size() <= 700);
    // A character cut at either end would decode to something other than U+2713 and show up here.
    QCOMPARE(around, QString(around.size(), QChar(0x2713)));
    const int before = inputMethodAnswer(memo, Qt::ImCursorPosition).toInt();
    QVERIFY(before > 0 && before < around.size());
}

void TestMemo::inputMethodCommits_data()
{
    // The columns are the file's name and content, what is committed with the caret at position 1,
    // and the text expected in the editor.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("é into UTF-8") << "utf8.txt" << "a"_ba << "é" << "a\xc3\xa9"_ba;
    QTest::newRow("✓😀 into UTF-8") << "utf8.txt" << "a"_ba << "✓😀"
                                   << "a\xe2\x9c\x93\xf0\x9f\x98\x80"_ba;
    // The byte 0xff cannot occur in UTF-8, so the file opens as 8-bit text and "é" goes in as the
    // single byte 0xe9.
    QTest::newRow("é into 8-bit") << "latin1.txt" << "\xff"_ba << "é" << "\xff\xe9"_ba;
    // "✓" has no place in the 8-bit text, so the whole commit is refused, the "é" before it
    // included, and the text stays as it was.
    QTest::newRow("✓ into 8-bit") << "latin1.txt" << "\xff"_ba << "é✓" << "\xff"_ba;
    // In a record "é" becomes the byte 0xe9, which the editor shows as the escape "<233>". The
    // "\r\n" comes from the 0 that ends the record.
    QTest::newRow("é into a record") << "bio.dat" << "a\0\0"_ba << "é" << "a<233>\r\n"_ba;
}

// What an input method commits is typed as keys type it, and a refused
// commit leaves no trace of what it composed.
void TestMemo::inputMethodCommits()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, committed);
    QFETCH(QByteArray, text);
    TfrmViewForm *view = openView(name, file);
    QsciScintilla *memo = view->Memo1();
    memo->setFocus();
    memo->SendScintilla(Sci::SCI_GOTOPOS, 1);
    // Sent as input methods send it: first the text being composed, then the commit, which
    // replaces it. The first event may show something in the editor, and none of it must remain if
    // the second is refused.
    QInputMethodEvent composing(committed, {});
    QApplication::sendEvent(memo, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(memo, &commit);
    QCOMPARE(editorText(view), text);
}

void TestMemo::loadingAcrossPieces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("eolMode");
    // The literal "<10>" stands next to a real byte 10, so a piece can end inside either, and
    // saving must still tell the two apart.
    QTest::newRow("records") << "bio.dat" << "a<10>\x0a<\0\xff<1\0\0\0"_ba << false
                             << int(QsciScintilla::EolWindows);
    // The file lacks the 0 that closes it; saving without an edit must give back the same bytes
    // and not add one.
    QTest::newRow("records without the closing 0") << "bio.dat" << "a\xff\0b\0"_ba << false
                                                   << int(QsciScintilla::EolWindows);
    // Mixes the three kinds of line break, and pieces may part a CR from its LF. In this row and
    // the two text rows below, the mode expected is that of the first break in the file.
    QTest::newRow("plain text") << "plain.txt" << "a\r\nb\rc\n\r\r\n<10>\0"_ba << true
                                << int(QsciScintilla::EolWindows);
    QTest::newRow("UTF-8") << "utf8.txt" << "Caf\xc3\xa9\n\xe2\x9c\x93 \xf0\x9f\x98\x80\r\n"_ba << true
                           << int(QsciScintilla::EolUnix);
    // Starts with bytes that form a valid "✓" and shows only at 0xff that it is not UTF-8. Small
    // pieces end before that, so the kind must come from the whole file and not from its
    // beginning.
    QTest::newRow("8-bit") << "latin1.txt" << "\xe2\x9c\x93\r\xff\r\r\n"_ba << false
                           << int(QsciScintilla::EolMac);
}

// Whatever the size of the pieces a file is read in, the editor shows what
// the whole file gives, as the kind of the whole file says.
void TestMemo::loadingAcrossPieces()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(bool, utf8);
    QFETCH(int, eolMode);
    const TextFormat format = isRecordFile(name) ? TextFormat::Records : TextFormat::PlainText;
    // The expected text comes from the reference codec, which gets the file in one go, so it does
    // not depend on the pieces.
    const QByteArray expected = format == TextFormat::Records ? reference::textOfFile(file) : file;
    TextMeasurer measurer(format);
    measurer.add(file);
    const TextKind kind = measurer.finish().kind;
    // With a piece size of k the first cut comes after byte k, so the sizes from 1 to the file's
    // length put a cut at every place in the file at least once.
    for (qsizetype pieceSize = 1; pieceSize <= file.size(); ++pieceSize) {
        TfrmViewForm *view = openView(name, file, LoadOptions{pieceSize});
        QCOMPARE(editorText(view), expected);
        // Filling the editor piece by piece must not count as a change by the user.
        QVERIFY(!view->Memo1()->isModified());
        QVERIFY(view->kind() == kind);
        QCOMPARE(view->Memo1()->isUtf8(), utf8);
        QCOMPARE(int(view->Memo1()->eolMode()), eolMode);
        // Saved without an edit, the file must come out byte for byte as it went in, line breaks
        // of mixed kinds included.
        QVERIFY(view->SaveFile());
        QCOMPARE(contentOf(view->FileName()), file);
    }
}

void TestMemo::savingAcrossTheGap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    // The first "<" of the file is itself shown as "<60>", so the gap also passes through escapes
    // that stand for a "<", besides those for other bytes.
    QTest::newRow("records") << "bio.dat" << "a<10>\x0a<\0\xff<1\0\r\n\0\0"_ba;
    QTest::newRow("plain text") << "plain.txt" << "a\r\nb<10>\r\n\0c"_ba;
}

// Wherever the editor's gap lies, even inside an escape or a line break,
// saving writes what the editor shows.
void TestMemo::savingAcrossTheGap()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    TfrmViewForm *view = openView(name, file);
    const QByteArray shown = editorText(view);
    // Plain text is saved as it stands; a record file is encoded again from its lines, and the
    // reference codec says what that must give.
    const QByteArray expected =
        isRecordFile(name) ? reference::fileOfLines(view->lines()) : shown;
    // A text of n bytes has n + 1 places for the gap, its very end included. In the record row the
    // gap at 3 parts the "6" from the "0" of the first "<60>".
    for (long gap = 0; gap <= long(shown.size()); ++gap) {
        putGapAt(view->Memo1(), gap);
        // Makes sure that the gap really is where the round wants it; elsewhere the save would
        // prove nothing about this position.
        QCOMPARE(view->Memo1()->SendScintilla(Sci::SCI_GETGAPPOSITION), gap);
        QVERIFY(view->SaveFile());
        QVERIFY2(contentOf(view->FileName()) == expected, qPrintable(QStringLiteral("gap at %1").arg(gap)));
        QCOMPARE(editorText(view), shown);
    }
}

// Only what saving turns into a byte is drawn as an escape, "<60>" too; what
// only looks like one is drawn as text.
void TestMemo::escapesAreDrawnApart()
{
    TfrmViewForm *view = openView(QStringLiteral("bio.dat"),
                                  "A\x0a" "B\xff<10>\0<010> <0> <256> <65> <9\0\x01\x1f\x7f\0\0"_ba);
    paint(view->Memo1());
    // Escapes that touch are drawn as one stretch: byte 255 and the "<" after it appear as
    // "<255><60>". The second record stays unmarked, as forms like "<010>", "<256>" or "<65>" do
    // not stand for a byte, and its "<9" has no closing bracket.
    QCOMPARE(markedStretches(view->Memo1(), 0, 2),
             (QList<QByteArrayList>{{"<10>", "<255><60>"}, {}, {"<1><31><127>"}}));
}

// Scrolling marks the lines that come into view and leaves none behind on
// those that go; typing an escape marks it, and breaking one unmarks it.
void TestMemo::escapeMarksFollowScrollingAndTyping()
{
    QByteArray records;
    // A record holds a single byte 10, so a line shows exactly one mark, "<10>", until the test
    // types more.
    for (int i = 0; i < 2000; ++i)
        records += "record\x0a" + QByteArray::number(i) + '\0';
    TfrmViewForm *view = openView(QStringLiteral("bio.dat"), records + '\0');
    QsciScintilla *memo = view->Memo1();
    paint(memo);
    QCOMPARE(markedStretches(memo, 0, 0), (QList<QByteArrayList>{{"<10>"}}));

    memo->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 1000);
    paint(memo);
    QCOMPARE(markedStretches(memo, 1000, 1001), (QList<QByteArrayList>{{"<10>"}, {"<10>"}}));
    QCOMPARE(markedStretches(memo, 0, 0), (QList<QByteArrayList>{{}}));

    memo->SendScintilla(Sci::SCI_GOTOPOS, memo->SendScintilla(Sci::SCI_GETLINEENDPOSITION, 1000));
    memo->setFocus();
    // Real key events, so that the mark has to come from the editor's handling of typed text and
    // the paint after it.
    QTest::keyClicks(memo, QStringLiteral("<9>"));
    paint(memo);
    QCOMPARE(markedStretches(memo, 1000, 1000), (QList<QByteArrayList>{{"<10>", "<9>"}}));

    // In "record<10>1000" offset 8 lies between the "1" and the "0" of the escape, so typing "x"
    // there gives "<1x0>", which stands for nothing.
    memo->SendScintilla(Sci::SCI_GOTOPOS, memo->SendScintilla(Sci::SCI_POSITIONFROMLINE, 1000) + 8);
    QTest::keyClick(memo, Qt::Key_X);
    paint(memo);
    QCOMPARE(markedStretches(memo, 1000, 1000), (QList<QByteArrayList>{{"<9>"}}));
    QVERIFY(view->SaveFile());
    // Saving agrees with the drawing: the broken escape goes out as literal text, the typed "<9>"
    // as a byte 9.
    QVERIFY(contentOf(view->FileName()).contains("record<1x0>1000\x09\0"_ba));
}

// The same characters that make an escape in a record file are ordinary text here, since saving
// does not turn them into bytes.
void TestMemo::plainTextHasNoEscapeMarks()
{
    TfrmViewForm *view = openView(QStringLiteral("notes.txt"), "text <10> and <255>\n");
    paint(view->Memo1());
    QCOMPARE(markedStretches(view->Memo1(), 0, 0), (QList<QByteArrayList>{{}}));
}

// A document of short lines keeps no styles, yet counts as styled as far as
// it has been painted, so that its lines are not laid out at every paint.
void TestMemo::plainDocumentKeepsNoStyles()
{
    QByteArray lines;
    for (int i = 0; i < 1000; ++i)
        lines += "line " + QByteArray::number(i) + '\n';
    TfrmViewForm *view = openView(QStringLiteral("short.txt"), lines);
    QsciScintilla *memo = view->Memo1();
    // With this option Scintilla holds no style byte per character, which saves memory. It must be
    // set although the text has been loaded already.
    QVERIFY(memo->SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE);
    paint(memo);
    const long firstPainted = memo->SendScintilla(Sci::SCI_GETENDSTYLED);
    // Without styles to look at, the end of the styled part is the sole sign that painting has
    // recorded its progress. After the jump to the end it must reach the last byte.
    QVERIFY(firstPainted > 0);
    memo->SendScintilla(Sci::SCI_DOCUMENTEND);
    paint(memo);
    QCOMPARE(memo->SendScintilla(Sci::SCI_GETENDSTYLED), memo->length());
}

// A document that holds an enormous line keeps styles: two that look the
// same, changing often enough that no piece of a line is long, also after
// typing and after the font changes.
void TestMemo::enormousLinesAreLaidOutInPieces()
{
    QByteArray record;
    // Six of seven parts are the byte 0xff, shown as "<255>", and the rest "word ". Both are five
    // characters in the editor, so 5000 parts make a line of 25000.
    for (int i = 0; i < 5000; ++i)
        record += i % 7 ? "\xff"_ba : "word "_ba;
    TfrmViewForm *view = openView(QStringLiteral("bio.dat"), record + QByteArray(2, '\0'));
    QsciScintilla *memo = view->Memo1();
    QVERIFY(memo->length() > 20000);
    QVERIFY(!(memo->SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE));
    paint(memo);
    QCOMPARE(memo->SendScintilla(Sci::SCI_GETENDSTYLED), memo->length());
    QList<long> runs = styleRuns(memo);
    QVERIFY(runs.size() > 1000);
    // A run is a piece that is laid out as a unit, so this is the limit on the length of a piece.
    // The number of runs checked before it shows that the styles do alternate.
    QVERIFY(*std::max_element(runs.begin(), runs.end()) <= 64);
    // Escapes are marked where the line is in view, not all along it.
    QVERIFY(memo->SendScintilla(Sci::SCI_INDICATORVALUEAT, Sci::INDIC_CONTAINER, 5));
    // This position lies in the last "<255>" of the line, which is an escape too but far out of
    // view.
    QVERIFY(!memo->SendScintilla(Sci::SCI_INDICATORVALUEAT, Sci::INDIC_CONTAINER, memo->length() - 3));

    memo->SendScintilla(Sci::SCI_GOTOPOS, 100);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("typed in"));
    paint(memo);
    runs = styleRuns(memo);
    QVERIFY(*std::max_element(runs.begin(), runs.end()) <= 64);

    // Font and colours change on the view, from where they must reach both styles of the editor.
    // If just one followed, the pieces would become visible as alternating patches.
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(20);
    font.setBold(true);
    view->setFont(font);
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, Qt::darkGreen);
    view->setPalette(palette);
    for (unsigned int query : {Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::SCI_STYLEGETWEIGHT, Sci::SCI_STYLEGETFORE,
                               Sci::SCI_STYLEGETBACK, Sci::SCI_STYLEGETITALIC})
        QCOMPARE(memo->SendScintilla(query, 1), memo->SendScintilla(query, 0));
    // Scintilla writes the font name with a closing zero into the buffer, so the two strings can
    // be compared as they are.
    char first[64] = {}, second[64] = {};
    memo->SendScintilla(Sci::SCI_STYLEGETFONT, 0, static_cast<void *>(first));
    memo->SendScintilla(Sci::SCI_STYLEGETFONT, 1, static_cast<void *>(second));
    QCOMPARE(QByteArray(second), QByteArray(first));
    // Besides being equal, the names must be the new one; otherwise two styles that both missed
    // the change would pass.
    QCOMPARE(QByteArray(first), "DejaVu Serif"_ba);
}

// A key typed into an enormous line leaves every other piece's style as it
// was, so that the line is laid out once for the key; text typed into one
// piece is cut again once that piece grows long.
void TestMemo::typingKeepsThePiecesAroundIt()
{
    QByteArray line;
    for (int i = 0; i < 3000; ++i)
        line += "word" + QByteArray::number(i % 97) + ' ';
    TfrmViewForm *view = openView(QStringLiteral("typed.txt"), line);
    QsciScintilla *memo = view->Memo1();
    paint(memo);
    const auto stylesOf = [memo](long from, long to) {
        QByteArray styles;
        for (long position = from; position < to; ++position)
            styles += char(memo->SendScintilla(Sci::SCI_GETSTYLEAT, position));
        return styles;
    };
    // Far enough into the line of some 20000 bytes that many pieces lie on either side.
    const long typedAt = 5000;
    const QByteArray before = stylesOf(0, typedAt);
    const QByteArray after = stylesOf(typedAt, memo->length());
    memo->SendScintilla(Sci::SCI_GOTOPOS, typedAt);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_X);
    paint(memo);
    QCOMPARE(memo->SendScintilla(Sci::SCI_GETENDSTYLED), memo->length());
    QCOMPARE(stylesOf(0, typedAt), before);
    // The bytes behind the typed letter have moved by one, so their styles are read from one place
    // further on and must match those taken before.
    QCOMPARE(stylesOf(typedAt + 1, memo->length()), after);

    // A hundred letters exceed the 64 bytes allowed for a piece, so wherever they go in, the piece
    // has to be divided again.
    QTest::keyClicks(memo, QString(100, QLatin1Char('y')));
    paint(memo);
    const QList<long> runs = styleRuns(memo);
    QVERIFY(*std::max_element(runs.begin(), runs.end()) <= 64);
}

// Once the editor holds UTF-8, no piece of an enormous line ends inside a
// character.
void TestMemo::piecesOfUtf8TextEndOnCharacters()
{
    TfrmViewForm *view = openView(QStringLiteral("utf8.txt"), "ascii "_ba.repeated(4000));
    QsciScintilla *memo = view->Memo1();
    memo->SendScintilla(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
    QString text;
    // Characters of two, three and four bytes next to plain letters, so that a piece cut by
    // counting bytes alone would soon end inside one of them.
    const QString words[] = {QStringLiteral("caf\u00e9"), QStringLiteral("\u20ac\u20ac\u20ac"),
                             QStringLiteral("na\u00efve"), QStringLiteral("\U0001F600x"),
                             QStringLiteral("\u65e5\u672c\u8a9e"), QStringLiteral("<10>")};
    for (int i = 0; text.size() < 30000; ++i)
        text += words[i % std::size(words)] + words[(i * 7) % std::size(words)] + QLatin1Char(' ');
    QGuiApplication::clipboard()->setText(text);
    // Pasting over the selection replaces the whole line at once, so its pieces are made from the
    // new text and not carried over from the ASCII one.
    view->selectAll();
    view->paste();
    paint(memo);
    const QByteArray bytes = editorText(view);
    QCOMPARE(bytes, text.toUtf8());
    QCOMPARE(memo->SendScintilla(Sci::SCI_GETENDSTYLED), memo->length());
    long runStart = 0;
    int runs = 0;
    for (long position = 1; position < memo->length(); ++position) {
        if (memo->SendScintilla(Sci::SCI_GETSTYLEAT, position) == memo->SendScintilla(Sci::SCI_GETSTYLEAT, position - 1))
            continue;
        // In UTF-8 the second and later bytes of a character have the form 10xxxxxx. A style that
        // changes on such a byte splits the character: "€" is e2 82 ac, and a piece may begin at
        // e2 but not at 82 or ac.
        QVERIFY2((static_cast<unsigned char>(bytes[qsizetype(position)]) & 0xc0) != 0x80,
                 qPrintable(QStringLiteral("a piece ends inside a character at %1").arg(position)));
        QVERIFY(position - runStart < 30);
        runStart = position;
        ++runs;
    }
    // The checks in the loop run only where the style changes, so a line with few pieces would
    // pass them too easily.
    QVERIFY(runs > 5000);
}

// A record file that is one enormous record with escapes opens without
// marking or styling the whole record at once; the escapes in view are
// marked, also after going to its end, back, a page sideways and typing.
void TestMemo::enormousEscapedRecordIsMarkedInView()
{
    QByteArray record;
    record.reserve(10 * 1000 * 1000);
    // Some ten million bytes without a 0 among them, so the whole of it is one record and one
    // line.
    for (int i = 0; record.size() < 10 * 1000 * 1000; ++i) {
        record += "record " + QByteArray::number(i) + " holds words ";
        record += "varied text "_ba.repeated(i % 7) + "\xe9";
        // Fills up to a multiple of 100 with "w" and ends on a byte 10: at 37 bytes past a hundred
        // it adds 62 letters and the line feed. Inside a record that byte does not break the line
        // but is shown as "<10>", so escapes recur along its whole length.
        record.append(QByteArray(100 - record.size() % 100 - 1, 'w')).append('\n');
    }
    TfrmViewForm *view = openView(QStringLiteral("bio.dat"), record + QByteArray(2, '\0'));
    QsciScintilla *memo = view->Memo1();
    // The parent is the window around the view; maximized, it shows a longer stretch of the line.
    view->parentWidget()->showMaximized();
    paint(memo);
    memo->setFocus();

    const auto checkShown = [memo](const char *where) {
        const auto [start, end] = shownStretch(memo, 0);
        // A stretch that is empty or very short would satisfy the check of its escapes without
        // showing much; so would one without marks, which the last check rules out.
        QVERIFY2(end - start > 50, where);
        QVERIFY2(escapesMarkedIn(memo, start, end), where);
        QVERIFY2(anyMarkIn(memo, start, end), where);
    };
    checkShown("at the start");
    const long lineEnd = memo->SendScintilla(Sci::SCI_GETLINEENDPOSITION, 0);
    // The end of the record has escapes as well. Marks there would mean that the whole line had
    // been worked through for a single view.
    QVERIFY(!anyMarkIn(memo, lineEnd - 1000, lineEnd));

    QTest::keyClick(memo, Qt::Key_End);
    paint(memo);
    checkShown("at the end");
    // Moving away must also remove the marks at the place that was left, as they would otherwise
    // pile up along the line.
    QVERIFY(!anyMarkIn(memo, 0, 1000));

    QTest::keyClick(memo, Qt::Key_Home);
    paint(memo);
    checkShown("back at the start");
    // The editor widens its scroll range a moment after it has seen the line.
    QTRY_VERIFY_WITH_TIMEOUT(memo->horizontalScrollBar()->maximum() > 1000000, 20000);
    // Moves the view and leaves the caret at the start, so the marking has to follow the view and
    // not the caret.
    memo->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    memo->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    paint(memo);
    checkShown("two pages right");
    QVERIFY(!anyMarkIn(memo, 0, 100));

    // Read again after scrolling, to check that the click lands in the part now in view. A caret
    // outside it would show that the click had been taken for another place in the line.
    const auto [start, end] = shownStretch(memo, 0);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(memo->viewport()->width() / 2, 5));
    const long clicked = memo->SendScintilla(Sci::SCI_GETCURRENTPOS);
    QVERIFY(clicked > start && clicked < end);
    QTest::keyClicks(memo, QStringLiteral(" <9> "));
    paint(memo);
    checkShown("after typing");
    // The typed text starts with a space at clicked, so "<" is at clicked + 1 and the "9" at
    // clicked + 2, the middle of the new escape.
    QVERIFY(memo->SendScintilla(Sci::SCI_INDICATORVALUEAT, Sci::INDIC_CONTAINER, clicked + 2));
}

QTEST_MAIN(TestMemo)
#include "tst_memo.moc"
