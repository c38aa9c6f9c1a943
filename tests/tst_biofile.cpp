#include "biofile.h"
#include "rewritten.h"
#include "testfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A record file of arbitrary records, with or without its closing 0 byte
// and its last record's 0 byte.
QByteArray randomRecordFile(QRandomGenerator &random)
{
    static const char interesting[] = "<>0123456789\x01\x09\x0a\x0d\x1f\x7f\x80\xff A";
    QByteArray file;
    const int records = random.bounded(8);
    for (int r = 0; r < records; ++r) {
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i) {
            const bool pick = random.bounded(2);
            char byte = pick ? interesting[random.bounded(int(sizeof interesting) - 1)]
                             : char(random.bounded(1, 256));
            file.append(byte ? byte : 'x');
        }
        if (r + 1 < records || random.bounded(2))
            file.append('\0');
    }
    if (random.bounded(2))
        file.append('\0');
    return file;
}

} // namespace

class TestBioFile : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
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

private:
    QTemporaryDir dir;
};

void TestBioFile::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("empty file") << QByteArray() << QByteArrayList();
    QTest::newRow("closing 0 alone") << QByteArray("\0", 1) << QByteArrayList();
    QTest::newRow("two records and closing 0") << QByteArray("A\0B\0\0", 5) << QByteArrayList{"A", "B"};
    QTest::newRow("empty last record") << QByteArray("A\0\0\0", 4) << QByteArrayList{"A", ""};
    QTest::newRow("one empty record") << QByteArray("\0\0", 2) << QByteArrayList{""};
    QTest::newRow("no closing 0") << QByteArray("A\0B\0", 4) << QByteArrayList{"A", "B"};
    QTest::newRow("last record unterminated") << QByteArray("A\0BC", 4) << QByteArrayList{"A", "BC"};
    QTest::newRow("single unterminated record") << QByteArray("A") << QByteArrayList{"A"};
    QTest::newRow("bytes outside 32..126")
        << QByteArray("\x09" "A\xff ~\x7f\0", 7) << QByteArrayList{"<9>A<255> ~<127>"};
    QTest::newRow("byte 10") << QByteArray("\x0a\0", 2) << QByteArrayList{"<10>"};
    QTest::newRow("text of an escape") << QByteArray("<10>\0", 5) << QByteArrayList{"<60>10>"};
    QTest::newRow("text of escape 60") << QByteArray("<60>\0", 5) << QByteArrayList{"<60>60>"};
    QTest::newRow("every digit count")
        << QByteArray("\x01\x1f\x80\0", 4) << QByteArrayList{"<1><31><128>"};
    QTest::newRow("< before no escape")
        << QByteArray("<65> <010> <0> <256> <1000> <10\0", 32)
        << QByteArrayList{"<65> <010> <0> <256> <1000> <10"};
    QTest::newRow("< before a shown byte") << QByteArray("<\x0a\0", 3) << QByteArrayList{"<<10>"};
    QTest::newRow("< ends the record") << QByteArray("a<\0", 3) << QByteArrayList{"a<"};
    QTest::newRow("escape ends at the record's end")
        << QByteArray("<10\0>\0\0", 7) << QByteArrayList{"<10", ">"};
}

void TestBioFile::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, lines);
    QCOMPARE(BioLinesFromBytes(file), lines);
}

void TestBioFile::writing_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("empty list") << QByteArrayList() << QByteArray("\0", 1);
    QTest::newRow("two lines") << QByteArrayList{"A", "B"} << QByteArray("A\0B\0\0", 5);
    QTest::newRow("empty last line") << QByteArrayList{"A", "B", ""} << QByteArray("A\0B\0\0\0", 6);
    QTest::newRow("escape in a line")
        << QByteArrayList{"AB<10>C"} << QByteArray("AB\x0a" "C\0\0", 6);
    QTest::newRow("every escaped range")
        << QByteArrayList{"<1><31><60><127><255>"} << QByteArray("\x01\x1f<\x7f\xff\0\0", 7);
    QTest::newRow("texts that are no escape")
        << QByteArrayList{"<65><010><0><256><1000><32><59><61><126><10"}
        << QByteArray("<65><010><0><256><1000><32><59><61><126><10") + QByteArray(2, '\0');
    QTest::newRow("< before an escape") << QByteArrayList{"<<10>"} << QByteArray("<\x0a\0\0", 4);
    QTest::newRow("escape of < before digits") << QByteArrayList{"<60>10>"} << QByteArray("<10>\0\0", 6);
    QTest::newRow("8-bit character typed")
        << QByteArrayList{"caf\xe9"} << QByteArray("caf\xe9\0\0", 6);
    QTest::newRow("long line written whole")
        << QByteArrayList{QByteArray(10000, 'x')} << QByteArray(10000, 'x') + QByteArray(2, '\0');
}

void TestBioFile::writing()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, file);
    QCOMPARE(BioBytesFromLines(lines), file);
}

void TestBioFile::roundTripOfGeneratedFiles()
{
    QRandomGenerator random(20261218);
    for (int i = 0; i < 500; ++i) {
        const QByteArray file = randomRecordFile(random);
        const QByteArrayList lines = BioLinesFromBytes(file);
        const QByteArray written = BioBytesFromLines(lines);
        QVERIFY2(written == rewrittenRecordFile(file), file.toHex(' ').constData());
        QVERIFY2(BioLinesFromBytes(written) == lines, file.toHex(' ').constData());
    }
}

void TestBioFile::roundTripOfTypedLines()
{
    // Lines as a user may type them: reading their file and writing it again
    // gives the same file.
    QRandomGenerator random(42);
    static const char pieces[] = "<>0123456789\xe9 A";
    for (int i = 0; i < 300; ++i) {
        QByteArrayList lines(random.bounded(5));
        for (QByteArray &line : lines)
            for (int n = random.bounded(10); n > 0; --n)
                line.append(pieces[random.bounded(int(sizeof pieces) - 1)]);
        const QByteArray written = BioBytesFromLines(lines);
        const QByteArrayList read = BioLinesFromBytes(written);
        QCOMPARE(read.size(), lines.size());
        QCOMPARE(BioBytesFromLines(read), written);
    }
}

void TestBioFile::roundTripOfSystemFiles_data()
{
    QTest::addColumn<QString>("program");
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
    QVERIFY(contentOf(copy) == rewrittenRecordFile(original));
    QCOMPARE(ReadBioLines(copy), lines);
}

void TestBioFile::readsAndWritesThroughFiles()
{
    const QString path = dir.filePath(QStringLiteral("bio.dat"));
    const QByteArray file("Gorm\0<10>\x0a\xff\0\0\0", 14);
    writeContent(path, file);
    const QByteArrayList lines = ReadBioLines(path);
    QCOMPARE(lines, (QByteArrayList{"Gorm", "<60>10><10><255>", ""}));
    WriteBioLines(path, lines);
    QCOMPARE(contentOf(path), file);
}

void TestBioFile::replacesALongerFile()
{
    const QString path = dir.filePath(QStringLiteral("longer.dat"));
    writeContent(path, QByteArray(5000, 'x'));
    WriteBioLines(path, {"short"});
    QCOMPARE(contentOf(path), QByteArray("short\0\0", 7));
}

void TestBioFile::errors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("message");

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

QTEST_GUILESS_MAIN(TestBioFile)
#include "tst_biofile.moc"
