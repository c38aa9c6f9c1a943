// SPDX-License-Identifier: GPL-3.0-or-later
#include "asuser.h"
#include "filedocument.h"
#include "keptfile.h"
#include "pathbytes.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The document of one file without any window: what it learns of its file
// by opening, saving and reloading it, with its text held in memory.

using namespace Qt::Literals::StringLiterals;

namespace {

// A text held in memory, as the editor would hold it.
class MemorySink : public TextSink
{
public:
    qint64 capacity() const override { return limit; }
    FileError tooLarge(const QString &reason) const override { return FileError(u"too large"_s, reason); }
    bool needsStyles(qint64 longestLine) const override { return longestLine > styledFrom; }

    void begin(qint64 length, bool withStyles) override
    {
        text.clear();
        text.reserve(length);
        room = length;
        styled = withStyles;
        finished = false;
        ++begun;
    }
    void setKind(const TextKind &told) override { kind = told; }
    void append(QByteArrayView piece) override
    {
        QVERIFY(text.size() + piece.size() <= room);
        text.append(piece);
    }
    void verify() const override {}
    void finish() override { finished = true; }
    void clear() noexcept override
    {
        text.clear();
        finished = false;
    }

    qint64 limit = 0x7fffffff;
    qint64 styledFrom = 1 << 20;
    QByteArray text;
    qint64 room = 0;
    TextKind kind;
    bool styled = false;
    bool finished = false;
    int begun = 0;
};

// The text in two parts, as the editor holds it on both sides of its gap.
SplitText splitAt(const QByteArray &text, qsizetype gap)
{
    return {QByteArrayView(text).first(gap), QByteArrayView(text).sliced(gap)};
}

// The file's stamp changes, as another program's save would change it.
void touchLater(const QString &path)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

using State = FileDocument::LoadState;
using SaveOutcome = FileDocument::SaveResult::Outcome;
using ReloadOutcome = FileDocument::ReloadResult::Outcome;

} // namespace

Q_DECLARE_METATYPE(TextFormat)
Q_DECLARE_METATYPE(LineBreak)
Q_DECLARE_METATYPE(RecordEnding)

class TestFileDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void opensEachKind_data();
    void opensEachKind();
    void opensInPieces();
    void opensWithStylesForALongLine();
    void missingFileIsNew();
    void notLoadedReasons_data();
    void notLoadedReasons();
    void cancelledOpenIsNotLoaded();
    void failedOpenLeavesSinkEmpty_data();
    void failedOpenLeavesSinkEmpty();
    void savesAsItWasRead_data();
    void savesAsItWasRead();
    void saveIsRefusedWhenChangedOnDisk();
    void failedSaveTellsWhy();
    void editsCountUntilReloaded();
    void reloadReadsTheNewVersion();
    void cancelledReloadKeepsAll();
    void readOnlyFile();
    void crashCopyRemovedOnceSaved();
    void restoreShowsTheCopy();

private:
    QString file(const QString &name, const QByteArray &content);

    QTemporaryDir dir;
    int made = 0;
};

void TestFileDocument::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(letOrdinaryUserIn(dir.path()));
}

// QTemporaryDir would not remove a name that is not UTF-8.
void TestFileDocument::cleanupTestCase()
{
    removeTree(dir.path());
}

// Each file in a folder of its own, so that a name such as "bio.dat" can be
// had many times.
QString TestFileDocument::file(const QString &name, const QByteArray &content)
{
    const QString folder = dir.filePath(QString::number(++made));
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    writeExactly(*bytesOfPath(path), content);
    return path;
}

void TestFileDocument::opensEachKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<LineBreak>("lineBreak");
    QTest::addColumn<RecordEnding>("ending");

    const auto records = TextFormat::Records;
    const auto plain = TextFormat::PlainText;
    QTest::newRow("record file") << u"bio.dat"_s << "A\0B\tC\0\0"_ba << "A\r\nB<9>C\r\n"_ba << records << u"Windows-1252"_s
                                 << LineBreak::CrLf << RecordEnding::ClosingZero;
    QTest::newRow("record file without its closing 0")
        << u"bio.dat"_s << "A\0B\0"_ba << "A\r\nB\r\n"_ba << records << u"Windows-1252"_s << LineBreak::CrLf
        << RecordEnding::NoClosingZero;
    QTest::newRow("record file, last record unended")
        << u"bio.dat"_s << "A\0B"_ba << "A\r\nB\r\n"_ba << records << u"Windows-1252"_s << LineBreak::CrLf
        << RecordEnding::Unterminated;
    QTest::newRow("empty record file") << u"bio.dat"_s << QByteArray() << QByteArray() << records << u"Windows-1252"_s
                                       << LineBreak::CrLf << RecordEnding::Empty;
    QTest::newRow("plain, LF") << u"notes.txt"_s << "one\ntwo\n"_ba << "one\ntwo\n"_ba << plain << u"UTF-8"_s
                               << LineBreak::Lf << RecordEnding::ClosingZero;
    QTest::newRow("plain, CR LF") << u"notes.txt"_s << "one\r\ntwo\r\n"_ba << "one\r\ntwo\r\n"_ba << plain
                                  << u"UTF-8"_s << LineBreak::CrLf << RecordEnding::ClosingZero;
    QTest::newRow("plain, CR") << u"notes.txt"_s << "one\rtwo\r"_ba << "one\rtwo\r"_ba << plain << u"UTF-8"_s
                               << LineBreak::Cr << RecordEnding::ClosingZero;
    QTest::newRow("plain, UTF-8") << u"caf\u00e9.txt"_s << "caf\xc3\xa9\n"_ba << "caf\xc3\xa9\n"_ba << plain
                                  << u"UTF-8"_s << LineBreak::Lf << RecordEnding::ClosingZero;
    QTest::newRow("plain, 8-bit") << u"latin.txt"_s << "caf\xe9\0\n"_ba << "caf\xe9\0\n"_ba << plain << u"Windows-1252"_s
                                  << LineBreak::Lf << RecordEnding::ClosingZero;
    // A name that is not UTF-8 is held as its bytes (pathbytes.h).
    QTest::newRow("plain, name not UTF-8") << pathFromBytes("n\xe4me.txt") << "x"_ba << "x"_ba << plain
                                           << u"UTF-8"_s << LineBreak::Lf << RecordEnding::ClosingZero;
}

void TestFileDocument::opensEachKind()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, text);
    QFETCH(TextFormat, format);
    QFETCH(QString, encoding);
    QFETCH(LineBreak, lineBreak);
    QFETCH(RecordEnding, ending);

    const QString path = file(name, content);
    QVERIFY(!path.isEmpty());
    int told = 0;
    FileDocument document([&] { ++told; });
    MemorySink sink;
    const FileDocument::OpenResult result = document.open(path, sink);
    QVERIFY(!result.failure);
    QCOMPARE(result.state, State::Loaded);
    QVERIFY(told > 0);
    QCOMPARE(document.path(), path);
    QCOMPARE(bytesOfPath(document.path()), bytesOfPath(path));
    QVERIFY(document.isLoaded());
    QCOMPARE(document.notLoadedReason(), QString());
    QCOMPARE(document.format(), format);
    QCOMPARE(document.kind().format, format);
    QCOMPARE(document.kind().encoding.name(), encoding);
    QCOMPARE(document.kind().lineBreak, lineBreak);
    if (format == TextFormat::Records)
        QCOMPARE(document.kind().ending, ending);
    QCOMPARE(document.diskStamp(), stampOf(path));
    QVERIFY(!document.isReadOnly());
    QVERIFY(!document.isModified());
    QCOMPARE(sink.text, text);
    QVERIFY(sink.finished);
    QCOMPARE(sink.kind, document.kind());
    QCOMPARE(sink.room, text.size());
}

// Every piece goes straight into the sink, in as many pieces as the file is
// read in; a record file is measured before, in a pass of its own.
void TestFileDocument::opensInPieces()
{
    QByteArray records;
    for (int record = 0; record < 1000; ++record)
        records += "record\t" + QByteArray::number(record) + '\0';
    records += '\0';
    const QString path = file(u"bio.dat"_s, records);
    FileDocument document;
    MemorySink sink;
    QList<int> percents;
    const LoadProgress progress = [&](int percent) {
        percents.append(percent);
        return true;
    };
    QVERIFY(!document.open(path, sink, progress, LoadOptions{100}).failure);
    QCOMPARE(sink.begun, 1);
    QVERIFY(sink.text.startsWith("record<9>0\r\nrecord<9>1\r\n"));
    QVERIFY(sink.text.endsWith("record<9>999\r\n"));
    QVERIFY(percents.size() >= 2 * (records.size() / 100));
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QCOMPARE(percents.last(), 100);
}

// A plain file goes in in one pass until a line is found too long to lay out
// without styles: then it is read again, begun with them.
void TestFileDocument::opensWithStylesForALongLine()
{
    const QByteArray content = "short\n" + QByteArray(5000, 'x') + '\n';
    const QString path = file(u"long.txt"_s, content);
    FileDocument document;
    MemorySink sink;
    sink.styledFrom = 1000;
    QVERIFY(!document.open(path, sink, {}, LoadOptions{256}).failure);
    QCOMPARE(sink.begun, 2);
    QVERIFY(sink.styled);
    QCOMPARE(sink.text, content);
}

// A file missing from a folder that can be searched is one that saving
// makes, as a new file of its kind.
void TestFileDocument::missingFileIsNew()
{
    const QString path = dir.filePath(u"new/bio.dat"_s);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    FileDocument document;
    MemorySink sink;
    const FileDocument::OpenResult result = document.open(path, sink);
    QCOMPARE(result.state, State::NewFile);
    // The user is told all the same.
    QVERIFY(result.failure);
    QCOMPARE(errorOf([&] { std::rethrow_exception(result.failure); }), u"Cannot open file "_s + path);
    QVERIFY(document.isLoaded());
    QVERIFY(!document.diskStamp().exists());
    QCOMPARE(document.kind(), newTextKind(TextFormat::Records));

    const FileDocument::SaveResult saved = document.save(splitAt("A\r\nB\r\n"_ba, 2), {});
    QCOMPARE(saved.outcome, SaveOutcome::Saved);
    QCOMPARE(contentOf(path), "A\0B\0\0"_ba);
    QCOMPARE(document.diskStamp(), stampOf(path));
}

void TestFileDocument::notLoadedReasons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");

    const QString missingFolder = dir.filePath(u"missing/notes.txt"_s);
    QTest::newRow("folder missing") << missingFolder << u"Cannot open file "_s + missingFolder
                                    << u"the file does not exist"_s;
    const QString folder = dir.filePath(u"folder.txt"_s);
    QVERIFY(QDir().mkpath(folder));
    QTest::newRow("folder") << folder << u"Cannot open file "_s + folder << u"not a regular file"_s;
    const QString fifo = dir.filePath(u"fifo.txt"_s);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("FIFO") << fifo << u"Cannot open file "_s + fifo << u"not a regular file"_s;
}

// A file that is there but could not be read is not loaded, with the reason
// why, and the failure comes back for the caller to show.
void TestFileDocument::notLoadedReasons()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(QString, reason);

    FileDocument document;
    MemorySink sink;
    const FileDocument::OpenResult result = document.open(path, sink);
    QCOMPARE(result.state, State::NotLoaded);
    QVERIFY(result.failure);
    QCOMPARE(errorOf([&] { std::rethrow_exception(result.failure); }), message);
    QVERIFY(!document.isLoaded());
    QCOMPARE(document.loadState(), State::NotLoaded);
    QCOMPARE(document.notLoadedReason(), reason);
    QVERIFY(!document.isReadOnly());
}

// Cancelled through its progress, a load is one that failed, with nothing
// to show.
void TestFileDocument::cancelledOpenIsNotLoaded()
{
    const QString path = file(u"notes.txt"_s, QByteArray(1000, 'a'));
    FileDocument document;
    MemorySink sink;
    const FileDocument::OpenResult result =
        document.open(path, sink, [](int percent) { return percent < 50; }, LoadOptions{100});
    QCOMPARE(result.state, State::NotLoaded);
    QVERIFY(!result.failure);
    QCOMPARE(document.notLoadedReason(), u"cancelled"_s);
    QCOMPARE(sink.text, QByteArray());
    QVERIFY(!sink.finished);
}

void TestFileDocument::failedOpenLeavesSinkEmpty_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file too large") << u"notes.txt"_s << QByteArray(100, 'a') << u"the file is larger than 2 GB"_s;
    QTest::newRow("text too large") << u"bio.dat"_s << QByteArray(60, '\t') + '\0'
                                    << u"its text would be larger than 2 GB"_s;
}

// A text larger than the sink holds is refused with the sink's own failure,
// whether the file is too large or only its text.
void TestFileDocument::failedOpenLeavesSinkEmpty()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    FileDocument document;
    MemorySink sink;
    sink.limit = 99;
    const FileDocument::OpenResult result = document.open(file(name, content), sink);
    QCOMPARE(result.state, State::NotLoaded);
    QVERIFY(result.failure);
    try {
        std::rethrow_exception(result.failure);
    } catch (const FileError &error) {
        QCOMPARE(error.message(), u"too large"_s);
        QCOMPARE(error.reason(), reason);
    }
    QCOMPARE(document.notLoadedReason(), reason);
    QCOMPARE(sink.text, QByteArray());
}

void TestFileDocument::savesAsItWasRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("record file") << u"bio.dat"_s << "A\0B\0\0"_ba << "C<10>\r\n"_ba << "A\0B\0C\n\0\0"_ba;
    QTest::newRow("record file without its closing 0") << u"bio.dat"_s << "A\0B\0"_ba << "C\r\n"_ba
                                                       << "A\0B\0C\0"_ba;
    QTest::newRow("plain, CR LF") << u"notes.txt"_s << "one\r\n"_ba << "two\r\n"_ba << "one\r\ntwo\r\n"_ba;
    QTest::newRow("plain, 8-bit") << u"latin.txt"_s << "caf\xe9\n"_ba << "\x80"_ba << "caf\xe9\n\x80"_ba;
}

// What is saved is the text, turned back into records for a record file,
// read from both parts of the source and in pieces of any size.
void TestFileDocument::savesAsItWasRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, appended);
    QFETCH(QByteArray, saved);

    const QString path = file(name, content);
    FileDocument document;
    MemorySink sink;
    QVERIFY(!document.open(path, sink).failure);
    const QByteArray text = sink.text + appended;
    for (qsizetype gap : {qsizetype(0), text.size() / 2, text.size()}) {
        document.setUnsavedChanges(true);
        QList<int> percents;
        const FileDocument::SaveResult result =
            document.save(splitAt(text, gap), stampOf(path), [&](int percent) { percents.append(percent); });
        QCOMPARE(result.outcome, SaveOutcome::Saved);
        QVERIFY(!result.failure);
        QCOMPARE(contentOf(path), saved);
        QCOMPARE(result.stamp, stampOf(path));
        QCOMPARE(document.diskStamp(), result.stamp);
        QVERIFY(!document.hasUnsavedChanges());
        QVERIFY(document.isModified());
        QVERIFY(!percents.isEmpty());
        QCOMPARE(percents.last(), 100);
    }
}

// A save replaces only the version of the file it was given: one that
// another program wrote meanwhile is told of, and left as it is.
void TestFileDocument::saveIsRefusedWhenChangedOnDisk()
{
    const QString path = file(u"notes.txt"_s, "old\n"_ba);
    FileDocument document;
    MemorySink sink;
    QVERIFY(!document.open(path, sink).failure);
    const FileStamp read = document.diskStamp();
    QVERIFY(document.isOwnVersion(stampOf(path)));
    writeContent(path, "theirs\n"_ba);
    touchLater(path);
    const FileStamp theirs = stampOf(path);
    QVERIFY(!document.isOwnVersion(theirs));

    document.setUnsavedChanges(true);
    const KeptFile kept(QFileInfo(path).path());
    const FileDocument::SaveResult refused = document.save(splitAt("mine\n"_ba, 0), read);
    QCOMPARE(refused.outcome, SaveOutcome::ChangedOnDisk);
    QCOMPARE(refused.stamp, theirs);
    QVERIFY(kept.isAsItWas());
    QCOMPARE(document.diskStamp(), read);
    QVERIFY(document.hasUnsavedChanges());

    // Told to, it replaces the version found.
    const FileDocument::SaveResult saved = document.save(splitAt("mine\n"_ba, 0), refused.stamp);
    QCOMPARE(saved.outcome, SaveOutcome::Saved);
    QCOMPARE(contentOf(path), "mine\n"_ba);
    QVERIFY(document.isOwnVersion(stampOf(path)));
}

void TestFileDocument::failedSaveTellsWhy()
{
    const QString path = file(u"notes.txt"_s, "old\n"_ba);
    FileDocument document;
    MemorySink sink;
    QVERIFY(!document.open(path, sink).failure);
    const FileStamp read = document.diskStamp();
    // The folder is gone: no new file can be made in it.
    removeTree(QFileInfo(path).path());
    document.setUnsavedChanges(true);
    const FileDocument::SaveResult result = document.save(splitAt("new\n"_ba, 0), {});
    QCOMPARE(result.outcome, SaveOutcome::Failed);
    QVERIFY(result.failure);
    QVERIFY(errorOf([&] { std::rethrow_exception(result.failure); }).startsWith(u"Cannot "_s));
    QCOMPARE(document.diskStamp(), read);
    QVERIFY(document.hasUnsavedChanges());
}

// Edits saved still count as the document's, so that closing asks, until
// the file is read again.
void TestFileDocument::editsCountUntilReloaded()
{
    const QString path = file(u"notes.txt"_s, "old\n"_ba);
    FileDocument document;
    MemorySink sink;
    QVERIFY(!document.open(path, sink).failure);
    QVERIFY(!document.isModified());
    document.setUnsavedChanges(true);
    QVERIFY(document.isModified() && document.hasUnsavedChanges());
    QCOMPARE(document.save(splitAt("new\n"_ba, 0), document.diskStamp()).outcome, SaveOutcome::Saved);
    QVERIFY(document.isModified() && !document.hasUnsavedChanges());
    MemorySink again;
    QCOMPARE(document.reload(again).outcome, ReloadOutcome::Reloaded);
    QVERIFY(!document.isModified());
}

void TestFileDocument::reloadReadsTheNewVersion()
{
    const QString path = file(u"notes.txt"_s, "old\n"_ba);
    FileDocument document;
    MemorySink sink;
    QVERIFY(!document.open(path, sink).failure);
    writeContent(path, "caf\xe9\r\n"_ba);
    touchLater(path);
    MemorySink again;
    const FileDocument::ReloadResult result = document.reload(again);
    QCOMPARE(result.outcome, ReloadOutcome::Reloaded);
    QVERIFY(!result.failure);
    QCOMPARE(again.text, "caf\xe9\r\n"_ba);
    QCOMPARE(document.kind().encoding.name(), u"Windows-1252"_s);
    QCOMPARE(document.kind().lineBreak, LineBreak::CrLf);
    QCOMPARE(document.diskStamp(), stampOf(path));
    QCOMPARE(document.loadState(), State::Loaded);

    // A reload that fails leaves the document as it was, and tells why.
    const FileStamp known = document.diskStamp();
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    MemorySink failed;
    const FileDocument::ReloadResult failure = document.reload(failed);
    QCOMPARE(failure.outcome, ReloadOutcome::Failed);
    QVERIFY(failure.failure);
    QCOMPARE(errorOf([&] { std::rethrow_exception(failure.failure); }), u"Cannot open file "_s + path);
    QCOMPARE(document.loadState(), State::Loaded);
    QCOMPARE(document.diskStamp(), known);
    QCOMPARE(document.notLoadedReason(), QString());
}

void TestFileDocument::cancelledReloadKeepsAll()
{
    const QString path = file(u"notes.txt"_s, "old\n"_ba);
    FileDocument document;
    MemorySink sink;
    QVERIFY(!document.open(path, sink).failure);
    document.setUnsavedChanges(true);
    QCOMPARE(document.save(splitAt("saved\n"_ba, 0), document.diskStamp()).outcome, SaveOutcome::Saved);
    const FileStamp known = document.diskStamp();
    writeContent(path, QByteArray(1000, 'n'));
    touchLater(path);
    MemorySink again;
    const FileDocument::ReloadResult result = document.reload(again, [](int) { return false; }, LoadOptions{100});
    QCOMPARE(result.outcome, ReloadOutcome::Cancelled);
    QVERIFY(!result.failure);
    QCOMPARE(document.loadState(), State::Loaded);
    QCOMPARE(document.diskStamp(), known);
    QVERIFY(document.isModified());
}

// Read-only as the user sees it: a file the user may not write, found as it
// is opened and again after each save.
void TestFileDocument::readOnlyFile()
{
    const QString path = file(u"notes.txt"_s, "text\n"_ba);
    QVERIFY(handToOrdinaryUser(QFileInfo(path).path()));
    QVERIFY(handToOrdinaryUser(path));
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QString outcome = outcomeAsOrdinaryUser([&] {
        FileDocument document;
        MemorySink sink;
        if (document.open(path, sink).failure || !document.isReadOnly())
            throw std::runtime_error("not read-only once opened");
        chmod(QFile::encodeName(path).constData(), 0644);
        document.setUnsavedChanges(true);
        const FileDocument::SaveResult saved = document.save(splitAt("new\n"_ba, 0), document.diskStamp());
        if (saved.failure)
            std::rethrow_exception(saved.failure);
        if (document.isReadOnly())
            throw std::runtime_error("read-only once saved");
    });
    QCOMPARE(outcome, u"<no error>"_s);
    QCOMPARE(contentOf(path), "new\n"_ba);
}

// A crash copy to remove goes once the file is saved, not before, and not
// after a save that failed; a reload forgets it.
void TestFileDocument::crashCopyRemovedOnceSaved()
{
    const QString path = file(u"notes.txt"_s, "text\n"_ba);
    const QString copyPath = QFileInfo(path).path() + u"/.notes.txt.crash-copy-Ab12Cd"_s;
    writeContent(copyPath, "old\n"_ba);
    FileDocument document;
    MemorySink sink;
    QVERIFY(!document.open(path, sink).failure);
    document.removeWhenSaved(CrashCopy{copyPath, 0});
    QCOMPARE(document.crashCopyToRemove()->path, copyPath);

    writeContent(path, "theirs\n"_ba);
    touchLater(path);
    QCOMPARE(document.save(splitAt("x\n"_ba, 0), document.diskStamp()).outcome, SaveOutcome::ChangedOnDisk);
    QVERIFY(QFile::exists(copyPath));
    QCOMPARE(document.save(splitAt("x\n"_ba, 0), stampOf(path)).outcome, SaveOutcome::Saved);
    QVERIFY(!QFile::exists(copyPath));
    QVERIFY(!document.crashCopyToRemove());

    writeContent(copyPath, "old\n"_ba);
    document.removeWhenSaved(CrashCopy{copyPath, 0});
    MemorySink again;
    QCOMPARE(document.reload(again).outcome, ReloadOutcome::Reloaded);
    QVERIFY(!document.crashCopyToRemove());
    QCOMPARE(document.save(splitAt("y\n"_ba, 0), document.diskStamp()).outcome, SaveOutcome::Saved);
    QVERIFY(QFile::exists(copyPath));
}

// Restoring reads the copy, takes the file's version on disk as the one it
// may replace, and removes the copy once saved.
void TestFileDocument::restoreShowsTheCopy()
{
    const QString path = file(u"notes.txt"_s, "half new"_ba);
    const QString copyPath = QFileInfo(path).path() + u"/.notes.txt.crash-copy-Ab12Cd"_s;
    writeContent(copyPath, "old\nlines"_ba);
    FileDocument document;
    MemorySink sink;
    const FileDocument::OpenResult result = document.restore(path, CrashCopy{copyPath, 0}, sink);
    QCOMPARE(result.state, State::Loaded);
    QCOMPARE(sink.text, "old\nlines"_ba);
    QCOMPARE(document.path(), path);
    QCOMPARE(document.diskStamp(), stampOf(path));
    QCOMPARE(document.crashCopyToRemove()->path, copyPath);

    document.setUnsavedChanges(true);
    QCOMPARE(document.save(splitAt(sink.text, 3), document.diskStamp()).outcome, SaveOutcome::Saved);
    QCOMPARE(contentOf(path), "old\nlines"_ba);
    QVERIFY(!QFile::exists(copyPath));

    // A copy that is gone leaves the file not loaded, but the file's own
    // path.
    FileDocument missing;
    MemorySink nothing;
    const FileDocument::OpenResult gone = missing.restore(path, CrashCopy{copyPath, 0}, nothing);
    QCOMPARE(gone.state, State::NotLoaded);
    QCOMPARE(missing.path(), path);
    QVERIFY(!missing.crashCopyToRemove());
}

QTEST_GUILESS_MAIN(TestFileDocument)
#include "tst_filedocument.moc"
