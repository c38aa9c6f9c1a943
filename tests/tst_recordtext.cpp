// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortext.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "referencecodec.h"
#include "steps.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// What endings() does to an opened file before it saves it.
enum class Edit { None, TypedInFirstRecord, EmptyRecordAdded, AllDeleted };

// Sends the keys one after another. A list that mixes plain keys with combinations needs each
// plain key wrapped in a QKeyCombination.
void pressKeys(QWidget *widget, const QList<QKeyCombination> &keys)
{
    for (QKeyCombination key : keys)
        QTest::keyClick(widget, key.key(), key.keyboardModifiers());
}

// The caret as a byte position in the editor's text, not as a column or a record number: in
// "a<10>b" the b is at 5.
long caretOf(QsciScintilla *editor)
{
    return editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
}

QByteArray selectedText(TfrmViewForm *view)
{
    // Scintilla gives the smaller end as the start whichever way the selection was made, so the
    // length below is never negative.
    const long start = view->Memo1()->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = view->Memo1()->SendScintilla(Sci::SCI_GETSELECTIONEND);
    return editorText(view).mid(start, end - start);
}

// The middle of the character at position, in the editor's viewport.
QPoint pointOnCharacter(QsciScintilla *editor, long position)
{
    // Half way between the left edges of this character and the next, so the point falls on the
    // character and not on a border: edges at 10 and 18 give 14. Both must stand on the same line.
    const long x = editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, position);
    const long nextX = editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, position + 1);
    const long y = editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, position);
    const long height = editor->SendScintilla(Sci::SCI_TEXTHEIGHT, 0);
    return QPoint(int((x + nextX) / 2), int(y + height / 2));
}

// A double-click as the window system sends it: a click, then a press that
// comes as a double-click, and its release.
void doubleClickAt(QWidget *widget, const QPoint &point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

} // namespace

// Lets Edit be a column of test data, which is held in a QVariant. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Edit)

// Record files as the user edits them in the main window: how a file ends
// is kept, what is typed or pasted shows as the escapes it will be, and an
// escape is one unit for the caret.
class TestRecordText : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endings_data();
    void endings();
    void typedAndPasted_data();
    void typedAndPasted();
    void caretSteps_data();
    void caretSteps();
    void shiftSelectsWholeEscapes();
    void removingEscapes_data();
    void removingEscapes();
    void clickInsideAnEscape();
    void doubleClick_data();
    void doubleClick();

private:
    // Opens content as a file in the main window and gives its editor the keyboard. Returns null
    // if no view is in front, so callers check before they use it. The name matters: doubleClick()
    // expects escapes to count in bio.dat and not in notes.txt.
    TfrmViewForm *open(const QString &name, const QByteArray &content);
    void save(TfrmViewForm *view) { QTest::keyClick(view->Memo1(), Qt::Key_S, Qt::ControlModifier); }

};

void TestRecordText::initTestCase()
{
    useOwnHome();
}

// Runs before each data row too, so no row sees the windows or undo steps of another.
void TestRecordText::init()
{
    openMainWindow();
}

void TestRecordText::cleanup()
{
    closeMainWindow();
}

// Each file in a folder of its own, so that every one is named bio.dat.
TfrmViewForm *TestRecordText::open(const QString &name, const QByteArray &content)
{
    static int opened = 0;
    window->openFiles({file(QString::number(++opened) + QLatin1Char('/') + name, content)});
    TfrmViewForm *view = viewInFront(*window);
    if (view)
        view->Memo1()->setFocus();
    return view;
}

void TestRecordText::endings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QByteArray>("saved");

    // Makes four rows of one file: left alone, typed into, given an empty record and emptied. The
    // _ba literals keep the zeros inside them, where a QByteArray made from a plain char pointer
    // would end at the first.
    const auto rows = [](const char *name, const QByteArray &file, const QByteArray &typed,
                         const QByteArray &emptyAdded, const QByteArray &allDeleted) {
        const QByteArray row(name);
        QTest::newRow((row + ", untouched").constData()) << file << Edit::None << file;
        QTest::newRow((row + ", typed into").constData()) << file << Edit::TypedInFirstRecord << typed;
        QTest::newRow((row + ", empty record added").constData()) << file << Edit::EmptyRecordAdded << emptyAdded;
        QTest::newRow((row + ", all deleted").constData()) << file << Edit::AllDeleted << allDeleted;
    };
    // An empty last record cannot be told from the closing 0 but by the
    // closing 0: a file that ends with one gets it.
    rows("closing 0", "A\0B\0\0"_ba, "Ax\0B\0\0"_ba, "A\0B\0\0\0"_ba,
         QByteArray(1, '\0'));
    // The file has no closing 0 and gets none from typing. The added empty record brings two
    // zeros, its own and the closing one that marks it as a record.
    rows("no closing 0", "A\0B\0"_ba, "Ax\0B\0"_ba, "A\0B\0\0\0"_ba,
         QByteArray());
    // Typing leaves the last record without its 0. Adding a record after it gives B its 0, then
    // come the 0 of the empty record and the closing one.
    rows("last record without its 0", "A\0B"_ba, "Ax\0B"_ba, "A\0B\0\0\0"_ba,
         QByteArray());
    // Text typed into an empty file is saved as a record with its 0 and a closing 0, but emptied
    // again the file has no bytes at all.
    rows("empty", ""_ba, "x\0\0"_ba, QByteArray(2, '\0'), ""_ba);
    // Shows as little as the empty file does, yet deleting everything leaves its single 0, so the
    // two must be kept apart.
    rows("closing 0 alone", QByteArray(1, '\0'), "x\0\0"_ba, QByteArray(2, '\0'), QByteArray(1, '\0'));
    // The first record shows as "<60>10><10><255>": the < of the file is escaped, so that its
    // "<10>" is not read as byte 10.
    rows("escapes and no closing 0", "<10>\n\xff\0"_ba, "<10>\nx\xff\0"_ba,
         "<10>\n\xff\0\0\0"_ba, QByteArray());
}

// Saving writes the file's own ending back, untouched and edited.
void TestRecordText::endings()
{
    QFETCH(QByteArray, file);
    QFETCH(Edit, edit);
    QFETCH(QByteArray, saved);
    TfrmViewForm *view = open(QStringLiteral("bio.dat"), file);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    switch (edit) {
    case Edit::None:
        break;
    case Edit::TypedInFirstRecord:
        pressKeys(memo, {Qt::CTRL | Qt::Key_Home, QKeyCombination(Qt::Key_End)});
        // One step left from the end of this record passes the whole of <255>, so the x lands
        // between byte 10 and byte 255.
        if (file.startsWith("<10>"))
            pressKeys(memo, {QKeyCombination(Qt::Key_Left)});
        typeText(memo, QStringLiteral("x"));
        break;
    case Edit::EmptyRecordAdded:
        // Every record ends with a line break in the editor, so the end of the text is an empty
        // line, and Return there makes that line a record.
        pressKeys(memo, {Qt::CTRL | Qt::Key_End, QKeyCombination(Qt::Key_Return)});
        break;
    case Edit::AllDeleted:
        pressKeys(memo, {Qt::CTRL | Qt::Key_A, QKeyCombination(Qt::Key_Delete)});
        break;
    }
    save(view);
    // Compares the bytes on disk, not the editor's text, as the ending is not to be seen in the
    // editor.
    QCOMPARE(contentOf(view->FileName()), saved);
}

// A row without a message expects the status bar to be empty, so input that is accepted must not
// cause one.
void TestRecordText::typedAndPasted_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("message");

    const auto row = [](const char *name, bool pasted, const QString &input, const QByteArray &shown,
                        const QByteArray &saved, const QString &message = QString()) {
        QTest::newRow(name) << pasted << input << shown << saved << message;
    };
    // Typed or pasted at the end of the record "A".
    row("typed é", false, QStringLiteral("é"), "A<233>\r\n", "A\xe9\0\0"_ba);
    row("pasted é", true, QStringLiteral("é"), "A<233>\r\n", "A\xe9\0\0"_ba);
    // A pasted tab becomes the escape of its byte, 9, and is saved as that single byte.
    row("pasted tab", true, QStringLiteral("\tB"), "A<9>B\r\n", "A\tB\0\0"_ba);
    row("pasted control characters", true, QStringLiteral("\x01\x7f\u00ff"), "A<1><127><255>\r\n",
        "A\x01\x7f\xff\0\0"_ba);
    // Three characters typed one by one make a real escape, saved as the one byte 9.
    row("typed escape", false, QStringLiteral("<9>"), "A<9>\r\n", "A\t\0\0"_ba);
    // The leading zero makes this plain text: byte 9 is written <9>, so the four characters are
    // saved as they are.
    row("typed look-alike", false, QStringLiteral("<09>"), "A<09>\r\n", "A<09>\0\0"_ba);
    // Pasted line breaks, "\n" as well as "\r\n", end records and are saved as 0, not as byte 10.
    row("pasted line breaks", true, QStringLiteral("b\nc\r\nd"), "Ab\r\nc\r\nd\r\n", "Ab\0c\0d\0\0"_ba);
    // The bytes of Windows-1252's own characters.
    row("typed €", false, QStringLiteral("€"), "A<128>\r\n", "A\x80\0\0"_ba);
    row("typed quotes and dashes", false, QStringLiteral("‘’“”–—"), "A<145><146><147><148><150><151>\r\n",
        "A\x91\x92\x93\x94\x96\x97\0\0"_ba);
    row("pasted quotes and dashes", true, QStringLiteral("€‘’“”–—"),
        "A<128><145><146><147><148><150><151>\r\n", "A\x80\x91\x92\x93\x94\x96\x97\0\0"_ba);
    // Byte 128 already stands for the euro sign here, so U+0080 is refused; taking it would save a
    // different character.
    row("pasted U+0080, which Windows-1252 has no byte for", true, QStringLiteral("\u0080"), "A\r\n", "A\0\0"_ba,
        QStringLiteral("Not pasted: \u0080 has no 8-bit byte"));
    row("typed ✓", false, QStringLiteral("✓"), "A\r\n", "A\0\0"_ba,
        QStringLiteral("Not typed: ✓ has no 8-bit byte"));
    // One character without a byte refuses the whole paste: the é before it has a byte but does
    // not appear either.
    row("pasted ✓", true, QStringLiteral("é✓"), "A\r\n", "A\0\0"_ba,
        QStringLiteral("Not pasted: ✓ has no 8-bit byte"));
}

// What is typed or pasted shows at once as the escapes that reading the
// saved file shows, and saves as the bytes typed.
void TestRecordText::typedAndPasted()
{
    QFETCH(bool, pasted);
    QFETCH(QString, input);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, saved);
    QFETCH(QString, message);
    TfrmViewForm *view = open(QStringLiteral("bio.dat"), "A\0\0"_ba);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    pressKeys(memo, {Qt::CTRL | Qt::Key_Home, QKeyCombination(Qt::Key_End)});
    if (pasted) {
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    } else {
        typeText(memo, input);
    }
    QCOMPARE(editorText(view), shown);
    QCOMPARE(window->statusBar()->currentMessage(), message);
    save(view);
    QCOMPARE(contentOf(view->FileName()), saved);
    // Checks the expected bytes themselves: split into lines and joined by the reference codec,
    // they must come out the same.
    QCOMPARE(reference::fileOfLines(reference::linesOfFile(saved)), saved);
    // Reading the saved file anew must show what the typing showed, so the editor's text and the
    // file agree in both directions.
    view->LoadFile(view->FileName());
    QCOMPARE(editorText(view), shown);
}

void TestRecordText::caretSteps_data()
{
    QTest::addColumn<QByteArray>("file");
    // Byte positions in the shown text, from the start on. In the first row <10> fills 1 to 4, so
    // the caret goes from 1 to 5; <010> and <0> are passed one character at a time from 6 to 14;
    // <233> is passed in one step from 14 to 19.
    QTest::addColumn<QList<long>>("stops");

    // "a<10>b<010><0><233>": the escapes are units, the look-alikes text.
    QTest::newRow("escapes and look-alikes")
        << "a\nb<010><0>\xe9\0\0"_ba
        << QList<long>{0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 19};
    // "<60>10>": the escape of < is one too.
    QTest::newRow("escape of <") << "<10>\0\0"_ba << QList<long>{0, 4, 5, 6, 7};
    // "<1><1>": escapes side by side.
    QTest::newRow("escapes side by side") << "\x01\x01\0\0"_ba << QList<long>{0, 3, 6};
}

// Right goes from stop to stop, Left back through the same stops.
void TestRecordText::caretSteps()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<long>, stops);
    TfrmViewForm *view = open(QStringLiteral("bio.dat"), file);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    // The list begins with the caret as opening left it, so one key press fewer than there are
    // stops is sent.
    QList<long> right{caretOf(memo)};
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QTest::keyClick(memo, Qt::Key_Right);
        right.append(caretOf(memo));
    }
    QCOMPARE(right, stops);
    // Starts from the last stop; prepending puts the positions in rising order, ready to compare
    // with the same list.
    QList<long> left{caretOf(memo)};
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QTest::keyClick(memo, Qt::Key_Left);
        left.prepend(caretOf(memo));
    }
    QCOMPARE(left, stops);
}

void TestRecordText::shiftSelectsWholeEscapes()
{
    TfrmViewForm *view = open(QStringLiteral("bio.dat"), "a\n\tb\0\0"_ba);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    // The first step passes the a; the next two select 1 to 5 and 5 to 8, one escape each.
    pressKeys(memo, {QKeyCombination(Qt::Key_Right), Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right});
    QCOMPARE(selectedText(view), "<10><9>"_ba);
    QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(selectedText(view), "<10>"_ba);
    // End drops the selection before the paste, which would otherwise replace it. The copied
    // "<10>" comes back as an escape.
    pressKeys(memo, {Qt::CTRL | Qt::Key_C, QKeyCombination(Qt::Key_End), Qt::CTRL | Qt::Key_V});
    QCOMPARE(editorText(view), "a<10><9>b<10>\r\n"_ba);
}

void TestRecordText::removingEscapes_data()
{
    QTest::addColumn<QByteArray>("file");
    // Position in the shown text. In "a<10>b" the escape starts at 1, 3 lies between its two
    // digits, and 5 is just after it.
    QTest::addColumn<long>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("shown");

    // "a<10>b"
    const QByteArray escape = "a\nb\0\0"_ba;
    QTest::newRow("Backspace after an escape") << escape << 5L << int(Qt::Key_Backspace) << "ab\r\n"_ba;
    QTest::newRow("Delete before an escape") << escape << 1L << int(Qt::Key_Delete) << "ab\r\n"_ba;
    QTest::newRow("Backspace inside an escape") << escape << 3L << int(Qt::Key_Backspace) << "ab\r\n"_ba;
    QTest::newRow("Delete inside an escape") << escape << 3L << int(Qt::Key_Delete) << "ab\r\n"_ba;
    // At the near edge of an escape, Backspace takes the character before it and leaves the escape
    // alone.
    QTest::newRow("Backspace before an escape") << escape << 1L << int(Qt::Key_Backspace)
                                                << "<10>b\r\n"_ba;
    QTest::newRow("Delete after an escape") << escape << 5L << int(Qt::Key_Delete) << "a<10>\r\n"_ba;
    // "<255><60>10>"
    const QByteArray longest = "\xff<10>\0\0"_ba;
    QTest::newRow("Backspace after the longest") << longest << 5L << int(Qt::Key_Backspace)
                                                 << "<60>10>\r\n"_ba;
    // Removes the four characters <60>; the "10>" left behind has no < and is plain text.
    QTest::newRow("Delete of the escape of <") << longest << 5L << int(Qt::Key_Delete)
                                               << "<255>10>\r\n"_ba;
    // "<010> <0>"
    const QByteArray alike = "<010> <0>\0\0"_ba;
    // The caret is after the >, and only that character goes, as <010> is no escape.
    QTest::newRow("Backspace after <010>") << alike << 5L << int(Qt::Key_Backspace) << "<010 <0>\r\n"_ba;
    QTest::newRow("Delete before <010>") << alike << 0L << int(Qt::Key_Delete) << "010> <0>\r\n"_ba;
    QTest::newRow("Backspace after <0>") << alike << 9L << int(Qt::Key_Backspace) << "<010> <0\r\n"_ba;
}

// Backspace and Delete take a whole escape away, and Undo gives it back;
// what only looks like an escape loses one character.
void TestRecordText::removingEscapes()
{
    QFETCH(QByteArray, file);
    QFETCH(long, caret);
    QFETCH(int, key);
    QFETCH(QByteArray, shown);
    TfrmViewForm *view = open(QStringLiteral("bio.dat"), file);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    const QByteArray before = editorText(view);
    // Sets the caret directly, as the arrow keys would never stop at position 3, inside the
    // escape.
    memo->SendScintilla(Sci::SCI_GOTOPOS, caret);
    QTest::keyClick(memo, Qt::Key(key));
    QCOMPARE(editorText(view), shown);
    save(view);
    // The file must hold what the reference codec makes of the lines in the view, so removing
    // characters has left nothing half-escaped.
    QCOMPARE(contentOf(view->FileName()), reference::fileOfLines(view->lines()));
    // A single Undo has to bring back all that one key removed, also when that was several
    // characters, and after a save.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editorText(view), before);
}

// A click may put the caret inside an escape: the escape is still named,
// and the keys act on all of it.
void TestRecordText::clickInsideAnEscape()
{
    TfrmViewForm *view = open(QStringLiteral("bio.dat"), "a\nb\0\0"_ba);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    // The left edge of the character at 3, the 0 of <10>. A click on this border puts the caret
    // between the two digits.
    const long x = memo->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, 3);
    const long y =
        memo->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, 3) + memo->SendScintilla(Sci::SCI_TEXTHEIGHT, 0) / 2;
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(int(x), int(y)));
    QCOMPARE(caretOf(memo), 3L);
    QVERIFY(view->place().escape);
    QCOMPARE(view->place().escape->byte, 10);
    // From inside, Right goes to the end of the escape at 5, and Left, from the same place, to its
    // start at 1.
    QTest::keyClick(memo, Qt::Key_Right);
    QCOMPARE(caretOf(memo), 5L);
    memo->SendScintilla(Sci::SCI_GOTOPOS, 3);
    QTest::keyClick(memo, Qt::Key_Left);
    QCOMPARE(caretOf(memo), 1L);
}

void TestRecordText::doubleClick_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<long>("position");
    QTest::addColumn<QByteArray>("selected");

    // "x<10>y <010>"
    const QByteArray records = "x\ny <010>\0\0"_ba;
    // In "x<10>y <010>" the escape fills 1 to 4, so the three rows hit its last digit, its < and
    // its >.
    QTest::newRow("on the digits of an escape") << "bio.dat" << records << 3L << "<10>"_ba;
    QTest::newRow("on the < of an escape") << "bio.dat" << records << 1L << "<10>"_ba;
    QTest::newRow("on the > of an escape") << "bio.dat" << records << 4L << "<10>"_ba;
    // Position 9 is the 1 of <010>: only the digits are selected, as a word, without the brackets.
    QTest::newRow("on a look-alike") << "bio.dat" << records << 9L << "010"_ba;
    QTest::newRow("on a word") << "bio.dat" << "word\n\0\0"_ba << 1L << "word"_ba;
    // In a plain text file <10> is no escape, so the same three characters before the end give
    // just the number.
    QTest::newRow("plain text") << "notes.txt" << "x<10>y"_ba << 3L << "10"_ba;
    // "«café» – l'été" in Windows-1252, and in UTF-8.
    const QByteArray windows1252 = "\xab" "caf\xe9\xbb \x96 l'\xe9t\xe9"_ba;
    // The literal above is split after \xab because the letters c, a and f are hex digits and
    // would be read as part of the escape. Positions are bytes: the quote is 0, the word 1 to 4.
    QTest::newRow("8-bit word in quotes") << "notes.txt" << windows1252 << 2L << "caf\xe9"_ba;
    QTest::newRow("8-bit letter ending a word") << "notes.txt" << windows1252 << 4L << "caf\xe9"_ba;
    // The dash between spaces is selected by itself, without the spaces.
    QTest::newRow("8-bit dash") << "notes.txt" << windows1252 << 7L << "\x96"_ba;
    QTest::newRow("8-bit letters starting a word") << "notes.txt" << windows1252 << 11L << "\xe9t\xe9"_ba;
    // In UTF-8 the opening quote takes two bytes, so position 3 is the a; the selection must hold
    // both bytes of the é.
    QTest::newRow("UTF-8 word in quotes") << "notes.txt" << "\u00abcaf\u00e9\u00bb"_ba << 3L << "caf\u00e9"_ba;
}

// A double-click selects a whole escape; elsewhere it selects a word.
void TestRecordText::doubleClick()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(long, position);
    QFETCH(QByteArray, selected);
    TfrmViewForm *view = open(name, file);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    doubleClickAt(memo->viewport(), pointOnCharacter(memo, position));
    QCOMPARE(selectedText(view), selected);
}

QTEST_MAIN(TestRecordText)
#include "tst_recordtext.moc"
