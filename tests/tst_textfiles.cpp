// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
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
#include <QStatusBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// Opens plain text and record files in the main window, edits them with key events and the
// clipboard, and compares the editor's bytes, the status bar and the saved file with expected
// bytes. Qt Test fills each table through the slot ending in _data, then runs the test slot once
// per row, with init and cleanup around each run. The helper open puts the file on disk, opens it
// and focuses its editor; the tests then send keys to that editor, save with a key and read the
// file back from disk.
enum class Edit { None, TypedLine, PastedLines };

// The lines of the plain files the table is made of, in each encoding.
struct Encoding
{
    const char *name;
    // Stands as both the first and the third line of a file, or as the whole file when there are
    // no breaks.
    QByteArray first;
    QByteArray second;
    // Decides the kind expected in the status bar and the bytes expected for a typed or pasted é.
    // Pure ASCII is set to true, so it is expected to open as UTF-8.
    bool utf8;
};

struct LineBreaks
{
    const char *name;
    // The break after each of the three lines; empty ends the file there.
    QByteArray breaks[3];
    // What Enter inserts and the status bar names.
    QByteArray own;
    // Names the same break as own; for mixed breaks it is one of the kinds present, for none it is
    // LF.
    const char *shown;
};

// The characters that the table's edits type and paste, as the file holds
// them: é is 0xE9 in Windows-1252 too.
QByteArray bytesOf(const QString &text, bool utf8)
{
    // Latin-1 reaches only to U+00FF, so this must not be given characters such as €; rows that
    // need those spell out their bytes instead.
    return utf8 ? text.toUtf8() : text.toLatin1();
}

// Sends the keys one after another in list order, so that Ctrl+End has moved the caret before a
// following Ctrl+V pastes.
void pressKeys(QWidget *widget, const QList<QKeyCombination> &keys)
{
    for (QKeyCombination key : keys)
        QTest::keyClick(widget, key.key(), key.keyboardModifiers());
}

} // namespace

// Lets Edit be the type of a test data column. The macro specializes a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

// Plain text files of every kind of line break and encoding, opened, edited
// with real keys and the real clipboard, and saved, in the main window.
class TestTextFiles : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void plainFiles_data();
    void plainFiles();
    void typedCharacters_data();
    void typedCharacters();
    void refusedPasteLeavesTheText();
    void everyByteKept();
    void pastedWindows1252Characters();
    void windows1252CharactersShown_data();
    void windows1252CharactersShown();
    void clipboardBetweenEncodings_data();
    void clipboardBetweenEncodings();
    void newFiles_data();
    void newFiles();
    void columnCountsCharacters_data();
    void columnCountsCharacters();

private:
    // Gives the view in front after opening. A null content means that no file is written, so the
    // name is opened while absent.
    TfrmViewForm *open(const QString &name, const QByteArray &content);
    void activate(TfrmViewForm *view);
    void save(TfrmViewForm *view);
    QString kindShown() const;
    QString messageShown() const { return window->statusBar()->currentMessage(); }

};

void TestTextFiles::initTestCase()
{
    // Qt Test calls initTestCase once, ahead of the first init, so this is done before any main
    // window opens.
    useOwnHome();
}

void TestTextFiles::init()
{
    // Runs before each data row as well as each test, so an edit or message of one row does not
    // carry over into the next.
    openMainWindow();
}

void TestTextFiles::cleanup()
{
    // Qt Test calls cleanup after a failed row too, so each window opened by init gets its closing
    // call.
    closeMainWindow();
}

TfrmViewForm *TestTextFiles::open(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    // Rows reuse the same names. Without this, a file left by an earlier row would still be there
    // when a row wants it absent.
    QFile::remove(path);
    // Null and empty differ here: QByteArray() writes no file, while an empty array that is not
    // null would write a file of 0 bytes.
    if (!content.isNull())
        writeContent(path, content);
    window->openFiles({path});
    TfrmViewForm *view = viewInFront(*window);
    // The guard leaves a missing view to the caller's QVERIFY, which fails the row instead of
    // crashing here.
    if (view)
        view->Memo1()->setFocus();
    return view;
}

void TestTextFiles::activate(TfrmViewForm *view)
{
    // The view has to be the direct child of its QMdiSubWindow. Otherwise the cast gives null, and
    // a null argument leaves no sub-window active.
    area()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(view->parentWidget()));
    view->Memo1()->setFocus();
}

// Saved with File, Save's key.
void TestTextFiles::save(TfrmViewForm *view)
{
    // In each test the view saved is also the one in front, which is why clipboardBetweenEncodings
    // activates its target before it saves.
    QTest::keyClick(view->Memo1(), Qt::Key_S, Qt::ControlModifier);
}

QString TestTextFiles::kindShown() const
{
    // The label is looked up by its object name and used at once, so the main window must keep a
    // QLabel of that name in its status bar.
    return window->statusBar()->findChild<QLabel *>(QStringLiteral("kindLabel"))->text();
}

void TestTextFiles::plainFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Edit>("edit");
    // The whole file expected on disk after saving, not just the part added.
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("kind");

    // Two literals are cut in front of "ber" because b and e are hexadecimal digits, which the
    // escape before them would otherwise take in.
    const Encoding encodings[] = {
        {"UTF-8", "Caf\xc3\xa9 \xc3\xbc" "ber", "\xe2\x9c\x93 done", true},
        {"ASCII", "first line", "second line", true},
        {"Latin-1", "Caf\xe9 \xfc" "ber", "na\xefve", false},
        {"Windows-1252", "\x80 5 \x93quoted\x94 \x91single\x92", "\x96 dash \x97 \x8a\x9a \x9f\x85", false},
    };
    // In the mixed row CR LF is both the first break and the more frequent one, and it is what the
    // row expects for new lines. A file without a break is expected to use LF.
    const LineBreaks lineBreaks[] = {
        {"LF", {"\n", "\n", "\n"}, "\n", "LF"},
        {"CR LF", {"\r\n", "\r\n", "\r\n"}, "\r\n", "CR LF"},
        {"CR", {"\r", "\r", "\r"}, "\r", "CR"},
        {"mixed", {"\r\n", "\n", "\r\n"}, "\r\n", "CR LF"},
        {"none", {"", "", ""}, "\n", "LF"},
    };
    // Must stay the same text as plainFiles types, since the expected bytes are made from it.
    const QString typed = QStringLiteral("typed é");
    for (const Encoding &encoding : encodings) {
        // Four encodings, five sets of line breaks and three edits make 60 rows.
        for (const LineBreaks &breaks : lineBreaks) {
            QByteArray content = encoding.first + breaks.breaks[0];
            // With breaks, the file has three lines, each ended by its break, so the end of the
            // file is an empty row after the last one. Without breaks it is the first line alone.
            if (!breaks.breaks[0].isEmpty())
                content += encoding.second + breaks.breaks[1] + encoding.first + breaks.breaks[2];
            const QString kind = QStringLiteral("Plain text, %1, %2")
                                     .arg(encoding.utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252"),
                                          QLatin1String(breaks.shown));
            // Gives names such as "Latin-1, CR LF, typed line", which are unique, so one row can
            // be run by itself.
            const QByteArray row = QByteArray(encoding.name) + ", " + breaks.name;
            QTest::newRow((row + ", untouched").constData()) << content << Edit::None << content << kind;
            // Enter comes before the typed text. In the Latin-1 file with CR the addition is a CR,
            // "typed " and the byte 0xE9.
            QTest::newRow((row + ", typed line").constData())
                << content << Edit::TypedLine << content + breaks.own + bytesOf(typed, encoding.utf8) << kind;
            // Both breaks on the clipboard are expected as the file's own: in a CR file the
            // addition is "pasted é", CR, "next", CR, "last".
            QTest::newRow((row + ", pasted lines").constData())
                << content << Edit::PastedLines
                << content + bytesOf(QStringLiteral("pasted é"), encoding.utf8) + breaks.own + "next" + breaks.own +
                       "last"
                << kind;
        }
    }
}

// A file keeps its line breaks and its encoding: untouched it saves as it
// was; Enter and pasted text give its own line break, typed and pasted
// characters its own bytes.
void TestTextFiles::plainFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(Edit, edit);
    QFETCH(QByteArray, saved);
    QFETCH(QString, kind);
    TfrmViewForm *view = open(QStringLiteral("plain.txt"), content);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    // Waits for the label, as it may be set only once events have been handled after opening.
    QTRY_COMPARE(kindShown(), kind);
    QCOMPARE(editorText(view), content);

    if (edit == Edit::TypedLine) {
        // Ctrl+End first, since the expected bytes have the addition after the whole content.
        pressKeys(memo, {Qt::CTRL | Qt::Key_End, QKeyCombination(Qt::Key_Return)});
        typeText(memo, QStringLiteral("typed é"));
    } else if (edit == Edit::PastedLines) {
        // The clipboard holds one LF and one CR LF, so whatever the file's own break is, at least
        // one of the two has to be converted.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted é\nnext\r\nlast"));
        pressKeys(memo, {Qt::CTRL | Qt::Key_End, Qt::CTRL | Qt::Key_V});
    }
    // Opening alone must not mark the text as modified, even where its line breaks are mixed.
    QCOMPARE(memo->isModified(), edit != Edit::None);
    save(view);
    QCOMPARE(contentOf(view->FileName()), saved);
    // The edit and the save must leave the kind as it was on opening.
    QCOMPARE(kindShown(), kind);
}

void TestTextFiles::typedCharacters_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("typed");
    // The bytes expected at the end of the text; empty means that the typing is refused.
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<QString>("message");

    const QByteArray utf8 = "Caf\xc3\xa9\n"_ba;
    const QByteArray ascii = "plain\n"_ba;
    // The byte 0xE9 followed by a line feed is not valid UTF-8, so this file opens as 8-bit text.
    const QByteArray latin1 = "Caf\xe9\n"_ba;
    QTest::newRow("é into UTF-8") << utf8 << QStringLiteral("é") << "\xc3\xa9"_ba << QString();
    QTest::newRow("✓ into UTF-8") << utf8 << QStringLiteral("✓") << "\xe2\x9c\x93"_ba << QString();
    QTest::newRow("✓ into ASCII") << ascii << QStringLiteral("✓") << "\xe2\x9c\x93"_ba << QString();
    // The emoji is two UTF-16 units in the QString and four bytes in the file, so both units have
    // to arrive as one character.
    QTest::newRow("emoji into UTF-8") << utf8 << QStringLiteral("😀") << "\xf0\x9f\x98\x80"_ba << QString();
    QTest::newRow("é into 8-bit") << latin1 << QStringLiteral("é") << "\xe9"_ba << QString();
    QTest::newRow("✓ into 8-bit") << latin1 << QStringLiteral("✓") << QByteArray()
                                  << QStringLiteral("Not typed: ✓ has no 8-bit byte");
    QTest::newRow("emoji into 8-bit") << latin1 << QStringLiteral("😀") << QByteArray()
                                      << QStringLiteral("Not typed: 😀 has no 8-bit byte");
    // These characters lie above U+00FF in Unicode but have a byte from 0x80 to 0x9F in
    // Windows-1252, for example € is 0x80 and ™ is 0x99. They are accepted without a message.
    QTest::newRow("Windows-1252 characters into 8-bit")
        << latin1 << QStringLiteral("€‘’“”–— Šš Ÿ™…") << "\x80\x91\x92\x93\x94\x96\x97 \x8a\x9a \x9f\x99\x85"_ba << QString();
    // Ő is a Latin letter that Windows-1252 lacks; it must not turn into O, Ö or a question mark.
    QTest::newRow("Ő into 8-bit") << latin1 << QStringLiteral("Ő") << QByteArray()
                                  << QStringLiteral("Not typed: Ő has no 8-bit byte");
}

// A character that an 8-bit file has no byte for is refused, and the status
// bar says why; nothing is stored in its place.
void TestTextFiles::typedCharacters()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, typed);
    QFETCH(QByteArray, added);
    QFETCH(QString, message);
    TfrmViewForm *view = open(QStringLiteral("typed.txt"), content);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    typeText(memo, typed);
    QCOMPARE(editorText(view), content + added);
    // A refused character must not mark the text as modified.
    QCOMPARE(memo->isModified(), !added.isEmpty());
    QCOMPARE(messageShown(), message);
    save(view);
    QCOMPARE(contentOf(view->FileName()), content + added);
}

void TestTextFiles::refusedPasteLeavesTheText()
{
    const QByteArray content = "Caf\xe9 text"_ba;
    TfrmViewForm *view = open(QStringLiteral("refused.txt"), content);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    // Only the ✓ has no byte, yet the whole paste is refused; "tick" and "here" are not put in
    // without it.
    QGuiApplication::clipboard()->setText(QStringLiteral("tick ✓ here"));
    // With everything selected, a paste would replace the whole text, so this also shows that the
    // selection is not deleted before the refusal.
    pressKeys(memo, {Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_V});
    QCOMPARE(editorText(view), content);
    QVERIFY(!memo->isModified());
    // Positions count bytes, and the selection must still span all 9 of them.
    QCOMPARE(memo->SendScintilla(Sci::SCI_GETSELECTIONEND) - memo->SendScintilla(Sci::SCI_GETSELECTIONSTART),
             content.size());
    QCOMPARE(messageShown(), QStringLiteral("Not pasted: ✓ has no 8-bit byte"));
}

// Every byte from 0 to 255, in a file that is therefore not UTF-8, is a
// character of its own, and comes back as it was: saved untouched, and
// saved after an edit at its end.
void TestTextFiles::everyByteKept()
{
    QByteArray content;
    for (int byte = 0; byte < 256; ++byte)
        content.append(char(byte));
    TfrmViewForm *view = open(QStringLiteral("bytes.txt"), content);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    // Bytes 10 and 13 do not touch, so the file holds one LF and one lone CR; the kind is expected
    // to name the LF.
    QTRY_COMPARE(kindShown(), QStringLiteral("Plain text, Windows-1252, LF"));
    QCOMPARE(editorText(view), content);
    // 256 characters in 256 bytes: no two bytes are taken together as one character.
    QCOMPARE(memo->SendScintilla(Sci::SCI_COUNTCHARACTERS, 0UL, long(content.size())), long(content.size()));
    save(view);
    QCOMPARE(contentOf(view->FileName()), content);

    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    typeText(memo, QStringLiteral("€"));
    // Backspace has to remove the single byte 0x80 of the € and no more, so that only the 0x92
    // typed next is added to the 256 bytes.
    QTest::keyClick(memo, Qt::Key_Backspace);
    typeText(memo, QStringLiteral("’"));
    QVERIFY(memo->isModified());
    save(view);
    QCOMPARE(contentOf(view->FileName()), content + "\x92");
}

// Pasted characters of Windows-1252 become its bytes, an edit like any other.
void TestTextFiles::pastedWindows1252Characters()
{
    const QByteArray content = "Caf\xe9\n"_ba;
    TfrmViewForm *view = open(QStringLiteral("pasted.txt"), content);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    QGuiApplication::clipboard()->setText(QStringLiteral("€ ‘’ “” – — Œœ"));
    pressKeys(memo, {Qt::CTRL | Qt::Key_End, Qt::CTRL | Qt::Key_V});
    const QByteArray pasted = "\x80 \x91\x92 \x93\x94 \x96 \x97 \x8c\x9c"_ba;
    QCOMPARE(editorText(view), content + pasted);
    // An empty message shows that nothing was refused.
    QCOMPARE(messageShown(), QString());
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("modifiedLabel"))->text(), QStringLiteral("Modified"));
    save(view);
    QCOMPARE(contentOf(view->FileName()), content + pasted);
}

void TestTextFiles::windows1252CharactersShown_data()
{
    // The bytes are from the range 0x80 to 0x9F, where Latin-1 has control characters and
    // Windows-1252 has printable ones.
    QTest::addColumn<QByteArray>("byte");
    QTest::addColumn<QString>("character");
    QTest::newRow("euro") << "\x80"_ba << QStringLiteral("€");
    QTest::newRow("closing quote") << "\x92"_ba << QStringLiteral("’");
    QTest::newRow("opening double quote") << "\x93"_ba << QStringLiteral("“");
    QTest::newRow("em dash") << "\x97"_ba << QStringLiteral("—");
    QTest::newRow("S caron") << "\x8a"_ba << QStringLiteral("Š");
    QTest::newRow("trade mark") << "\x99"_ba << QStringLiteral("™");
}

// A byte of Windows-1252 shows on screen as its character does in UTF-8 text.
void TestTextFiles::windows1252CharactersShown()
{
    QFETCH(QByteArray, byte);
    QFETCH(QString, character);
    TfrmViewForm *eightBit = open(QStringLiteral("eight.txt"), byte);
    QVERIFY(eightBit);
    TfrmViewForm *utf8 = open(QStringLiteral("utf8.txt"), character.toUtf8());
    QVERIFY(utf8);
    // The second file is in front, so this waits until the window has settled on it before
    // anything is measured.
    QTRY_COMPARE(kindShown(), QStringLiteral("Plain text, UTF-8, LF"));
    // Measures the rectangle of the one character from position 0 to the end of the text. The end
    // differs: for € it is 1 in the 8-bit file and 3 in the UTF-8 file.
    const auto cellOf = [](QsciScintilla *memo) {
        const long end = memo->SendScintilla(Sci::SCI_GETLENGTH);
        const int left = int(memo->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, 0L));
        const int right = int(memo->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, end));
        return QRect(left, int(memo->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, 0L)), right - left,
                     int(memo->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL)));
    };
    const QRect eightBitCell = cellOf(eightBit->Memo1());
    const QRect utf8Cell = cellOf(utf8->Memo1());
    // Both characters must start at the same point, since the same rectangle is grabbed from both
    // viewports.
    QCOMPARE(eightBitCell.topLeft(), utf8Cell.topLeft());
    // Within the narrower cell, no caret drawn in either.
    const QRect compared = eightBitCell.intersected(utf8Cell);
    QVERIFY(!compared.isEmpty());
    // The UTF-8 editor was focused last by open; a caret drawn there would make the two images
    // differ.
    utf8->Memo1()->clearFocus();
    QVERIFY(!eightBit->Memo1()->hasFocus() && !utf8->Memo1()->hasFocus());
    const QImage shown = eightBit->Memo1()->viewport()->grab(compared).toImage();
    const QImage expected = utf8->Memo1()->viewport()->grab(compared).toImage();
    QCOMPARE(shown, expected);
    // Not the blank background, nor the box of a missing glyph: the
    // character's own pixels.
    QImage blank = expected;
    // Takes the corner pixel as the background and paints a whole image with it, so an image with
    // nothing drawn in it would be equal and fail.
    blank.fill(expected.pixel(0, 0));
    QVERIFY(expected != blank);
}

void TestTextFiles::clipboardBetweenEncodings_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("pasted");
    // The characters expected on the clipboard after copying, whatever encoding they came from.
    QTest::addColumn<QString>("clipboard");

    // The é of the target makes it UTF-8, so the copied 0xE9 has to arrive as the two bytes 0xC3
    // 0xA9.
    QTest::newRow("8-bit into UTF-8") << "Caf\xe9"_ba << "\xc3\xa9\n"_ba
                                      << "Caf\xc3\xa9"_ba << QStringLiteral("Café");
    QTest::newRow("UTF-8 into 8-bit") << "Caf\xc3\xa9"_ba << "\xe9\n"_ba
                                      << "Caf\xe9"_ba << QStringLiteral("Café");
    QTest::newRow("UTF-8 into UTF-8") << "\xe2\x9c\x93 ok"_ba << "x\n"_ba
                                      << "\xe2\x9c\x93 ok"_ba << QStringLiteral("✓ ok");
    QTest::newRow("8-bit into 8-bit") << "\xff\x80"_ba << "\xe9\n"_ba << "\xff\x80"_ba
                                      << QStringLiteral("\u00ff\u20ac");
    QTest::newRow("Windows-1252 into UTF-8")
        << "\x80 \x91\x92 \x93\x94 \x96\x97 \x8a\x9f"_ba << "\xc3\xa9\n"_ba
        << "\xe2\x82\xac \xe2\x80\x98\xe2\x80\x99 \xe2\x80\x9c\xe2\x80\x9d \xe2\x80\x93\xe2\x80\x94 \xc5\xa0\xc5\xb8"_ba
        << QStringLiteral("€ ‘’ “” –— ŠŸ");
    QTest::newRow("UTF-8 into Windows-1252")
        << "\xe2\x82\xac \xe2\x80\x98\xe2\x80\x99 \xe2\x80\x9c\xe2\x80\x9d \xe2\x80\x93\xe2\x80\x94 \xc5\xa0\xc5\xb8"_ba
        << "\xe9\n"_ba << "\x80 \x91\x92 \x93\x94 \x96\x97 \x8a\x9f"_ba << QStringLiteral("€ ‘’ “” –— ŠŸ");
    // These five bytes stand on the clipboard as the control characters of the same number, U+0081
    // for 0x81, and so find their way back to the same bytes.
    QTest::newRow("bytes Windows-1252 leaves undefined") << "\x81\x8d\x8f\x90\x9d"_ba << "\xe9\n"_ba
                                                         << "\x81\x8d\x8f\x90\x9d"_ba
                                                         << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
    // The copy works and the clipboard holds ✓, but the paste is refused, so the target is saved
    // as it was.
    QTest::newRow("no 8-bit byte") << "\xe2\x9c\x93"_ba << "\xe9\n"_ba << QByteArray()
                                   << QStringLiteral("✓");
}

// Copied text is characters: another window holds them as its own bytes, and
// other programs read them as they show.
void TestTextFiles::clipboardBetweenEncodings()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, pasted);
    QFETCH(QString, clipboard);
    TfrmViewForm *from = open(QStringLiteral("source.txt"), source);
    QVERIFY(from);
    TfrmViewForm *to = open(QStringLiteral("target.txt"), target);
    QVERIFY(to);
    // The target was opened last and is in front, so the source has to be activated before its
    // text is copied.
    activate(from);
    pressKeys(from->Memo1(), {Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_C});
    // Checked between copying and pasting, so that a failure tells which of the two went wrong.
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    activate(to);
    pressKeys(to->Memo1(), {Qt::CTRL | Qt::Key_End, Qt::CTRL | Qt::Key_V});
    save(to);
    QCOMPARE(contentOf(to->FileName()), target + pasted);
}

void TestTextFiles::newFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("plain text") << "new.txt" << "Plain text, UTF-8, LF" << "caf\xc3\xa9\nnext"_ba;
    // The _ba literal knows its length, so the 0 bytes inside it are kept. Enter gives the first
    // 0, the second ends "next", and the third is the closing one.
    QTest::newRow("record file") << "new/bio.dat" << "Record file" << "caf\xe9\0next\0\0"_ba;
}

// A file that is not there starts as UTF-8 with LF line breaks, or as a
// record file that ends with the closing 0 byte.
void TestTextFiles::newFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QByteArray, saved);
    // The record file lies in this folder, which has to exist before the file can be saved there.
    QDir(dir.path()).mkpath(QStringLiteral("new"));
    SeenBox error;
    // Set up before opening, because the message box comes up while open is still running.
    answerNextMessageBox(&error, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    TfrmViewForm *view = open(name, QByteArray());
    QVERIFY(view);
    QVERIFY(error.shown);
    QTRY_COMPARE(kindShown(), kind);
    typeText(view->Memo1(), QStringLiteral("café"));
    QTest::keyClick(view->Memo1(), Qt::Key_Return);
    typeText(view->Memo1(), QStringLiteral("next"));
    save(view);
    QCOMPARE(contentOf(view->FileName()), saved);
}

void TestTextFiles::columnCountsCharacters_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("column");
    // Nine characters in 15 bytes stand before the caret, which is then at column 10; the emoji
    // counts once.
    QTest::newRow("UTF-8") << "Caf\xc3\xa9 \xe2\x9c\x93\xf0\x9f\x98\x80 x\nnext"_ba << "Column 10";
    // The 0xE9 before a space makes the file 8-bit, so the three bytes of a UTF-8 ✓ count as three
    // characters: ten in all, column 11.
    QTest::newRow("8-bit, a byte to a character") << "Caf\xe9 \xe2\x9c\x93 x\nnext"_ba << "Column 11";
}

// The status bar's column counts the characters shown, however many bytes
// each takes.
void TestTextFiles::columnCountsCharacters()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, column);
    TfrmViewForm *view = open(QStringLiteral("columns.txt"), content);
    QVERIFY(view);
    // End without Ctrl stays on the first line; Ctrl+End would go on to the end of "next".
    QTest::keyClick(view->Memo1(), Qt::Key_End);
    QTRY_COMPARE(window->statusBar()->findChild<QLabel *>(QStringLiteral("columnLabel"))->text(), column);
}

// Makes a full QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
