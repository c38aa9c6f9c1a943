// SPDX-License-Identifier: GPL-3.0-or-later
// Enormous lines in a shown view window: opening them, the CPU they take
// while the caret blinks, a key typed at the end of the line and in its
// middle, going to its start and end, a page sideways and a click. Each
// figure is the median CPU time of several tries, with the same file as
// lines of about 100 bytes beside it as the floor where one makes sense.
//
// The text varies as well as repeats: repeated text is laid out from a
// handful of remembered pieces and hides what varied text costs.
#include "benchfiles.h"
#include "benchview.h"

#include <QScrollBar>
#include <QtTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

constexpr qsizetype tenMegabytes = 10 * 1000 * 1000;
constexpr qsizetype shortLine = 100;

// Lower-case words of 3 to 12 letters with one space between.
QByteArray randomWords(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray text;
    text.reserve(size + 16);
    while (text.size() < size) {
        for (int n = random.bounded(3, 13); n > 0; --n)
            text.append(char('a' + random.bounded(26)));
        text.append(' ');
    }
    text.resize(size);
    return text;
}

QByteArray randomBytes(qsizetype size)
{
    QRandomGenerator random(5);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(1, 256));
    return bytes;
}

// Varied words with a line feed every 100 bytes, shown as "<10>".
QByteArray escapedWords(qsizetype size)
{
    QByteArray text = randomWords(size, 3);
    for (qsizetype at = shortLine - 1; at < text.size(); at += shortLine)
        text[at] = '\n';
    return text;
}

// The same bytes cut every 100 bytes by the given line end.
QByteArray cutIntoLines(QByteArray text, char lineEnd)
{
    QByteArray lines;
    lines.reserve(text.size() + text.size() / shortLine + 1);
    for (qsizetype at = 0; at < text.size(); at += shortLine)
        lines.append(text.sliced(at, std::min(shortLine, text.size() - at))).append(lineEnd);
    return lines;
}

struct EnormousLine
{
    QString path;
    QString asShortLines;
};

class LongLineFiles
{
public:
    EnormousLine plain(const QString &name, const QByteArray &line)
    {
        return {write(name + QStringLiteral(".txt"), line), write(name + QStringLiteral("-lines.txt"),
                                                                  cutIntoLines(line, '\n'))};
    }

    EnormousLine record(const QString &name, const QByteArray &record)
    {
        return {write(name + QStringLiteral("/bio.dat"), record + QByteArray(2, '\0')),
                write(name + QStringLiteral("-lines/bio.dat"), cutIntoLines(record, '\0') + '\0')};
    }

private:
    QString write(const QString &name, const QByteArray &content)
    {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        return writeBenchFile(dir, name, content);
    }

    QTemporaryDir dir;
};

LongLineFiles &longLineFiles()
{
    static LongLineFiles instance;
    return instance;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

constexpr int tries = 5;

double cpuSecondsOf(const std::function<void()> &work)
{
    const double before = processCpuSeconds();
    work();
    return processCpuSeconds() - before;
}

QsciScintilla *editorOf(const std::unique_ptr<QMdiSubWindow> &window)
{
    return viewOf(window)->Memo1();
}

void repaint(QsciScintilla *editor)
{
    editor->viewport()->repaint();
}

// The median CPU seconds of opening the file until it is painted.
double openSeconds(const QString &path)
{
    std::vector<double> seconds;
    for (int i = 0; i < tries; ++i) {
        std::unique_ptr<QMdiSubWindow> window;
        seconds.push_back(cpuSecondsOf([&] { window = openView(path); }));
    }
    return median(seconds);
}

// Where in the first line a key is typed.
enum class Place { LineEnd, LineMiddle };

void putCaret(QsciScintilla *editor, Place place)
{
    const long end = editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, 0);
    editor->SendScintilla(Sci::SCI_GOTOPOS, place == Place::LineEnd ? end : end / 2);
    repaint(editor);
}

// The median CPU seconds of one key typed and the editor painted.
double keySeconds(const QString &path, Place place)
{
    const auto window = openView(path);
    QsciScintilla *editor = editorOf(window);
    editor->setFocus();
    putCaret(editor, place);
    std::vector<double> seconds;
    for (int i = 0; i < tries; ++i) {
        seconds.push_back(cpuSecondsOf([editor] {
            QTest::keyClick(editor, Qt::Key_X);
            repaint(editor);
        }));
    }
    editor->setModified(false);
    return median(seconds);
}

void Open(benchmark::State &state, const EnormousLine &file)
{
    for (auto _ : state) {
        state.counters["cpu_s"] = openSeconds(file.path);
        state.counters["floor_cpu_s"] = openSeconds(file.asShortLines);
    }
}

// The CPU that the program takes over two seconds of doing nothing but
// blinking the caret, in percent of one core.
void Idle(benchmark::State &state, const EnormousLine &file)
{
    const auto window = openView(file.path);
    editorOf(window)->setFocus();
    for (auto _ : state) {
        const double seconds = cpuSecondsOf([] { QTest::qWait(2000); });
        state.counters["idle_cpu_percent"] = seconds / 2 * 100;
    }
}

void Key(benchmark::State &state, const EnormousLine &file, Place place)
{
    for (auto _ : state) {
        state.counters["cpu_s"] = keySeconds(file.path, place);
        state.counters["floor_cpu_s"] = keySeconds(file.asShortLines, place);
    }
}

// Moving through the line as a user does: each move starts from where the
// one before left the caret or the view.
void Moves(benchmark::State &state, const EnormousLine &file)
{
    const auto window = openView(file.path);
    QsciScintilla *editor = editorOf(window);
    editor->setFocus();
    QScrollBar *sideways = editor->horizontalScrollBar();
    // The editor widens its scroll range a moment after it has seen the line.
    while (sideways->maximum() == 0)
        QTest::qWait(10);
    const std::pair<const char *, std::function<void()>> moves[] = {
        {"end_cpu_s", [editor] { QTest::keyClick(editor, Qt::Key_End); }},
        {"home_cpu_s", [editor] { QTest::keyClick(editor, Qt::Key_Home); }},
        {"page_right_cpu_s", [sideways] { sideways->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"click_cpu_s", [editor] { QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(300, 5)); }},
    };
    for (auto _ : state) {
        for (const auto &move : moves) {
            std::vector<double> seconds;
            for (int i = 0; i < tries; ++i) {
                seconds.push_back(cpuSecondsOf([editor, &move] {
                    move.second();
                    repaint(editor);
                }));
                QTest::keyClick(editor, Qt::Key_Home);
                repaint(editor);
            }
            state.counters[move.first] = median(seconds);
        }
    }
}

void registerFile(const std::string &name, const EnormousLine &file)
{
    const auto add = [&name](const char *what, std::function<void(benchmark::State &)> function) {
        benchmark::RegisterBenchmark(("EnormousLine/" + name + "/" + what).c_str(), std::move(function))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    };
    add("open", [file](benchmark::State &s) { Open(s, file); });
    add("idle", [file](benchmark::State &s) { Idle(s, file); });
    add("key_at_line_end", [file](benchmark::State &s) { Key(s, file, Place::LineEnd); });
    add("key_in_line_middle", [file](benchmark::State &s) { Key(s, file, Place::LineMiddle); });
    add("moves", [file](benchmark::State &s) { Moves(s, file); });
}

void registerBenchmarks()
{
    LongLineFiles &files = longLineFiles();
    registerFile("varied_words", files.plain(QStringLiteral("words"), randomWords(tenMegabytes, 1)));
    registerFile("repeated_word", files.plain(QStringLiteral("repeated"), QByteArray("word ").repeated(tenMegabytes / 5)));
    registerFile("record_of_random_bytes", files.record(QStringLiteral("random"), randomBytes(tenMegabytes)));
    registerFile("record_of_byte_255", files.record(QStringLiteral("byte255"), QByteArray(tenMegabytes, '\xff')));
    registerFile("record_of_words_with_line_feeds_10MB",
                 files.record(QStringLiteral("escaped10"), escapedWords(tenMegabytes)));
    registerFile("record_of_words_with_line_feeds_100MB",
                 files.record(QStringLiteral("escaped100"), escapedWords(10 * tenMegabytes)));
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
