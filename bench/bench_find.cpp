// SPDX-License-Identifier: GPL-3.0-or-later
// Find, Replace All and its undo in the 100 MB record file, each beside its
// floor measured in the same run: memmem over the editor's own bytes, where
// they lie on both sides of its gap, for the same text. Replace All, its
// Undo and its Redo also in a 101 MB plain file of words with a match every
// 1.3 kB, and Find at its end in that file and in ten of it, 1 GB, where the
// machine has the room. Also a keystroke at the end of the text with the find
// bar open and closed, and a regular expression's Replace All with groups
// over 1 MB and 100 MB of digit pairs, beside the plain Replace All of as many
// matches in the same text.
//
// Needs a display: tests/xserver start DIR, then
// tests/xserver run DIR build/bench/bench_find
#include "benchfiles.h"
#include "benchmemory.h"
#include "editoraccess.h"
#include "editorsearch.h"
#include "mainbio.h"
#include "memo.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string.h>
#include <time.h>

namespace {

using Sci = QsciScintillaBase;

// The only place in the file where this stands: its last record, or the
// last line of a plain file.
const QByteArray lastRecord = "Here ends the book of Ysolde of Valdrenn, written 1187-05-17.";
const QByteArray needle = "Ysolde of Valdrenn";

QByteArray recordFileEndingWithNeedle()
{
    QByteArray file = generatedRecordFile();
    file.chop(1);
    file += lastRecord + '\0' + '\0';
    return file;
}

// About 101 MB of lines of words, one "and" in about 1,260 bytes: some
// 80,000 of them. "Ysolde" is not among the words.
QByteArray plainFileOfWords()
{
    const QByteArrayList words{"the", "of", "river", "stone", "Valdrenn", "to", "in", "was", "her", "that",
                               "winter", "road", "it", "with", "for", "his", "on", "at", "by", "book"};
    QRandomGenerator random(11);
    QByteArray file;
    constexpr qsizetype size = 101 * 1000 * 1000;
    file.reserve(size + 200);
    qsizetype nextAnd = 0;
    while (file.size() < size) {
        for (int n = random.bounded(8, 16); n > 0; --n) {
            if (file.size() >= nextAnd) {
                file += "and ";
                nextAnd = file.size() + random.bounded(1000, 1520);
            }
            file += words[random.bounded(int(words.size()))] + ' ';
        }
        file.back() = '\n';
    }
    return file;
}

// One main window with the file open, kept for every benchmark; what the
// process grew by to open it and to hold it.
struct Editor
{
    QTemporaryDir dir;
    TfrmMain window;
    TfrmViewForm *view = nullptr;
    MemoEditor *memo = nullptr;
    TextFormat format;
    qint64 fileSize = 0;
    double openPeakMb = 0;
    double heldMb = 0;

    // The parts are let go before the file is opened, so that the memory
    // held after counts the editor's alone.
    Editor(const QString &name, TextFormat format, QByteArrayList parts) : format(format)
    {
        const QString path = writeBenchFile(dir, name, parts);
        parts.clear();
        fileSize = QFileInfo(path).size();
        window.resize(1000, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the main window is not shown");
        const PeakMemory memory;
        window.openFiles({path});
        view = static_cast<TfrmViewForm *>(window.findChild<QMdiArea *>()->currentSubWindow()->widget());
        memo = qobject_cast<MemoEditor *>(view->Memo1());
        // The gap where a user left it, some way into the text.
        putGapAt(memo->length() / 3);
        QApplication::processEvents();
        openPeakMb = memory.grownMb();
        malloc_trim(0);
        heldMb = statusValueKb("VmRSS") / 1024.0 - memory.beforeMb();
    }

    void putGapAt(long position)
    {
        memo->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(position), "x");
        memo->SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(position), 1L);
        memo->setModified(false);
    }
};

// The files that the benchmarks open: the record file ending with the
// needle, the plain file of words, and that file ten times over, 1 GB, each
// of the two ending with a line of the needle.
enum class HeldFile { Records, PlainWords, PlainWordsGigabyte };

std::unique_ptr<Editor> editorWith(HeldFile file)
{
    switch (file) {
    case HeldFile::Records:
        return std::make_unique<Editor>(QStringLiteral("bio.dat"), TextFormat::Records,
                                        QByteArrayList{recordFileEndingWithNeedle()});
    case HeldFile::PlainWords:
        return std::make_unique<Editor>(QStringLiteral("words.txt"), TextFormat::PlainText,
                                        QByteArrayList{plainFileOfWords(), lastRecord + '\n'});
    case HeldFile::PlainWordsGigabyte: {
        QByteArrayList parts(10, plainFileOfWords());
        parts.append(lastRecord + '\n');
        return std::make_unique<Editor>(QStringLiteral("words.txt"), TextFormat::PlainText, std::move(parts));
    }
    }
    Q_UNREACHABLE();
}

// Made for the first benchmark that needs it, and gone before the
// application; one file is open at a time.
std::unique_ptr<Editor> openEditor;
HeldFile heldFile = HeldFile::Records;

Editor &editorOf(HeldFile file)
{
    if (!openEditor || heldFile != file) {
        openEditor.reset();
        openEditor = editorWith(file);
        heldFile = file;
    }
    return *openEditor;
}

Editor &editor()
{
    return editorOf(HeldFile::Records);
}

// memmem over both parts of the editor's text, and across the gap.
qsizetype memmemFind(const EditorText &text, const QByteArray &what)
{
    for (const auto &[part, offset] : {std::pair{text.beforeGap, qsizetype(0)}, std::pair{text.afterGap, text.gap()}}) {
        if (const void *found = memmem(part.data(), size_t(part.size()), what.constData(), size_t(what.size())))
            return static_cast<const char *>(found) - part.data() + offset;
    }
    const QByteArray seam = text.bytes(std::max<qsizetype>(0, text.gap() - what.size() + 1),
                                       std::min(text.size(), text.gap() + what.size() - 1));
    return seam.indexOf(what);
}

double floorSeconds(const QByteArray &what, MemoEditor *memo)
{
    const EditorText text = editorText(memo);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(memmemFind(text, what));
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void FindFloor(benchmark::State &state, const QByteArray &what)
{
    const EditorText text = editorText(editor().memo);
    for (auto _ : state)
        benchmark::DoNotOptimize(memmemFind(text, what));
}

// Find from the start of the text, as Find Next does it, the match selected
// and scrolled into view; its time beside the floor's for `floorText`, and
// the memory that the process grew by to open the file and holds for it,
// beside the file's size.
void Find(benchmark::State &state, HeldFile file, const QString &typed, SearchOptions options,
          const QByteArray &floorText)
{
    const Editor &held = editorOf(file);
    MemoEditor *memo = held.memo;
    const double floor = floorSeconds(floorText, memo);
    std::vector<double> times;
    for (auto _ : state) {
        memo->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
        QElapsedTimer timer;
        timer.start();
        const TextSearch search(typed, options, held.format, encodingOf(memo));
        const FindOutcome outcome = findInEditor(memo, search, FindDirection::Forward);
        times.push_back(timer.nsecsElapsed() / 1e9);
        state.SetIterationTime(times.back());
        if ((outcome == FindOutcome::NotFound) != (floorText == "Ysolde of Valdrenx"))
            state.SkipWithError("found what is not there, or not what is");
    }
    std::sort(times.begin(), times.end());
    state.counters["floor_ms"] = floor * 1000;
    state.counters["median_per_floor"] = times[times.size() / 2] / floor;
    const double fileMb = held.fileSize / (1024.0 * 1024.0);
    state.counters["open_peak_per_file_size"] = held.openPeakMb / fileMb;
    state.counters["held_per_file_size"] = held.heldMb / fileMb;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Copying the whole text once: what taking back a change of all of it in one
// piece cannot go below.
double copyFloorSeconds(MemoEditor *memo)
{
    const EditorText text = editorText(memo);
    std::vector<double> times;
    QByteArray copy(text.size(), Qt::Uninitialized);
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        memcpy(copy.data(), text.beforeGap.data(), size_t(text.beforeGap.size()));
        memcpy(copy.data() + text.beforeGap.size(), text.afterGap.data(), size_t(text.afterGap.size()));
        benchmark::DoNotOptimize(copy.data());
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    return median(times);
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Runs a command on the editor and paints it; its time, the CPU time it
// took (which other programs on the machine disturb less), and the
// process's memory at its peak beside what it held before.
struct Measured
{
    double seconds;
    double cpuSeconds;
    double beforeMb;
    double peakMb;
    double peakPerBefore() const { return peakMb / beforeMb; }
};

template <typename Command>
Measured measure(MemoEditor *memo, Command command)
{
    const PeakMemory memory;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuSeconds();
    command();
    memo->viewport()->repaint();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const Measured measured{seconds, threadCpuSeconds() - cpuStart, memory.beforeMb(), memory.peakMb()};
    QApplication::processEvents();
    return measured;
}

// Replace All in the whole text and the editor painted, then its Undo and
// its Redo, each painted, and Undo again; the medians of each beside the
// floors, and the process's memory at the peak of each beside what it held
// before. Events are handled between them, as the program's loop would.
void ReplaceAll(benchmark::State &state, HeldFile file, const QString &typed, const QString &with)
{
    const Editor &held = editorOf(file);
    MemoEditor *memo = held.memo;
    const TextFormat format = held.format;
    SearchOptions options;
    options.matchCase = true;
    std::vector<double> replaceTimes, undoTimes, redoTimes, replaceCpu, undoCpu, redoCpu;
    double replacePeak = 0, undoPeak = 0, redoPeak = 0, undoBefore = 0, undoPeakMb = 0;
    qsizetype replaced = 0;
    const double scanFloor = floorSeconds("Ysolde of Valdrenx", memo);
    const double copyFloor = copyFloorSeconds(memo);
    for (auto _ : state) {
        memo->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
        const Measured replace = measure(memo, [&] {
            const TextSearch search(typed, options, format, encodingOf(memo));
            const Replacement replacement(with, false, format, encodingOf(memo));
            replaced = replaceAllInEditor(memo, search, replacement).count;
        });
        state.SetIterationTime(replace.seconds);
        const Measured undo = measure(memo, [memo] { memo->undo(); });
        const Measured redo = measure(memo, [memo] { memo->redo(); });
        memo->undo();
        QApplication::processEvents();
        replaceTimes.push_back(replace.seconds);
        undoTimes.push_back(undo.seconds);
        redoTimes.push_back(redo.seconds);
        replaceCpu.push_back(replace.cpuSeconds);
        undoCpu.push_back(undo.cpuSeconds);
        redoCpu.push_back(redo.cpuSeconds);
        replacePeak = std::max(replacePeak, replace.peakPerBefore());
        if (undo.peakPerBefore() >= undoPeak) {
            undoPeak = undo.peakPerBefore();
            undoBefore = undo.beforeMb;
            undoPeakMb = undo.peakMb;
        }
        redoPeak = std::max(redoPeak, redo.peakPerBefore());

    }
    memo->setModified(false);
    state.counters["matches"] = double(replaced);
    state.counters["replace_ms"] = median(replaceTimes) * 1000;
    state.counters["undo_ms"] = median(undoTimes) * 1000;
    state.counters["redo_ms"] = median(redoTimes) * 1000;
    state.counters["replace_cpu_ms"] = median(replaceCpu) * 1000;
    state.counters["undo_cpu_ms"] = median(undoCpu) * 1000;
    state.counters["redo_cpu_ms"] = median(redoCpu) * 1000;
    state.counters["undo_before_MB"] = undoBefore;
    state.counters["undo_peak_MB"] = undoPeakMb;
    state.counters["scan_floor_ms"] = scanFloor * 1000;
    state.counters["copy_floor_ms"] = copyFloor * 1000;
    state.counters["peak_per_before"] = replacePeak;
    state.counters["undo_peak_per_before"] = undoPeak;
    state.counters["redo_peak_per_before"] = redoPeak;
}

// A plain text file of lines of digit pairs, about `size` bytes, open in a
// main window of its own.
struct DigitsEditor
{
    QTemporaryDir dir;
    TfrmMain window;
    MemoEditor *memo = nullptr;

    explicit DigitsEditor(qsizetype size)
    {
        const QByteArray line = QByteArray("12 ").repeated(20) + "\r\n";
        const QString path = writeBenchFile(dir, QStringLiteral("digits.txt"), line.repeated(size / line.size()));
        window.resize(1000, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the main window is not shown");
        window.openFiles({path});
        memo = qobject_cast<MemoEditor *>(
            static_cast<TfrmViewForm *>(window.findChild<QMdiArea *>()->currentSubWindow()->widget())->Memo1());
        QApplication::processEvents();
    }
};

// Replace All from the start of the text, the editor painted; undone after,
// untimed. Seconds taken, and how many it replaced.
std::pair<double, qsizetype> timedReplaceAll(MemoEditor *memo, const QString &typed, const QString &with,
                                             bool regularExpression)
{
    SearchOptions options;
    options.matchCase = true;
    options.regularExpression = regularExpression;
    memo->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
    QElapsedTimer timer;
    timer.start();
    const TextSearch search(typed, options, TextFormat::PlainText, encodingOf(memo));
    const Replacement replacement(with, regularExpression, TextFormat::PlainText, encodingOf(memo));
    const qsizetype replaced = replaceAllInEditor(memo, search, replacement).count;
    memo->viewport()->repaint();
    const double seconds = timer.nsecsElapsed() / 1e9;
    QApplication::processEvents();
    memo->undo();
    memo->setModified(false);
    QApplication::processEvents();
    return {seconds, replaced};
}

// `(\d)(\d)` to `\2\1` beside its floor, "12" to "21": the same matches
// and the same result, found as plain text.
void ReplaceAllGroups(benchmark::State &state, qsizetype size)
{
    const DigitsEditor digits(size);
    std::vector<double> floors;
    std::vector<double> times;
    qsizetype matches = 0;
    qsizetype floorMatches = 0;
    for (auto _ : state) {
        const auto [floorSeconds, plainReplaced] =
            timedReplaceAll(digits.memo, QStringLiteral("12"), QStringLiteral("21"), false);
        const auto [seconds, replaced] =
            timedReplaceAll(digits.memo, QStringLiteral("(\\d)(\\d)"), QStringLiteral("\\2\\1"), true);
        floors.push_back(floorSeconds);
        times.push_back(seconds);
        state.SetIterationTime(seconds);
        matches = replaced;
        floorMatches = plainReplaced;
    }
    if (matches != floorMatches)
        state.SkipWithError("the expression and the plain text replaced different counts");
    std::sort(floors.begin(), floors.end());
    std::sort(times.begin(), times.end());
    state.counters["matches"] = double(matches);
    state.counters["floor_ms"] = floors[floors.size() / 2] * 1000;
    state.counters["median_per_floor"] = times[times.size() / 2] / floors[floors.size() / 2];
}

// Counts the paints of a widget and its children.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// One key typed at the end of the text, everything that waits for it
// painted, the find bar open or not; how often the bar itself was painted.
void Keystroke(benchmark::State &state, bool findBarOpen)
{
    Editor &e = editor();
    auto *findBar = e.window.findChild<QToolBar *>(QStringLiteral("findBar"));
    if (findBarOpen)
        e.window.mnuReplaceClick();
    else
        findBar->hide();
    e.memo->setFocus();
    e.memo->SendScintilla(Sci::SCI_DOCUMENTEND);
    QApplication::processEvents();
    PaintCounter barPaints;
    for (QWidget *part : findBar->findChildren<QWidget *>())
        part->installEventFilter(&barPaints);
    for (auto _ : state) {
        QTest::keyClick(e.memo, Qt::Key_X);
        e.memo->viewport()->repaint();
        e.window.statusBar()->repaint();
        QApplication::processEvents();
    }
    state.counters["find_bar_paints"] = barPaints.paints;
    for (int64_t typed = 0; typed < state.iterations(); ++typed)
        QTest::keyClick(e.memo, Qt::Key_Backspace);
    e.memo->setModified(false);
}

SearchOptions optionsOf(bool matchCase, bool regularExpression)
{
    SearchOptions options;
    options.matchCase = matchCase;
    options.regularExpression = regularExpression;
    return options;
}

void registerBenchmarks()
{
    const auto add = [](const std::string &name, auto &&function) {
        return benchmark::RegisterBenchmark(name.c_str(), function)->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    const QString typed = QString::fromLatin1(needle);
    benchmark::RegisterBenchmark("FindFloor/memmem", [](benchmark::State &s) { FindFloor(s, needle); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    add("Find/at_the_end/match_case", [typed](benchmark::State &s) {
        Find(s, HeldFile::Records, typed, optionsOf(true, false), needle);
    });
    add("Find/at_the_end/any_case", [typed](benchmark::State &s) {
        Find(s, HeldFile::Records, typed, optionsOf(false, false), needle);
    });
    add("Find/nowhere", [](benchmark::State &s) {
        Find(s, HeldFile::Records, QStringLiteral("Ysolde of Valdrenx"), optionsOf(false, false), "Ysolde of Valdrenx");
    });
    add("Find/regex/literal_run", [](benchmark::State &s) {
        Find(s, HeldFile::Records, QStringLiteral("Ysolde of V\\w+"), optionsOf(false, true), needle);
    });
    add("Find/regex/no_literal_run", [](benchmark::State &s) {
        Find(s, HeldFile::Records, QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}"), optionsOf(true, true), "1187-05-17");
    });
    add("ReplaceAll/same_length", [](benchmark::State &s) {
        ReplaceAll(s, HeldFile::Records, QStringLiteral("e"), QStringLiteral("E"));
    })->Iterations(5);
    add("ReplaceAll/longer", [](benchmark::State &s) {
        ReplaceAll(s, HeldFile::Records, QStringLiteral("e"), QString::fromUtf8("é"));
    })->Iterations(5);
    add("ReplaceAll/groups/1MB", [](benchmark::State &s) { ReplaceAllGroups(s, 1 << 20); })->Iterations(5);
    add("ReplaceAll/groups/100MB", [](benchmark::State &s) { ReplaceAllGroups(s, 100 << 20); })->Iterations(3);
    benchmark::RegisterBenchmark("Keystroke/find_bar_closed", [](benchmark::State &s) { Keystroke(s, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(100);
    benchmark::RegisterBenchmark("Keystroke/find_bar_open", [](benchmark::State &s) { Keystroke(s, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(100);
    // Last: the plain file takes the record file's place, and then the
    // plain file ten times over.
    add("ReplaceAll/plain_words/same_length", [](benchmark::State &s) {
        ReplaceAll(s, HeldFile::PlainWords, QStringLiteral("and"), QStringLiteral("AND"));
    })->Iterations(5);
    add("ReplaceAll/plain_words/longer", [](benchmark::State &s) {
        ReplaceAll(s, HeldFile::PlainWords, QStringLiteral("and"), QStringLiteral("as well as"));
    })->Iterations(5);
    add("Find/plain_words/at_the_end", [typed](benchmark::State &s) {
        Find(s, HeldFile::PlainWords, typed, optionsOf(true, false), needle);
    });
    add("Find/plain_words/1GB/at_the_end", [typed](benchmark::State &s) {
        if (!skippedWithoutRoomForGigabyte(s))
            Find(s, HeldFile::PlainWordsGigabyte, typed, optionsOf(true, false), needle);
    })->Iterations(5);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    openEditor.reset();
}
