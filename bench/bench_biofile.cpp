// Reading and writing a 100 MB record file, each beside its floor: the least
// any reader or writer of the format must do.
#include "benchfiles.h"
#include "biofile.h"

#include <benchmark/benchmark.h>

namespace {

struct Files
{
    QTemporaryDir dir;
    QString records = writeBenchFile(dir, QStringLiteral("bio.dat"), generatedRecordFile());
    QByteArrayList lines = ReadBioLines(records);
    QString output = dir.filePath(QStringLiteral("out.dat"));
};

Files &files()
{
    static Files instance;
    return instance;
}

void ReadFloor(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(files().records);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll().split('\0'));
    }
}

void Read(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadBioLines(files().records));
}

void WriteFloor(benchmark::State &state)
{
    for (auto _ : state)
        writeAndSync(files().output, files().lines.join('\0'));
}

void Write(benchmark::State &state)
{
    for (auto _ : state)
        WriteBioLines(files().output, files().lines);
}

} // namespace

BENCHMARK(ReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Write)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    files();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
