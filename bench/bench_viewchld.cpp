// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and saving large files in a shown view window, each beside its
// floor: for opening, the final text handed to a fresh editor in one call
// (undo off, room allocated once, modification events off); for saving
// after an edit, the editor's bytes written to a new file beside it, synced
// and renamed. Also the cost of a keystroke at the end
// of the 100 MB text, 8-bit and UTF-8, opening record files of 10 MB to
// 1 GB, and enormous lines: opening them and the CPU they take while the
// caret blinks; refusing a file too large to hold; and opening, a key at the
// end and saving of a 1 GB plain file, where the machine has the room.
#include "benchfiles.h"
#include "benchmemory.h"
#include "benchview.h"
#include "biofile.h"
#include "escapemarks.h"
#include "fileerror.h"
#include "memo.h"
#include "memodocument.h"
#include "textlayout.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// A text file of about the same size as the record file: 1,000,000 lines
// with LF line ends, as most text files on this system have.
QByteArray generatedTextFile(qsizetype size = 100 * 1000 * 1000)
{
    QRandomGenerator random(11);
    QByteArray file;
    file.reserve(size + 200);
    while (file.size() < size) {
        for (int n = random.bounded(20, 181); n > 0; --n)
            file.append(char(random.bounded(32, 256)));
        file.append('\n');
    }
    return file;
}

// A UTF-8 text file of about the same size: lines of words of 3 to 12
// letters, some of them two, three or four bytes long, with LF line ends.
QByteArray generatedUtf8File(qsizetype size = 100 * 1000 * 1000)
{
    static const char *const letters[] = {"a", "e", "n", "r", "s", "t", "o", "l", "\xc3\xa9", "\xc3\xbc", "\xc3\x9f",
                                          "\xe2\x9c\x93", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
    QRandomGenerator random(13);
    QByteArray file;
    file.reserve(size + 400);
    while (file.size() < size) {
        for (int words = random.bounded(3, 30); words > 0; --words) {
            for (int n = random.bounded(3, 13); n > 0; --n)
                file.append(letters[random.bounded(int(std::size(letters)))]);
            file.append(' ');
        }
        file.append('\n');
    }
    return file;
}

TextMeasure measureOf(const QByteArray &file, TextFormat format)
{
    TextMeasurer measurer(format);
    measurer.add(file);
    return measurer.finish();
}

QByteArray shownText(const QByteArray &file, TextFormat format)
{
    QByteArray text;
    TextDecoder decoder(format);
    decoder.decode(file, text);
    decoder.finish(text);
    return text;
}

// A file and the text it shows, each on disk.
struct BenchFile
{
    QString path;
    QString shownPath;
    qint64 size = 0;
    qint64 longestLine = 0;
    TextKind kind;
};

BenchFile writeBenchFiles(const QTemporaryDir &dir, const QString &name, const QByteArray &file, TextFormat format)
{
    BenchFile written;
    written.size = file.size();
    const TextMeasure measure = measureOf(file, format);
    written.longestLine = measure.longestLine;
    written.kind = measure.kind;
    written.path = writeBenchFile(dir, name, file);
    written.shownPath = writeBenchFile(dir, name + QStringLiteral(".shown"), shownText(file, format));
    return written;
}

struct Files
{
    QTemporaryDir dir;
    BenchFile records;
    BenchFile plain;
    BenchFile utf8;
    QString enormousRecord;
    QString enormousPlainLine;
    QString scaled[3];

    Files()
    {
        const QByteArray recordFile = generatedRecordFile();
        records = writeBenchFiles(dir, QStringLiteral("bio.dat"), recordFile, TextFormat::Records);
        plain = writeBenchFiles(dir, QStringLiteral("plain.txt"), generatedTextFile(), TextFormat::PlainText);
        utf8 = writeBenchFiles(dir, QStringLiteral("utf8.txt"), generatedUtf8File(), TextFormat::PlainText);
        QDir(dir.path()).mkpath(QStringLiteral("long"));
        enormousRecord = writeBenchFile(dir, QStringLiteral("long/bio.dat"),
                                        QByteArray(10 * 1000 * 1000, '\xff') + QByteArray(2, '\0'));
        enormousPlainLine = writeBenchFile(dir, QStringLiteral("line.txt"), QByteArray("word ").repeated(2000000));
        writeScaledFiles(recordFile);
    }

    // 10 MB: the first records of the 100 MB file; 1 GB: ten of them.
    void writeScaledFiles(const QByteArray &recordFile)
    {
        const qsizetype tenth = recordFile.indexOf('\0', recordFile.size() / 10) + 1;
        for (int i = 0; i < 3; ++i)
            QDir(dir.path()).mkpath(QStringLiteral("scaled%1").arg(i));
        scaled[0] = writeBenchFile(dir, QStringLiteral("scaled0/bio.dat"), recordFile.first(tenth) + '\0');
        scaled[1] = records.path;
        scaled[2] = writeBenchFile(dir, QStringLiteral("scaled2/bio.dat"), QByteArrayList(10, recordFile));
    }
};

Files &files()
{
    static Files instance;
    return instance;
}

QString tenTimes(const QString &path, const QString &name)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return writeBenchFile(files().dir, name, QByteArrayList(10, source.readAll()));
}

// The 100 MB plain file ten times over, written when first needed: its
// kind and its longest line are the 100 MB file's.
const BenchFile &gigabytePlain()
{
    static const BenchFile file = [] {
        const BenchFile &plain = files().plain;
        QDir(files().dir.path()).mkpath(QStringLiteral("1GB"));
        BenchFile big = plain;
        big.path = tenTimes(plain.path, QStringLiteral("1GB/plain.txt"));
        big.shownPath = tenTimes(plain.shownPath, QStringLiteral("1GB/plain.txt.shown"));
        big.size = QFileInfo(big.path).size();
        return big;
    }();
    return file;
}

// Runs a benchmark of the 1 GB file, or skips it saying why.
template <typename Run>
void withGigabyte(benchmark::State &state, Run run)
{
    if (!skippedWithoutRoomForGigabyte(state))
        run(gigabytePlain());
}

// The caret at the start of the middle line, where an edit leaves the
// editor's gap.
void placeCaretInTheMiddle(QsciScintilla *editor)
{
    editor->setFocus();
    const long middle = editor->SendScintilla(Sci::SCI_GETLINECOUNT) / 2;
    editor->SendScintilla(Sci::SCI_GOTOLINE, middle);
}

void reportMemory(benchmark::State &state, const PeakMemory &peak, qint64 fileSize)
{
    state.counters["peak_MB"] = peak.grownMb();
    state.counters["peak_per_file_size"] = peak.grownMb() * 1024 * 1024 / double(fileSize);
}

// The text that the file shows, read whole and handed in one call to the
// editor of a view window, in a document made as opening makes it: room for
// the text, its kind and no style bytes for short lines.
void OpenFloor(benchmark::State &state, const BenchFile &file)
{
    for (auto _ : state) {
        PeakMemory peak;
        auto *view = new TfrmViewForm;
        const std::unique_ptr<QMdiSubWindow> window(benchArea().addSubWindow(view));
        window->showMaximized();
        QsciScintilla *editor = view->Memo1();
        QFile shown(file.shownPath);
        shown.open(QIODevice::ReadOnly);
        const QByteArray text = shown.readAll();
        const ChangeNotificationsOff quiet(editor);
        replaceDocument(editor, text.size() + 64 * 1024, needsStyledLayout(file.longestLine));
        setTextKind(editor, file.kind);
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0);
        editor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
        waitForFirstPaint(editor);
        reportMemory(state, peak, file.size);
    }
}

void Open(benchmark::State &state, const QString &path, qint64 size)
{
    for (auto _ : state) {
        PeakMemory peak;
        const auto window = openView(path);
        reportMemory(state, peak, size);
    }
}

// The safe save's least: the editor's text as it lies on both sides of its
// gap written to a new file in the file's folder, synced, and renamed over
// the file that the last round wrote, after the same edit as Save makes.
void SaveFloor(benchmark::State &state, const BenchFile &file)
{
    const auto window = openView(file.path);
    QsciScintilla *editor = viewOf(window)->Memo1();
    const QString output = QFileInfo(file.path).absolutePath() + QStringLiteral("/floor.out");
    placeCaretInTheMiddle(editor);
    const auto writeNew = [&] {
        const long length = editor->length();
        const long gap = editor->SendScintilla(Sci::SCI_GETGAPPOSITION);
        const auto part = [&](long start, long size) {
            return QByteArrayView(reinterpret_cast<const char *>(editor->SendScintilla(Sci::SCI_GETRANGEPOINTER, start, size)), size);
        };
        replaceBySyncedNewFile(output, {part(0, gap), part(gap, length - gap)});
    };
    writeNew();
    for (auto _ : state) {
        PeakMemory peak;
        QTest::keyClick(editor, Qt::Key_X);
        writeNew();
        reportMemory(state, peak, file.size);
    }
    QFile::remove(output);
    editor->setModified(false);
}

// A copy of the file with a second name, which a save writes in place.
QString fileWithTwoNames(const BenchFile &file)
{
    const QString folder = QFileInfo(file.path).absolutePath() + QStringLiteral("/in place");
    const QString path = folder + QLatin1Char('/') + QFileInfo(file.path).fileName();
    QDir().mkpath(folder);
    if (!QFileInfo::exists(path) && !QFile::copy(file.path, path))
        qFatal("cannot write %s", qPrintable(path));
    if (link(QFile::encodeName(path).constData(), QFile::encodeName(folder + QStringLiteral("/second name")).constData()) != 0 &&
        errno != EEXIST)
        qFatal("cannot link %s", qPrintable(path));
    return path;
}

// The least of a safe save in place: the old content copied to a new file
// beside it and synced, the editor's text as it lies on both sides of its
// gap written over the file, which is cut to its length and synced, and the
// copy removed, after the same edit as Save makes.
void SaveInPlaceFloor(benchmark::State &state, const BenchFile &file)
{
    const QString path = fileWithTwoNames(file);
    const auto window = openView(path);
    QsciScintilla *editor = viewOf(window)->Memo1();
    placeCaretInTheMiddle(editor);
    const QByteArray name = QFile::encodeName(path);
    const QByteArray copyName = name + ".copy";
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        PeakMemory peak;
        QTest::keyClick(editor, Qt::Key_X);
        const int target = open(name.constData(), O_RDWR | O_CLOEXEC);
        const int copy = open(copyName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (target < 0 || copy < 0)
            qFatal("cannot write %s", name.constData());
        for (ssize_t count; (count = read(target, buffer.data(), buffer.size())) > 0;)
            if (write(copy, buffer.data(), size_t(count)) != count)
                qFatal("cannot copy %s", name.constData());
        const long length = editor->length();
        const long gap = editor->SendScintilla(Sci::SCI_GETGAPPOSITION);
        const auto part = [&](long start, long size) {
            return QByteArrayView(reinterpret_cast<const char *>(editor->SendScintilla(Sci::SCI_GETRANGEPOINTER, start, size)), size);
        };
        qint64 at = 0;
        for (const QByteArrayView written : {part(0, gap), part(gap, length - gap)}) {
            if (pwrite(target, written.data(), size_t(written.size()), at) != written.size())
                qFatal("cannot write %s", name.constData());
            at += written.size();
        }
        if (fsync(copy) != 0 || close(copy) != 0 || ftruncate(target, at) != 0 || fsync(target) != 0 || close(target) != 0 ||
            unlink(copyName.constData()) != 0)
            qFatal("cannot write %s", name.constData());
        reportMemory(state, peak, file.size);
    }
    editor->setModified(false);
}

// One key typed in the middle of the text, and the file saved: by a new file
// renamed over it, or in place where it has a second name.
void Save(benchmark::State &state, const BenchFile &file, bool inPlace = false)
{
    const auto window = openView(inPlace ? fileWithTwoNames(file) : file.path);
    TfrmViewForm *view = viewOf(window);
    placeCaretInTheMiddle(view->Memo1());
    for (auto _ : state) {
        PeakMemory peak;
        QTest::keyClick(view->Memo1(), Qt::Key_X);
        view->SaveFile();
        reportMemory(state, peak, file.size);
    }
}

// One key typed at the end of the text, and the editor painted; with the
// escapes of a record file drawn apart or not.
void Keystroke(benchmark::State &state, const QString &path, bool escapesShown = true)
{
    const auto window = openView(path);
    QsciScintilla *editor = viewOf(window)->Memo1();
    if (!escapesShown)
        editor->findChild<EscapeMarks *>()->setShown(false);
    editor->setFocus();
    editor->SendScintilla(Sci::SCI_DOCUMENTEND);
    for (auto _ : state) {
        QTest::keyClick(editor, Qt::Key_X);
        editor->viewport()->repaint();
    }
    editor->setModified(false);
}

void CtrlEnd(benchmark::State &state, const QString &path)
{
    const auto window = openView(path);
    QsciScintilla *editor = viewOf(window)->Memo1();
    editor->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        editor->SendScintilla(Sci::SCI_DOCUMENTSTART);
        editor->viewport()->repaint();
        state.ResumeTiming();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        editor->viewport()->repaint();
    }
}

// The CPU that the program takes over two seconds of doing nothing but
// blinking the caret, in percent of one core.
void Idle(benchmark::State &state, const QString &path)
{
    const auto window = openView(path);
    viewOf(window)->Memo1()->setFocus();
    for (auto _ : state) {
        const double before = processCpuSeconds();
        QTest::qWait(2000);
        state.counters["idle_cpu_percent"] = (processCpuSeconds() - before) / 2 * 100;
    }
}

// A file larger than an editor holds is refused by its size, without
// reading it: beside the floor of asking for that size.
QString tooLargeFile()
{
    static const QString path = [] {
        const QString written = files().dir.filePath(QStringLiteral("large/bio.dat"));
        QDir(files().dir.path()).mkpath(QStringLiteral("large"));
        QFile file(written);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(1) << 31))
            qFatal("cannot write %s", qPrintable(written));
        return written;
    }();
    return path;
}

void RefuseTooLargeFloor(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QFileInfo(tooLargeFile()).size());
}

void RefuseTooLarge(benchmark::State &state)
{
    auto *view = new TfrmViewForm;
    const std::unique_ptr<QMdiSubWindow> window(benchArea().addSubWindow(view));
    window->show();
    for (auto _ : state) {
        try {
            view->LoadFile(tooLargeFile());
        } catch (const FileError &) {
        }
    }
}

void registerBenchmarks()
{
    const Files &f = files();
    const auto add = [](const std::string &name, auto &&function) {
        return benchmark::RegisterBenchmark(name.c_str(), function)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (const auto &[kind, file] : {std::pair{"records", &f.records}, std::pair{"plain", &f.plain}}) {
        const std::string suffix = std::string("/") + kind;
        add("OpenFloor" + suffix, [file = file](benchmark::State &s) { OpenFloor(s, *file); });
        add("Open" + suffix, [file = file](benchmark::State &s) { Open(s, file->path, file->size); });
        add("SaveFloor" + suffix, [file = file](benchmark::State &s) { SaveFloor(s, *file); });
        add("Save" + suffix, [file = file](benchmark::State &s) { Save(s, *file); });
        add("SaveInPlaceFloor" + suffix, [file = file](benchmark::State &s) { SaveInPlaceFloor(s, *file); });
        add("SaveInPlace" + suffix, [file = file](benchmark::State &s) { Save(s, *file, true); });
        add("Keystroke" + suffix, [file = file](benchmark::State &s) { Keystroke(s, file->path); })->Iterations(50);
        add("Keystroke" + suffix + "/escapes_not_drawn", [file = file](benchmark::State &s) {
            Keystroke(s, file->path, false);
        })->Iterations(50);
        add("CtrlEnd" + suffix, [file = file](benchmark::State &s) { CtrlEnd(s, file->path); })->Iterations(20);
    }
    // UTF-8 text is shown as UTF-8.
    add("Open/utf8", [file = &f.utf8](benchmark::State &s) { Open(s, file->path, file->size); });
    add("Keystroke/utf8", [file = &f.utf8](benchmark::State &s) { Keystroke(s, file->path); })->Iterations(50);
    const char *scales[] = {"10MB", "100MB", "1GB"};
    for (int i = 0; i < 3; ++i) {
        const QString path = f.scaled[i];
        add(std::string("OpenScaled/records/") + scales[i],
            [path](benchmark::State &s) { Open(s, path, QFileInfo(path).size()); })
            ->Iterations(1);
    }
    for (const auto &[kind, path] : {std::pair{"records", f.enormousRecord}, std::pair{"plain", f.enormousPlainLine}}) {
        const std::string suffix = std::string("/") + kind;
        add("OpenEnormousLine" + suffix, [path = path](benchmark::State &s) { Open(s, path, QFileInfo(path).size()); })
            ->Iterations(1);
        add("IdleEnormousLine" + suffix, [path = path](benchmark::State &s) { Idle(s, path); })->Iterations(1);
    }
    add("OpenFloor/plain/1GB", [](benchmark::State &s) {
        withGigabyte(s, [&](const BenchFile &file) { OpenFloor(s, file); });
    })->Iterations(1);
    add("Open/plain/1GB", [](benchmark::State &s) {
        withGigabyte(s, [&](const BenchFile &file) { Open(s, file.path, file.size); });
    })->Iterations(1);
    add("Keystroke/plain/1GB", [](benchmark::State &s) {
        withGigabyte(s, [&](const BenchFile &file) { Keystroke(s, file.path); });
    })->Iterations(20);
    add("SaveFloor/plain/1GB", [](benchmark::State &s) {
        withGigabyte(s, [&](const BenchFile &file) { SaveFloor(s, file); });
    })->Iterations(1);
    add("Save/plain/1GB", [](benchmark::State &s) {
        withGigabyte(s, [&](const BenchFile &file) { Save(s, file); });
    })->Iterations(1);
    add("RefuseTooLargeFloor", RefuseTooLargeFloor);
    add("RefuseTooLarge", RefuseTooLarge);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
