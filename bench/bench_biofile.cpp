// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a 100 MB record file, each beside its floor: the least
// any reader or writer of the format must do; the codec alone, beside
// copying; and the check that plain text is UTF-8, beside Qt's.
#include "benchfiles.h"
#include "biofile.h"
#include "utf8check.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray textOf(const QByteArray &file)
{
    QByteArray text;
    TextDecoder decoder(TextFormat::Records);
    decoder.decode(file, text);
    decoder.finish(text);
    return text;
}

struct Files
{
    QTemporaryDir dir;
    QString records = writeBenchFile(dir, QStringLiteral("bio.dat"), generatedRecordFile());
    QByteArrayList lines = ReadBioLines(records);
    QString output = dir.filePath(QStringLiteral("out.dat"));
    QByteArray file = generatedRecordFile();
    QByteArray text = textOf(file);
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

// The lines joined with 0 bytes, written to a new file and synced, as a
// safe save must.
void WriteFloor(benchmark::State &state)
{
    for (auto _ : state)
        replaceBySyncedNewFile(files().output, {files().lines.join('\0')});
}

void Write(benchmark::State &state)
{
    for (auto _ : state)
        WriteBioLines(files().output, files().lines);
}

// The codec alone, in memory, in the pieces that opening and saving hand
// it, beside copying the same bytes piece by piece.
constexpr qsizetype piece = 1 << 20;

template <typename Take>
void forEachPiece(const QByteArray &bytes, Take take)
{
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        take(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
}

void CopyFloor(benchmark::State &state)
{
    QByteArray out;
    for (auto _ : state) {
        forEachPiece(files().text, [&](QByteArrayView bytes) {
            out.resize(0);
            out.append(bytes);
            benchmark::DoNotOptimize(out.data());
        });
    }
}

void Decode(benchmark::State &state)
{
    QByteArray text;
    text.reserve(TextDecoder::maxTextOf(piece));
    for (auto _ : state) {
        TextDecoder decoder(TextFormat::Records);
        forEachPiece(files().file, [&](QByteArrayView bytes) {
            text.resize(0);
            decoder.decode(bytes, text);
            benchmark::DoNotOptimize(text.data());
        });
        decoder.finish(text);
    }
}

void Measure(benchmark::State &state)
{
    for (auto _ : state) {
        TextMeasurer measurer(TextFormat::Records);
        forEachPiece(files().file, [&](QByteArrayView bytes) { measurer.add(bytes); });
        benchmark::DoNotOptimize(measurer.finish());
    }
}

void Encode(benchmark::State &state)
{
    QByteArray bytes;
    bytes.reserve(RecordEncoder::maxBytesOf(piece));
    for (auto _ : state) {
        RecordEncoder encoder;
        forEachPiece(files().text, [&](QByteArrayView text) {
            bytes.resize(0);
            encoder.encode(text, bytes);
            benchmark::DoNotOptimize(bytes.data());
        });
        encoder.finish(bytes);
    }
}

// Text as opening checks it: the record file's text (ASCII), the same with
// an é in every 40 bytes, and text of characters of three bytes.
QByteArray utf8Text(int kind)
{
    QByteArray text = files().text;
    if (kind == 1) {
        for (qsizetype at = 0; at + 1 < text.size(); at += 40) {
            text[at] = char(0xc3);
            text[at + 1] = char(0xa9);
        }
    } else if (kind == 2) {
        text = QByteArray("\xe6\x96\x87").repeated(text.size() / 3);
    }
    return text;
}

// The least a check does: Qt's, over the whole text at once, which cannot
// take it in pieces.
void Utf8CheckFloor(benchmark::State &state)
{
    const QByteArray text = utf8Text(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QByteArrayView(text).isValidUtf8());
}

void Utf8Check(benchmark::State &state)
{
    const QByteArray text = utf8Text(int(state.range(0)));
    for (auto _ : state) {
        Utf8Scan scan;
        forEachPiece(text, [&](QByteArrayView bytes) { textscan::checkUtf8(scan, bytes); });
        benchmark::DoNotOptimize(scan.valid());
    }
}

} // namespace

BENCHMARK(CopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Decode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Measure)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Encode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Utf8CheckFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->ArgName("ascii_latin_cjk")->DenseRange(0, 2);
BENCHMARK(Utf8Check)->Unit(benchmark::kMillisecond)->UseRealTime()->ArgName("ascii_latin_cjk")->DenseRange(0, 2);

int main(int argc, char **argv)
{
    files();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
