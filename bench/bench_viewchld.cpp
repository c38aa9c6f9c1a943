// Loading and saving 100 MB files in a shown view window, each beside its
// floor: one read of the final text and one hand-over to a fresh editor for
// loading, one copy of the editor's text and one synced write for saving.
#include "benchfiles.h"
#include "biofile.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

namespace {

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

QByteArray withCrlf(const QByteArray &text)
{
    QByteArray result = text;
    return result.replace("\n", "\r\n");
}

struct Files
{
    QTemporaryDir dir;
    QString records;
    QString recordsText;
    QString plain;
    QString plainText;
    qint64 recordsSize = 0;
    qint64 plainSize = 0;

    Files()
    {
        const QByteArray recordBytes = generatedRecordFile();
        recordsSize = recordBytes.size();
        records = writeBenchFile(dir, QStringLiteral("bio.dat"), recordBytes);
        QByteArray shown = BioLinesFromBytes(recordBytes).join("\r\n");
        shown.append("\r\n");
        recordsText = writeBenchFile(dir, QStringLiteral("records.shown"), shown);

        const QByteArray plainBytes = generatedTextFile();
        plainSize = plainBytes.size();
        plain = writeBenchFile(dir, QStringLiteral("plain.txt"), plainBytes);
        plainText = writeBenchFile(dir, QStringLiteral("plain.shown"), withCrlf(plainBytes));
    }
};

Files &files()
{
    static Files instance;
    return instance;
}

qint64 statusValueKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return 0;
}

// Peak resident memory since the last reset, in MB.
class PeakMemory
{
public:
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        baseline = statusValueKb("VmRSS");
    }
    double grownMb() const { return (statusValueKb("VmHWM") - baseline) / 1024.0; }

private:
    qint64 baseline;
};

void waitForFirstPaint(QWidget *editor)
{
    struct PaintSeen : QObject
    {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                seen = true;
            return false;
        }
    } filter;
    QWidget *viewport = static_cast<QAbstractScrollArea *>(editor)->viewport();
    viewport->installEventFilter(&filter);
    viewport->update();
    while (!filter.seen)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    viewport->removeEventFilter(&filter);
}

QMdiArea &area()
{
    static QMdiArea instance;
    if (!instance.isVisible()) {
        instance.resize(1000, 700);
        instance.show();
    }
    return instance;
}

std::unique_ptr<QMdiSubWindow> openView(const QString &path)
{
    auto *view = new TfrmViewForm;
    std::unique_ptr<QMdiSubWindow> window(area().addSubWindow(view));
    window->show();
    view->LoadFile(path);
    waitForFirstPaint(view->Memo1());
    return window;
}

void reportMemory(benchmark::State &state, const PeakMemory &peak, qint64 fileSize)
{
    state.counters["peak_MB"] = peak.grownMb();
    state.counters["peak_per_file_size"] = peak.grownMb() * 1024 * 1024 / double(fileSize);
}

// Quiet: with the editor's modification events off, which spares QScintilla
// turning the whole text into a QString for accessibility clients.
void LoadFloor(benchmark::State &state, const QString &shownText, qint64 fileSize, bool quiet)
{
    for (auto _ : state) {
        PeakMemory peak;
        auto editor = std::make_unique<QsciScintilla>();
        editor->resize(800, 600);
        editor->show();
        QFile file(shownText);
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
        if (quiet)
            editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
        editor->SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(text.size()));
        editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
        waitForFirstPaint(editor.get());
        reportMemory(state, peak, fileSize);
    }
}

void Load(benchmark::State &state, const QString &path, qint64 fileSize)
{
    for (auto _ : state) {
        PeakMemory peak;
        const auto window = openView(path);
        reportMemory(state, peak, fileSize);
    }
}

void SaveFloor(benchmark::State &state, const QString &path)
{
    const auto window = openView(path);
    QsciScintilla *editor = static_cast<TfrmViewForm *>(window->widget())->Memo1();
    const QString output = files().dir.filePath(QStringLiteral("floor.out"));
    for (auto _ : state) {
        const int length = editor->length();
        QByteArray text(length + 1, Qt::Uninitialized);
        editor->SendScintilla(QsciScintillaBase::SCI_GETTEXT, length + 1, text.data());
        text.chop(1);
        writeAndSync(output, text);
    }
}

void Save(benchmark::State &state, const QString &path)
{
    const auto window = openView(path);
    auto *view = static_cast<TfrmViewForm *>(window->widget());
    for (auto _ : state)
        view->SaveFile();
}

void registerBenchmarks()
{
    const Files &f = files();
    const auto add = [](const char *name, auto &&function) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("LoadFloor/records", [&](benchmark::State &s) { LoadFloor(s, f.recordsText, f.recordsSize, false); });
    add("LoadFloor/records/quiet", [&](benchmark::State &s) { LoadFloor(s, f.recordsText, f.recordsSize, true); });
    add("Load/records", [&](benchmark::State &s) { Load(s, f.records, f.recordsSize); });
    add("LoadFloor/plain", [&](benchmark::State &s) { LoadFloor(s, f.plainText, f.plainSize, false); });
    add("LoadFloor/plain/quiet", [&](benchmark::State &s) { LoadFloor(s, f.plainText, f.plainSize, true); });
    add("Load/plain", [&](benchmark::State &s) { Load(s, f.plain, f.plainSize); });
    add("SaveFloor/records", [&](benchmark::State &s) { SaveFloor(s, f.records); });
    add("Save/records", [&](benchmark::State &s) { Save(s, f.records); });
    add("SaveFloor/plain", [&](benchmark::State &s) { SaveFloor(s, f.plain); });
    add("Save/plain", [&](benchmark::State &s) { Save(s, f.plain); });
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
