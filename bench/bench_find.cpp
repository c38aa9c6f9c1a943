// Find, Replace All and its undo in the 100 MB record file, each beside its
// floor measured in the same run: memmem over the editor's own bytes, where
// they lie on both sides of its gap, for the same text. Also a keystroke at
// the end of the text with the find bar open and closed, and a regular
// expression's Replace All with groups over 1 MB and 100 MB of digit pairs,
// beside the plain Replace All of as many matches in the same text.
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

namespace {

using Sci = QsciScintillaBase;

// The only place in the file where this stands: its last record.
const QByteArray lastRecord = "Here ends the book of Ysolde of Valdrenn, written 1187-05-17.";
const QByteArray needle = "Ysolde of Valdrenn";

QByteArray recordFileEndingWithNeedle()
{
    QByteArray file = generatedRecordFile();
    file.chop(1);
    file += lastRecord + '\0' + '\0';
    return file;
}

// One main window with the file open, kept for every benchmark.
struct Editor
{
    QTemporaryDir dir;
    TfrmMain window;
    TfrmViewForm *view = nullptr;
    MemoEditor *memo = nullptr;

    Editor()
    {
        const QString path = writeBenchFile(dir, QStringLiteral("bio.dat"), recordFileEndingWithNeedle());
        window.resize(1000, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the main window is not shown");
        window.OpenFiles({path});
        view = static_cast<TfrmViewForm *>(window.findChild<QMdiArea *>()->currentSubWindow()->widget());
        memo = qobject_cast<MemoEditor *>(view->Memo1());
        // The gap where a user left it, some way into the text.
        putGapAt(memo->length() / 3);
        QApplication::processEvents();
    }

    void putGapAt(long position)
    {
        memo->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(position), "x");
        memo->SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(position), 1L);
        memo->setModified(false);
    }
};

// Made for the first benchmark that runs, and gone before the application.
std::unique_ptr<Editor> openEditor;

Editor &editor()
{
    if (!openEditor)
        openEditor = std::make_unique<Editor>();
    return *openEditor;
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

double floorSeconds(const QByteArray &what)
{
    const EditorText text = editorText(editor().memo);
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
// and scrolled into view; its time beside the floor's for `floorText`.
void Find(benchmark::State &state, const QString &typed, SearchOptions options, const QByteArray &floorText)
{
    MemoEditor *memo = editor().memo;
    const double floor = floorSeconds(floorText);
    std::vector<double> times;
    for (auto _ : state) {
        memo->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
        QElapsedTimer timer;
        timer.start();
        const TextSearch search(typed, options, TextFormat::Records, EncodingOf(memo));
        const FindOutcome outcome = FindInEditor(memo, search, FindDirection::Forward);
        times.push_back(timer.nsecsElapsed() / 1e9);
        state.SetIterationTime(times.back());
        if ((outcome == FindOutcome::NotFound) != (floorText == "Ysolde of Valdrenx"))
            state.SkipWithError("found what is not there, or not what is");
    }
    std::sort(times.begin(), times.end());
    state.counters["floor_ms"] = floor * 1000;
    state.counters["median_per_floor"] = times[times.size() / 2] / floor;
}

// Replace All in the whole text and the editor painted, then its undo; the
// process's memory at its peak beside what it held before. Events are
// handled between them, as the program's loop would.
void ReplaceAll(benchmark::State &state, const QString &typed, const QString &with)
{
    MemoEditor *memo = editor().memo;
    SearchOptions options;
    options.matchCase = true;
    double undoSeconds = 0;
    double peakPerBefore = 0;
    qsizetype replaced = 0;
    for (auto _ : state) {
        memo->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
        const PeakMemory memory;
        QElapsedTimer timer;
        timer.start();
        const TextSearch search(typed, options, TextFormat::Records, EncodingOf(memo));
        const Replacement replacement(with, false, TextFormat::Records, EncodingOf(memo));
        replaced = ReplaceAllInEditor(memo, search, replacement).count;
        memo->viewport()->repaint();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        peakPerBefore = std::max(peakPerBefore, memory.peakMb() / memory.beforeMb());
        state.counters["before_MB"] = memory.beforeMb();
        state.counters["peak_MB"] = memory.peakMb();
        QApplication::processEvents();
        timer.restart();
        memo->undo();
        memo->viewport()->repaint();
        undoSeconds = std::max(undoSeconds, timer.nsecsElapsed() / 1e9);
        QApplication::processEvents();
    }
    memo->setModified(false);
    state.counters["matches"] = double(replaced);
    state.counters["peak_per_before"] = peakPerBefore;
    state.counters["undo_ms"] = undoSeconds * 1000;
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
        window.OpenFiles({path});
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
    const TextSearch search(typed, options, TextFormat::PlainText, EncodingOf(memo));
    const Replacement replacement(with, regularExpression, TextFormat::PlainText, EncodingOf(memo));
    const qsizetype replaced = ReplaceAllInEditor(memo, search, replacement).count;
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
    add("Find/at_the_end/match_case", [typed](benchmark::State &s) { Find(s, typed, optionsOf(true, false), needle); });
    add("Find/at_the_end/any_case", [typed](benchmark::State &s) { Find(s, typed, optionsOf(false, false), needle); });
    add("Find/nowhere", [](benchmark::State &s) {
        Find(s, QStringLiteral("Ysolde of Valdrenx"), optionsOf(false, false), "Ysolde of Valdrenx");
    });
    add("Find/regex/literal_run", [](benchmark::State &s) {
        Find(s, QStringLiteral("Ysolde of V\\w+"), optionsOf(false, true), needle);
    });
    add("Find/regex/no_literal_run", [](benchmark::State &s) {
        Find(s, QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}"), optionsOf(true, true), "1187-05-17");
    });
    add("ReplaceAll/same_length", [](benchmark::State &s) { ReplaceAll(s, QStringLiteral("e"), QStringLiteral("E")); })
        ->Iterations(3);
    add("ReplaceAll/longer", [](benchmark::State &s) {
        ReplaceAll(s, QStringLiteral("e"), QString::fromUtf8("é"));
    })->Iterations(3);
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
