// SPDX-License-Identifier: GPL-3.0-or-later
#include "biofile.h"
#include "fileread.h"
#include "hangbound.h"
#include "referencecodec.h"
#include "rewritten.h"
#include "testfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace Qt::Literals::StringLiterals;

// Checks the conversion between record files, whose records end in 0 bytes, and the text lines an
// editor shows, where bytes outside 32 to 126 appear as escapes such as <10>. The helpers build
// inputs, expected results and cut positions; the data functions turn them into rows that the test
// functions fetch. Whole-file calls are compared with fixed results and a reference codec. The
// decoder, encoder and measurers get the same bytes in pieces, must be finished after the last
// piece, and must not let the cuts show. Tests on real files share one temporary folder.
Q_DECLARE_METATYPE(TextFormat)
Q_DECLARE_METATYPE(TextKind)

namespace {

// A record file of arbitrary records, with or without its closing 0 byte
// and its last record's 0 byte.
QByteArray randomRecordFile(QRandomGenerator &random)
{
    // The space after \xff ends that hex escape; directly followed by A, it would be read as one
    // longer escape.
    static const char interesting[] = "<>0123456789\x01\x09\x0a\x0d\x1f\x7f\x80\xff A";
    QByteArray file;
    const int records = random.bounded(8);
    for (int r = 0; r < records; ++r) {
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i) {
            const bool pick = random.bounded(2);
            // The - 1 leaves out the literal's own terminating 0, and bounded(1, 256) excludes its
            // upper end, giving 1 to 255. A 0 inside a record would end it early.
            char byte = pick ? interesting[random.bounded(int(sizeof interesting) - 1)]
                             : char(random.bounded(1, 256));
            file.append(byte ? byte : 'x');
        }
        // Every record but the last must have its 0, or it would run into the next one. Only the
        // last may go without.
        if (r + 1 < records || random.bounded(2))
            file.append('\0');
    }
    // Together with the choice above, a single record A comes out as "A", "A\0" or "A\0\0". With
    // no records the file is empty or a lone 0, so each way of ending a file can occur.
    if (random.bounded(2))
        file.append('\0');
    return file;
}

// What saving a record file's text with the given ending writes: the lines
// as records, then the ending, but the closing 0 byte wherever the last line
// is empty or the file was empty or already ended so.
QByteArray recordFileWithEnding(const QByteArrayList &lines, RecordEnding ending)
{
    // Without lines there is no record whose end could be cut off, so the result is either the
    // closing 0 alone or nothing.
    if (lines.isEmpty())
        return ending == RecordEnding::ClosingZero ? QByteArray(1, '\0') : QByteArray();
    QByteArray file = reference::fileOfLines(lines);
    // For lines A and B the full file is "A\0B\0\0"; chopping 1 byte leaves "A\0B\0" and chopping
    // 2 leaves "A\0B". An empty last line forbids both: "A\0\0\0" shortened to "A\0\0" would read
    // back as A alone. Lines saved with the ending Empty keep the closing 0 as well.
    if (!lines.last().isEmpty() && ending != RecordEnding::ClosingZero && ending != RecordEnding::Empty)
        file.chop(ending == RecordEnding::NoClosingZero ? 1 : 2);
    return file;
}

// The kind of a whole file, measured in one piece.
TextKind kindOfWhole(TextFormat format, const QByteArray &file)
{
    TextMeasurer measurer(format);
    measurer.add(file);
    return measurer.finish().kind;
}

// The longest line of a text, each of CR LF, CR and LF ending one.
qint64 longestLine(const QByteArray &text)
{
    qint64 longest = 0;
    qint64 length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // The condition counts as 1 when a LF follows the CR, so the pair is passed as one
            // break. The size check keeps a CR at the very end from reading past the text.
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            length = 0;
        } else {
            // The maximum is updated at each byte, not at each break, so a last line without a
            // break counts too. Lengths are in bytes, not characters.
            longest = std::max(longest, ++length);
        }
    }
    return longest;
}

// The pieces of bytes cut at the given positions.
QList<QByteArrayView> cut(const QByteArray &bytes, const QList<qsizetype> &cuts)
{
    // The pieces are views into bytes, which must outlive them. The cuts must ascend and lie
    // within the size; n cuts give n + 1 pieces.
    QList<QByteArrayView> pieces;
    qsizetype start = 0;
    for (qsizetype at : cuts) {
        pieces.append(QByteArrayView(bytes).sliced(start, at - start));
        start = at;
    }
    // What follows the last cut. It is empty when that cut lies at the end, and is the whole input
    // when there are no cuts.
    pieces.append(QByteArrayView(bytes).sliced(start));
    return pieces;
}

// Every way of cutting bytes in two, and in pieces of one byte.
QList<QList<qsizetype>> cutsOf(qsizetype size)
{
    // For size 3 this gives the lists {0}, {1}, {2}, {3} and {1, 2}. Cutting at 0 or at the size
    // yields an empty piece, so empty input at the start and at the end is tried as well.
    QList<QList<qsizetype>> all;
    for (qsizetype at = 0; at <= size; ++at)
        all.append(QList<qsizetype>{at});
    QList<qsizetype> everyByte;
    // Runs from 1 to size - 1, as n bytes need n - 1 cuts. For sizes 0 and 1 the list stays empty
    // and the input is passed whole.
    for (qsizetype at = 1; at < size; ++at)
        everyByte.append(at);
    all.append(everyByte);
    return all;
}

// Names the cuts in failure messages, since one data row runs through many of them.
QString describe(const QList<qsizetype> &cuts)
{
    QStringList positions;
    for (qsizetype at : cuts)
        positions.append(QString::number(at));
    return QStringLiteral("cut at ") + positions.join(QLatin1Char(','));
}

// Lines of the editor's text, each line break ending one, a last empty row
// not counted: as the editor counts them.
QByteArrayList linesOfText(const QByteArray &text)
{
    // Starting with one empty line gives the bytes before the first break a place to go.
    QByteArrayList lines{QByteArray()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            lines.append(QByteArray());
        } else {
            lines.last() += text[i];
        }
    }
    // Drops just one empty row: "a\r\n" gives {a}, "a\r\n\r\n" gives {a, ""}, and "\r\n" gives one
    // empty line. An empty text loses the initial line and gives none.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The parts with long runs of plain bytes before, between and after them,
// so that wherever pieces are cut, a part lies at every place of a word and
// of a vector from a piece's start.
QByteArray withLongRuns(const QByteArrayList &parts)
{
    // 37 is longer than a 32-byte vector and no multiple of 8, so successive parts fall at
    // differing offsets within a word.
    const QByteArray run(37, 'a');
    return run + parts.join(run) + run;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls each _data slot before its test,
// which then runs once for each row. A new test therefore needs only a slot here, with a _data
// slot if it takes rows.
class TestBioFile : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void linesAreValues();
    void writing_data();
    void writing();
    void roundTripOfGeneratedFiles();
    void roundTripOfTypedLines();
    void roundTripOfSystemFiles_data();
    void roundTripOfSystemFiles();
    void readsAndWritesThroughFiles();
    void replacesALongerFile();
    void errors_data();
    void errors();
    void decodingAcrossPieces_data();
    void decodingAcrossPieces();
    void textKinds_data();
    void textKinds();
    void utf8AsQtReadsIt();
    void encodingAcrossPieces_data();
    void encodingAcrossPieces();
    void recordFilesKeepTheirEnding();
    void recordTextOfInput_data();
    void recordTextOfInput();
    void escapeHolding_data();
    void escapeHolding();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void fileThatGrowsWhileReadFails();

private:
    // Shared by all tests that touch files, and removed with its contents when the object is
    // destroyed. Each test uses file names of its own, so that what one leaves behind does not
    // disturb another.
    QTemporaryDir dir;
};

void TestBioFile::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("lines");

    // An empty file and a lone closing 0 both give no lines. The lines alone cannot tell how a
    // file ended; that is what RecordEnding records.
    QTest::newRow("empty file") << QByteArray() << QByteArrayList();
    QTest::newRow("closing 0 alone") << "\0"_ba << QByteArrayList();
    QTest::newRow("two records and closing 0") << "A\0B\0\0"_ba << QByteArrayList{"A", "B"};
    // The first 0 ends A, the second ends an empty record and the third closes the file.
    QTest::newRow("empty last record") << "A\0\0\0"_ba << QByteArrayList{"A", ""};
    QTest::newRow("one empty record") << "\0\0"_ba << QByteArrayList{""};
    // The last 0 belongs to B here. With no further 0 after it the file has no closing 0, yet the
    // lines are the same as with one.
    QTest::newRow("no closing 0") << "A\0B\0"_ba << QByteArrayList{"A", "B"};
    QTest::newRow("last record unterminated") << "A\0BC"_ba << QByteArrayList{"A", "BC"};
    QTest::newRow("single unterminated record") << "A"_ba << QByteArrayList{"A"};
    // The literal is split because A is a hex digit and would otherwise be taken into the escape
    // \x09. The _ba suffix keeps the 0 bytes written in the literal but not its terminator.
    QTest::newRow("bytes outside 32..126")
        << "\x09" "A\xff ~\x7f\0"_ba << QByteArrayList{"<9>A<255> ~<127>"};
    QTest::newRow("byte 10") << "\x0a\0"_ba << QByteArrayList{"<10>"};
    // These are the four characters, not byte 10. Shown unchanged they would be saved as byte 10,
    // so the < itself is escaped as <60>.
    QTest::newRow("text of an escape") << "<10>\0"_ba << QByteArrayList{"<60>10>"};
    QTest::newRow("text of escape 60") << "<60>\0"_ba << QByteArrayList{"<60>60>"};
    QTest::newRow("every digit count")
        << "\x01\x1f\x80\0"_ba << QByteArrayList{"<1><31><128>"};
    // None of these is an escape, so each < stays plain: 65 is a printable byte, 010 has a leading
    // zero, 0 ends records, 256 and 1000 exceed a byte, and the last lacks its >.
    QTest::newRow("< before no escape")
        << "<65> <010> <0> <256> <1000> <10\0"_ba
        << QByteArrayList{"<65> <010> <0> <256> <1000> <10"};
    QTest::newRow("< before a shown byte") << "<\x0a\0"_ba << QByteArrayList{"<<10>"};
    QTest::newRow("< ends the record") << "a<\0"_ba << QByteArrayList{"a<"};
    // The > lies in the next record, so "<10" never becomes an escape's text and its < needs no
    // <60>.
    QTest::newRow("escape ends at the record's end")
        << "<10\0>\0\0"_ba << QByteArrayList{"<10", ">"};
}

void TestBioFile::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, lines);
    QCOMPARE(bioLinesFromBytes(file), lines);
}

// The lines of a file share the memory they are read into, and are values
// all the same: each changes alone and outlives the others.
void TestBioFile::linesAreValues()
{
    QByteArrayList lines = bioLinesFromBytes("one\0two\0\0<\x0a\0\0"_ba);
    QCOMPARE(lines, (QByteArrayList{"one", "two", "", "<<10>"}));
    // QByteArray promises a 0 after its data. Lines that share one block of memory must keep that
    // promise too, the empty one included.
    for (const QByteArray &line : lines)
        QCOMPARE(line.constData()[line.size()], '\0');
    // Held across the changes and the clear below, to show that a copy stays valid once the list
    // is gone.
    QByteArray kept = lines[1];
    // Writing through one line must not reach its neighbours: changing "one" in place and then
    // growing it must leave "two" as it was.
    lines[0][0] = 'O';
    lines[0].append(" more");
    lines[2].append("new");
    QCOMPARE(lines, (QByteArrayList{"One more", "two", "new", "<<10>"}));
    lines.clear();
    QCOMPARE(kept, "two"_ba);
    kept.append(" and more");
    QCOMPARE(kept, "two and more"_ba);
    QCOMPARE(kept.constData()[kept.size()], '\0');
}

void TestBioFile::writing_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("file");

    // No lines still make a file of one byte, the closing 0, not an empty file.
    QTest::newRow("empty list") << QByteArrayList() << "\0"_ba;
    QTest::newRow("two lines") << QByteArrayList{"A", "B"} << "A\0B\0\0"_ba;
    QTest::newRow("empty last line") << QByteArrayList{"A", "B", ""} << "A\0B\0\0\0"_ba;
    QTest::newRow("escape in a line")
        << QByteArrayList{"AB<10>C"} << "AB\x0a" "C\0\0"_ba;
    QTest::newRow("every escaped range")
        << QByteArrayList{"<1><31><60><127><255>"} << "\x01\x1f<\x7f\xff\0\0"_ba;
    // 32, 59, 61 and 126 are printable and so have no escape. 60 is the one printable value that
    // does, which is why its neighbours 59 and 61 are tried.
    QTest::newRow("texts that are no escape")
        << QByteArrayList{"<65><010><0><256><1000><32><59><61><126><10"}
        << "<65><010><0><256><1000><32><59><61><126><10"_ba + QByteArray(2, '\0');
    QTest::newRow("< before an escape") << QByteArrayList{"<<10>"} << "<\x0a\0\0"_ba;
    // What an escape yields is not decoded again: <60> becomes <, and the 10> after it is written
    // as it stands.
    QTest::newRow("escape of < before digits") << QByteArrayList{"<60>10>"} << "<10>\0\0"_ba;
    // A raw byte 233 in a line is written unchanged, although reading the file again shows it as
    // <233>.
    QTest::newRow("8-bit character typed")
        << QByteArrayList{"caf\xe9"} << "caf\xe9\0\0"_ba;
    QTest::newRow("long line written whole")
        << QByteArrayList{QByteArray(10000, 'x')} << QByteArray(10000, 'x') + QByteArray(2, '\0');
}

void TestBioFile::writing()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, file);
    QCOMPARE(bioBytesFromLines(lines), file);
}

void TestBioFile::roundTripOfGeneratedFiles()
{
    // The fixed seed makes each run produce the same files, so a failure can be repeated.
    QRandomGenerator random(20261218);
    for (int i = 0; i < 500; ++i) {
        const QByteArray file = randomRecordFile(random);
        const QByteArrayList lines = bioLinesFromBytes(file);
        // Reading and writing are each compared with the reference on their own. Checking the
        // round trip alone would miss two mistakes that cancel each other out.
        QVERIFY2(lines == reference::linesOfFile(file), file.toHex(' ').constData());
        const QByteArray written = bioBytesFromLines(lines);
        QVERIFY2(written == reference::fileOfLines(lines), file.toHex(' ').constData());
        // Compared with the rewritten file, not with file itself, since writing lines ends the
        // result with a closing 0 even where the input had none.
        QVERIFY2(written == rewrittenRecordFile(file), file.toHex(' ').constData());
        QVERIFY2(bioLinesFromBytes(written) == lines, file.toHex(' ').constData());
    }
}

void TestBioFile::roundTripOfTypedLines()
{
    // Lines as a user may type them: reading their file and writing it again
    // gives the same file.
    QRandomGenerator random(42);
    // Weighted towards < > and digits, so that escapes and near escapes turn up often. It holds no
    // line break and no 0, which could not be part of one line.
    static const char pieces[] = "<>0123456789\xe9 A";
    for (int i = 0; i < 300; ++i) {
        QByteArrayList lines(random.bounded(5));
        for (QByteArray &line : lines)
            for (int n = random.bounded(10); n > 0; --n)
                line.append(pieces[random.bounded(int(sizeof pieces) - 1)]);
        const QByteArray written = bioBytesFromLines(lines);
        const QByteArrayList read = bioLinesFromBytes(written);
        // Only the number of lines is compared, as their texts may differ: a typed byte 233 reads
        // back as <233>, and a typed <60> standing alone reads back as <. The bytes compared next
        // must be equal.
        QCOMPARE(read.size(), lines.size());
        QCOMPARE(bioBytesFromLines(read), written);
    }
}

void TestBioFile::roundTripOfSystemFiles_data()
{
    QTest::addColumn<QString>("program");
    // Programs serve as large inputs with all kinds of bytes. One that is not installed gives no
    // row.
    for (const char *name : {"ls", "sh", "cmake"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            QTest::newRow(name) << path;
    }
}

void TestBioFile::roundTripOfSystemFiles()
{
    QFETCH(QString, program);
    const QByteArray original = contentOf(program);
    const QString copy = dir.filePath(QStringLiteral("system.dat"));
    const QByteArrayList lines = ReadBioLines(program);
    WriteBioLines(copy, lines);
    // The program's own bytes need not end in a closing 0, so the copy is held against their
    // rewritten form.
    QVERIFY(contentOf(copy) == rewrittenRecordFile(original));
    QCOMPARE(ReadBioLines(copy), lines);
}

void TestBioFile::readsAndWritesThroughFiles()
{
    const QString path = dir.filePath(QStringLiteral("bio.dat"));
    // Three records: Gorm, then the characters <10> followed by bytes 10 and 255, then an empty
    // one. The file ends with its closing 0, so writing the lines back must restore it exactly.
    const QByteArray file = "Gorm\0<10>\x0a\xff\0\0\0"_ba;
    writeContent(path, file);
    const QByteArrayList lines = ReadBioLines(path);
    QCOMPARE(lines, (QByteArrayList{"Gorm", "<60>10><10><255>", ""}));
    WriteBioLines(path, lines);
    QCOMPARE(contentOf(path), file);
}

void TestBioFile::replacesALongerFile()
{
    const QString path = dir.filePath(QStringLiteral("longer.dat"));
    // The new content is 7 bytes long. If the file were overwritten without being cut, 4993 of the
    // old bytes would remain behind it.
    writeContent(path, QByteArray(5000, 'x'));
    WriteBioLines(path, {"short"});
    QCOMPARE(contentOf(path), "short\0\0"_ba);
}

void TestBioFile::errors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("message");

    // The folder in this path does not exist, so both reading and creating the file fail. The
    // letters beyond ASCII show whether the message keeps the path intact.
    const QString missing = dir.filePath(QStringLiteral("Ünïcode/bio.dat"));
    QTest::newRow("missing file") << missing << false << QStringLiteral("Cannot open file ") + missing;
    QTest::newRow("folder") << dir.path() << false << QStringLiteral("Cannot open file ") + dir.path();
    QTest::newRow("missing folder") << missing << true << QStringLiteral("Cannot create file ") + missing;
    QTest::newRow("onto a folder") << dir.path() << true << QStringLiteral("Cannot create file ") + dir.path();
}

void TestBioFile::errors()
{
    QFETCH(QString, path);
    QFETCH(bool, writing);
    QFETCH(QString, message);
    if (writing)
        QCOMPARE(errorOf([&] { WriteBioLines(path, {"x"}); }), message);
    else
        QCOMPARE(errorOf([&] { ReadBioLines(path); }), message);
}

void TestBioFile::decodingAcrossPieces_data()
{
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QByteArray>("file");

    const auto records = [](const char *name, const QByteArray &file) {
        QTest::newRow(name) << TextFormat::Records << file;
    };
    records("escape", "a\x0a" "b\0"_ba);
    records("three-digit escape", "\xff\xe9\0\0"_ba);
    // What a < becomes depends on up to four bytes after it: "<255>" needs <60>, "<255x" does not.
    // A cut anywhere in between must not change the choice.
    records("< before an escape's text", "x<10>y<255>\0"_ba);
    records("< before what is no escape", "<1<01<256<0<9a<\0<"_ba);
    records("< ending a record", "ab<\0<12\0\0"_ba);
    // A 0 that follows a record's end may close the file or be an empty record, and only what
    // comes next decides which. Cuts between the final 0 bytes test this.
    records("closing 0", "A\0B\0\0"_ba);
    records("empty last record", "A\0\0\0"_ba);
    records("empty records only", "\0\0\0\0"_ba);
    records("no closing 0", "A\0B\0"_ba);
    records("no closing 0 after a long record", "first\0second\0"_ba);
    records("no closing 0 alone", "A\0"_ba);
    records("last record without its 0", "A\0BC"_ba);
    // In a record, CR and LF are ordinary bytes shown as <13> and <10>. They do not break the
    // line.
    records("CR and LF in records", "\r\n\r\0\n\0\0"_ba);
    records("escapes among long runs",
            withLongRuns({"\xff", "\x01", "<10>", "<", "<1", "\x7f<", "\xff\xfe\xfd", "~\x7f"}) + QByteArray(2, '\0'));
    records("record ends among long runs",
            withLongRuns({QByteArray(1, '\0'), QByteArray(2, '\0'), "<\0"_ba, "\r\0\n"_ba}));

    const auto plain = [](const char *name, const QByteArray &file) {
        QTest::newRow(name) << TextFormat::PlainText << file;
    };
    plain("CR LF", "one\r\ntwo\r\n"_ba);
    plain("lone CR", "a\rb\r"_ba);
    plain("lone LF", "a\nb"_ba);
    plain("CR at the end", "text\r"_ba);
    // Four breaks: CR, CR LF, LF and CR. A cut between the second CR and its LF must not turn that
    // pair into two.
    plain("CR CR LF", "\r\r\n\n\r"_ba);
    plain("mostly CR", "a\rb\rc\r\nd\r"_ba);
    plain("0 and 8-bit bytes", "a\0\xff<10>\r\n\0"_ba);
    plain("UTF-8 of every length", "Caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80\n"_ba);
    plain("UTF-8 cut by the end", "ok \xe2\x9c"_ba);
    plain("UTF-8 lead without its bytes", "\xe2\x9c" "ab"_ba);
    // Bytes that have the form of UTF-8 but are ruled out by its ranges: an overlong form here,
    // then the surrogate U+D800 and a value just above U+10FFFF.
    plain("overlong UTF-8", "a\xc0\xaf"_ba);
    plain("UTF-8 of a surrogate", "\xed\xa0\x80"_ba);
    plain("beyond U+10FFFF", "\xf4\x90\x80\x80"_ba);
    plain("continuation byte alone", "a\x80" "b"_ba);
    plain("line breaks among long runs", withLongRuns({"\r\n", "\r", "\n", "\r\r\n", "\n\r"}));
    plain("UTF-8 among long runs", withLongRuns({"\xc3\xa9", "\xe2\x9c\x93", "\xf0\x9f\x98\x80", "\xc3\xa9\xc3\xa9"}));
    plain("UTF-8 cut short among long runs", withLongRuns({"\xc3\xa9", "\xe2\x9c", "\xf0\x9f\x98\x80"}));
}

// Wherever the pieces of a file are cut, decoding gives the text that the
// whole file gives, and measuring gives its length, longest line and kind.
void TestBioFile::decodingAcrossPieces()
{
    QFETCH(TextFormat, format);
    QFETCH(QByteArray, file);
    // Plain text passes through the decoder unchanged, 0 bytes and invalid UTF-8 included. Only
    // record files are turned into escapes and line breaks.
    const QByteArray expected = format == TextFormat::Records ? reference::textOfFile(file) : file;
    // Serves only as the value that every cut must reproduce. Whether the kind itself is right is
    // checked by textKinds.
    const TextKind kind = kindOfWhole(format, file);
    for (const QList<qsizetype> &cuts : cutsOf(file.size())) {
        // A decoder and a measurer carry state from piece to piece, so each way of cutting starts
        // with new ones.
        TextDecoder decoder(format);
        TextMeasurer measurer(format);
        QByteArray text;
        for (QByteArrayView piece : cut(file, cuts)) {
            decoder.decode(piece, text);
            measurer.add(piece);
        }
        // Must come after the last piece, since only then is it known that an unfinished < or a
        // last 0 has nothing behind it.
        decoder.finish(text);
        const TextMeasure measure = measurer.finish();
        QVERIFY2(text == expected,
                 qPrintable(describe(cuts) + QStringLiteral(": ") + QString::fromLatin1(text.toHex(' '))));
        // The measured length is that of the decoded text, not of the file: byte 10 in a record
        // counts 4, for <10>.
        QVERIFY2(measure.length == text.size(), qPrintable(describe(cuts)));
        QVERIFY2(measure.longestLine == longestLine(text), qPrintable(describe(cuts)));
        QVERIFY2(measure.kind == kind, qPrintable(describe(cuts)));
    }
}

void TestBioFile::textKinds_data()
{
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TextKind>("kind");

    // RecordEnding has no bearing on plain text but is part of the compared kind, so it is
    // expected to be ClosingZero throughout.
    const auto plain = [](const char *name, const QByteArray &file, TextEncoding encoding, LineBreak lineBreak) {
        QTest::newRow(name) << TextFormat::PlainText << file
                            << TextKind{TextFormat::PlainText, encoding, lineBreak, RecordEnding::ClosingZero};
    };
    // Without line breaks or bytes above 127 nothing decides the kind, and UTF-8 with LF is the
    // default.
    plain("empty", QByteArray(), TextEncoding::utf8(), LineBreak::Lf);
    plain("ASCII without line breaks", "plain words", TextEncoding::utf8(), LineBreak::Lf);
    plain("UTF-8 with CR LF", "Caf\xc3\xa9\r\n\xe2\x9c\x93\r\n", TextEncoding::utf8(), LineBreak::CrLf);
    plain("Latin-1", "Caf\xe9\n", TextEncoding::windows1252(), LineBreak::Lf);
    // One invalid byte makes the whole file windows1252, however much valid UTF-8 came before it.
    plain("UTF-8 then a Latin-1 byte", "\xc3\xa9\xe9", TextEncoding::windows1252(), LineBreak::Lf);
    plain("UTF-8 cut by the end", "ok \xe2\x9c", TextEncoding::windows1252(), LineBreak::Lf);
    plain("0 bytes", "a\0b"_ba, TextEncoding::utf8(), LineBreak::Lf);
    plain("lone CRs", "a\rb\r", TextEncoding::utf8(), LineBreak::Cr);
    plain("most lines LF", "a\r\nb\nc\n", TextEncoding::utf8(), LineBreak::Lf);
    plain("most lines CR LF", "a\r\nb\r\nc\n", TextEncoding::utf8(), LineBreak::CrLf);
    plain("most lines CR", "a\rb\rc\r\n", TextEncoding::utf8(), LineBreak::Cr);
    // With one break of each sort, LF wins over CR LF, and in the next row CR LF wins over CR.
    plain("tie of LF and CR LF", "a\r\nb\n", TextEncoding::utf8(), LineBreak::Lf);
    plain("tie of CR LF and CR", "a\r\nb\r", TextEncoding::utf8(), LineBreak::CrLf);

    // Encoding and line break are fixed for record files and do not depend on their bytes; only
    // the ending is measured.
    const auto records = [](const char *name, const QByteArray &file, RecordEnding ending) {
        QTest::newRow(name) << TextFormat::Records << file
                            << TextKind{TextFormat::Records, TextEncoding::windows1252(), LineBreak::CrLf, ending};
    };
    records("closing 0", "A\0B\0\0"_ba, RecordEnding::ClosingZero);
    records("closing 0 alone", QByteArray(1, '\0'), RecordEnding::ClosingZero);
    records("one empty record", QByteArray(2, '\0'), RecordEnding::ClosingZero);
    records("empty last record", "A\0\0\0"_ba, RecordEnding::ClosingZero);
    records("no closing 0", "A\0B\0"_ba, RecordEnding::NoClosingZero);
    records("last record without its 0", "A\0B"_ba, RecordEnding::Unterminated);
    records("empty", QByteArray(), RecordEnding::Empty);
    records("UTF-8 records stay 8-bit", "Caf\xc3\xa9\0\0"_ba, RecordEnding::ClosingZero);
}

void TestBioFile::textKinds()
{
    QFETCH(TextFormat, format);
    QFETCH(QByteArray, file);
    QFETCH(TextKind, kind);
    QCOMPARE(kindOfWhole(format, file), kind);
}

// Every sequence of up to three bytes around the edges of UTF-8's ranges,
// and of four after a lead of four with its last two at the edges of the
// continuation bytes, is UTF-8 when Qt reads it as UTF-8, whole and cut
// anywhere.
void TestBioFile::utf8AsQtReadsIt()
{
    // The edges include the second bytes where certain leads change their limits: E0 needs A0 or
    // more, ED 9F or less, F0 90 or more and F4 8F or less. C0, C1, F5 and FF occur in no valid
    // sequence.
    const QByteArray edges = "\x00\x7f\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xe1\xec\xed\xee\xef\xf0\xf1\xf3"
                             "\xf4\xf5\xff"_ba;
    const QByteArray continuations = "\x7f\x80\xbf\xc0"_ba;
    QList<QByteArray> sequences;
    for (char first : edges) {
        const QByteArray one(1, first);
        sequences.append(one);
        for (char second : edges) {
            const QByteArray two = one + second;
            sequences.append(two);
            for (char third : edges)
                sequences.append(two + third);
            // Only leads from F0 up go on to four bytes, which keeps the number of sequences near
            // 17,000. F5 and FF pass this test too and must still be found invalid.
            if (quint8(first) < 0xf0)
                continue;
            for (char third : continuations)
                for (char fourth : continuations)
                    sequences.append(two + third + fourth);
        }
    }
    for (const QByteArray &sequence : std::as_const(sequences)) {
        // Qt's own check of the whole sequence is the standard. Whatever it rejects must be
        // reported as windows1252.
        const TextEncoding expected = sequence.isValidUtf8() ? TextEncoding::utf8() : TextEncoding::windows1252();
        for (const QList<qsizetype> &cuts : cutsOf(sequence.size())) {
            TextMeasurer measurer(TextFormat::PlainText);
            for (QByteArrayView piece : cut(sequence, cuts))
                measurer.add(piece);
            QVERIFY2(measurer.finish().kind.encoding == expected,
                     qPrintable(QString::fromLatin1(sequence.toHex(' ')) + QStringLiteral(", ") + describe(cuts)));
        }
    }
}

void TestBioFile::encodingAcrossPieces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("escapes") << "a<10>b<255>c<1>\r\n"_ba;
    QTest::newRow("escape of <") << "<60>10>\r\n"_ba;
    QTest::newRow("what is no escape") << "<010><0><256><65><1<12\r\n<"_ba;
    // A line break ends an unfinished escape, so "<", "<1" and "<12" are written as those
    // characters.
    QTest::newRow("< before a line break") << "ab<\r\n<1\r<12\n"_ba;
    QTest::newRow("lone CR and LF") << "a\rb\nc\r\n"_ba;
    QTest::newRow("no final break") << "a\r\nlast<9>"_ba;
    QTest::newRow("empty lines") << "\r\n\r\n"_ba;
    QTest::newRow("empty last line") << "a\r\n\r\n"_ba;
    // One empty line gives "\0\0" with every ending, as the file would otherwise lose that line.
    QTest::newRow("one empty line") << "\r\n"_ba;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("escapes and line breaks among long runs")
        << withLongRuns({"<10>", "<255>", "<60>10>", "<", "<1", "<12", "\r\n", "\r", "\n", "<\r\n", "<9><9>"}) + "\r\n";
}

// Wherever the editor's text is cut, encoding gives the bytes that its
// lines give with each ending, and measuring gives their number.
void TestBioFile::encodingAcrossPieces()
{
    QFETCH(QByteArray, text);
    // Every text is tried with every ending, also those no file of these lines would have had,
    // such as Empty with lines present.
    for (RecordEnding ending : {RecordEnding::ClosingZero, RecordEnding::NoClosingZero, RecordEnding::Unterminated,
                                RecordEnding::Empty}) {
        const QByteArray expected = recordFileWithEnding(linesOfText(text), ending);
        for (const QList<qsizetype> &cuts : cutsOf(text.size())) {
            QByteArray bytes;
            RecordEncoder encoder(ending);
            RecordMeasurer measurer(ending);
            for (QByteArrayView piece : cut(text, cuts)) {
                encoder.encode(piece, bytes);
                measurer.add(piece);
            }
            encoder.finish(bytes);
            // Built outside the checks because both need it. The ending appears as its number in
            // the enumeration.
            const QString where = describe(cuts) + QStringLiteral(", ending %1").arg(int(ending));
            QVERIFY2(bytes == expected,
                     qPrintable(where + QStringLiteral(": ") + QString::fromLatin1(bytes.toHex(' '))));
            // The measurer must foresee the exact size without producing the bytes: "a\r\n" gives
            // 3 with a closing 0 and 1 when Unterminated.
            QVERIFY2(measurer.finish() == bytes.size(), qPrintable(where));
        }
    }
}

// A record file's text saved with the ending it was read with is the file,
// byte for byte, however it ended.
void TestBioFile::recordFilesKeepTheirEnding()
{
    QRandomGenerator random(20260514);
    for (int i = 0; i < 1000; ++i) {
        const QByteArray file = randomRecordFile(random);
        TextMeasurer measurer(TextFormat::Records);
        measurer.add(file);
        // "A\0B" and "A\0B\0\0" both give the lines A and B, so the ending measured here is what
        // lets the encoder tell them apart.
        const TextKind kind = measurer.finish().kind;
        QByteArray text, written;
        TextDecoder decoder(TextFormat::Records);
        decoder.decode(file, text);
        decoder.finish(text);
        RecordEncoder encoder(kind.ending);
        encoder.encode(text, written);
        encoder.finish(written);
        QVERIFY2(written == file, file.toHex(' ').constData());
    }
}

void TestBioFile::recordTextOfInput_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("text");
    // A typed <10> stays and stands for byte 10, unlike in decoding, where these four characters
    // come from a file and are shown as <60>10>.
    QTest::newRow("printable ASCII stays") << "abc <10> ~"_ba << "abc <10> ~"_ba;
    QTest::newRow("line breaks stay") << "a\r\nb\nc\r"_ba << "a\r\nb\nc\r"_ba;
    QTest::newRow("tab") << "a\tb"_ba << "a<9>b"_ba;
    QTest::newRow("Latin-1 character") << "caf\xe9"_ba << "caf<233>"_ba;
    QTest::newRow("every escaped range") << "\x01\x1f\x7f\x80\xff"_ba << "<1><31><127><128><255>"_ba;
    QTest::newRow("< before a tab") << "<\t"_ba << "<<9>"_ba;
    // A typed 0 cannot be shown inside a line, so it becomes the CR LF that separates two records.
    QTest::newRow("0 ends a record") << "a\0b"_ba << "a\r\nb"_ba;
}

// What is typed shows as what reading the saved file shows, and saving it
// gives the bytes typed.
void TestBioFile::recordTextOfInput()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, text);
    // The :: is needed because the test slot of the same name hides the free function. An empty
    // result means that the typed bytes can stay as they are.
    const std::optional<QByteArray> shown = ::recordTextOfInput(typed);
    QCOMPARE(shown.value_or(typed), text);
    QCOMPARE(shown.has_value(), text != typed);
    // Only without these bytes is the input the content of exactly one record. A typed <10> would
    // be saved as byte 10, and a break or 0 would give more than one line.
    if (!typed.contains('<') && !typed.contains('\0') && !typed.contains('\r') && !typed.contains('\n')) {
        QCOMPARE(bioLinesFromBytes(typed + '\0'), QByteArrayList{text});
        QCOMPARE(bioBytesFromLines({text}), typed + QByteArray(2, '\0'));
    }
}

void TestBioFile::escapeHolding_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");
    // Stands for no escape in both columns, as no start or length can be negative.
    const qsizetype none = -1;
    QTest::newRow("before an escape") << "a<10>b"_ba << qsizetype(0) << none << none;
    // In a<10>b the escape covers positions 1 to 4, so both its < and its > belong to it, while
    // the b at 5 does not.
    QTest::newRow("its <") << "a<10>b"_ba << qsizetype(1) << qsizetype(1) << qsizetype(4);
    QTest::newRow("its >") << "a<10>b"_ba << qsizetype(4) << qsizetype(1) << qsizetype(4);
    QTest::newRow("after it") << "a<10>b"_ba << qsizetype(5) << none << none;
    QTest::newRow("longest escape") << "<255>"_ba << qsizetype(4) << qsizetype(0) << qsizetype(5);
    // The escape is <60> alone, positions 0 to 3. The 10> behind it is plain text, though it too
    // ends in >.
    QTest::newRow("escape of <") << "<60>10>"_ba << qsizetype(3) << qsizetype(0) << qsizetype(4);
    QTest::newRow("after the escape of <") << "<60>10>"_ba << qsizetype(4) << none << none;
    QTest::newRow("leading zero") << "<010>"_ba << qsizetype(2) << none << none;
    QTest::newRow("<0>") << "<0>"_ba << qsizetype(1) << none << none;
    QTest::newRow("printable byte") << "<65>"_ba << qsizetype(1) << none << none;
    // The first < is a character of its own, and the escape begins at the second. The next row
    // asks for the > of the same text.
    QTest::newRow("< before an escape") << "<<9>"_ba << qsizetype(0) << none << none;
    QTest::newRow("escape after a <") << "<<9>"_ba << qsizetype(3) << qsizetype(1) << qsizetype(3);
    QTest::newRow("cut by the end") << "<10"_ba << qsizetype(1) << none << none;
}

void TestBioFile::escapeHolding()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, position);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);
    const std::optional<TextEscape> escape = ::escapeHolding(text, position);
    QCOMPARE(escape ? escape->start : -1, start);
    QCOMPARE(escape ? escape->length : -1, length);
}

void TestBioFile::readsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("path");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("FIFO") << fifo;
    QTest::newRow("endless device") << QStringLiteral("/dev/zero");
    // Opening follows the link, so it is the device behind it that has to be refused, not the
    // link's own type.
    const QString linkToDevice = dir.filePath(QStringLiteral("zero.dat"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), linkToDevice));
    QTest::newRow("link to a device") << linkToDevice;
    QTest::newRow("terminal") << QStringLiteral("/dev/tty");
    const QString socketPath = dir.filePath(QStringLiteral("socket"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof address.sun_path);
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding is what creates the socket's entry in the folder; nothing has to listen on it for
    // the path to exist.
    QCOMPARE(bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QTest::newRow("socket") << socketPath;
    QTest::newRow("folder") << dir.path();
}

// Opening waits for nothing and reads nothing without end.
void TestBioFile::readsOnlyRegularFiles()
{
    QFETCH(QString, path);
    // A FIFO without a writer would hold a blocking open for ever, and a
    // device's bytes have no end.
    const std::optional<QString> reading = outcomeWithinHangBound([path] {
        return errorOf([path] { ReadBioLines(path); });
    });
    QVERIFY2(reading, "reading it did not end");
    QCOMPARE(*reading, QStringLiteral("Cannot open file ") + path);
    // The reader must refuse such a path in its constructor, before anything is read from it.
    const std::optional<QString> opening = outcomeWithinHangBound([path] {
        return errorOf([path] { RegularFileReader reader(path); });
    });
    QVERIFY2(opening, "opening it did not end");
    QCOMPARE(*opening, QStringLiteral("Cannot open file ") + path);
}

void TestBioFile::fileThatGrowsWhileReadFails()
{
    const QString path = dir.filePath(QStringLiteral("growing.dat"));
    writeContent(path, "first\0"_ba);
    RegularFileReader reader(path);
    char buffer[64];
    // The buffer is larger than the file, so one read returns all 6 bytes and leaves the reader at
    // the end of the file as it was opened.
    QCOMPARE(reader.read(buffer, sizeof buffer), QByteArrayView("first\0"_ba));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("more");
    // Closing flushes the appended bytes, so they are in the file before the reader goes on.
    file.close();
    // Returning "more" would pass off content from two moments as one file, so growth is reported
    // as an error, with the same message as a failed opening.
    QCOMPARE(errorOf([&] { reader.read(buffer, sizeof buffer); }), QStringLiteral("Cannot open file ") + path);
}

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestBioFile)
#include "tst_biofile.moc"
