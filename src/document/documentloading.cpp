// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentloading.h"

#include "fileread.h"
#include "passpercent.h"

#include <QCoreApplication>

#include <memory>
#include <new>
#include <optional>

namespace {

// Reports the percent of the file read.
class ProgressReport
{
public:
    ProgressReport(const LoadProgress &progress, qint64 size) : progress(progress), percent(size) {}

    void measured(qint64 bytes) { report(percent.measured(bytes)); }
    void decoded(qint64 bytes) { report(percent.worked(bytes)); }

private:
    void report(int done)
    {
        if (progress && !progress(done))
            throw LoadCancelled();
    }

    const LoadProgress &progress;
    PassPercent percent;
};

// A file of less than the sink holds whose text, with its escapes and line
// breaks, is more.
[[noreturn]] void failTextTooLarge(const TextSink &sink)
{
    throw sink.tooLarge(QCoreApplication::translate("Loading", "its text would be larger than 2 GB"));
}

// Fills the sink with a text of known length. Unless finished, the sink is
// left empty.
class SinkFiller
{
public:
    SinkFiller(TextSink &sink, qint64 length, bool styled) : sink(sink), length(length)
    {
        if (length > sink.capacity())
            failTextTooLarge(sink);
        sink.begin(length, styled);
    }

    ~SinkFiller()
    {
        if (!finished)
            sink.clear();
    }
    SinkFiller(const SinkFiller &) = delete;
    SinkFiller &operator=(const SinkFiller &) = delete;

    // Both false when the text comes out of another length than measured:
    // the file changed between the two passes.
    bool append(QByteArrayView text)
    {
        appended += text.size();
        if (appended > length)
            return false;
        sink.append(text);
        return true;
    }

    bool finish()
    {
        sink.verify();
        if (appended != length)
            return false;
        sink.finish();
        finished = true;
        return true;
    }

private:
    TextSink &sink;
    const qint64 length;
    qint64 appended = 0;
    bool finished = false;
};

// Every byte gives at least one byte of text but the closing 0 byte of a
// record file, whose 0 before it gives two: a file larger than the sink
// holds needs no reading to be refused.
void refuseIfTooLarge(const TextSink &sink, qint64 size)
{
    if (size > sink.capacity())
        throw sink.tooLarge(QCoreApplication::translate("Loading", "the file is larger than 2 GB"));
}

// What a load reads with: the file, a buffer for its pieces, its progress.
struct Reading
{
    RegularFileReader &reader;
    char *buffer;
    qsizetype pieceSize;
    ProgressReport &report;

    QByteArrayView next() { return reader.read(buffer, pieceSize); }
};

TextMeasure measureText(const TextSink &sink, Reading &reading, TextFormat format)
{
    TextMeasurer measurer(format);
    qint64 read = 0;
    for (QByteArrayView piece; !(piece = reading.next()).isEmpty();) {
        measurer.add(piece);
        if (measurer.lengthSoFar() > sink.capacity())
            failTextTooLarge(sink);
        reading.report.measured(read += piece.size());
    }
    return measurer.finish();
}

// Decodes the file into a sink begun for the measured text.
TextKind decodeMeasured(TextSink &sink, Reading &reading, TextFormat format)
{
    const TextMeasure measure = measureText(sink, reading, format);
    SinkFiller filler(sink, measure.length, sink.needsStyles(measure.longestLine));
    sink.setKind(measure.kind);
    reading.reader.rewind();
    TextDecoder decoder(format);
    QByteArray text;
    text.reserve(TextDecoder::maxTextOf(reading.pieceSize));
    qint64 read = 0;
    for (QByteArrayView piece; !(piece = reading.next()).isEmpty();) {
        decoder.decode(piece, text);
        if (!filler.append(text))
            reading.reader.failChangedWhileRead();
        text.resize(0);
        reading.report.decoded(read += piece.size());
    }
    decoder.finish(text);
    if (!filler.append(text) || !filler.finish())
        reading.reader.failChangedWhileRead();
    return measure.kind;
}

// Plain text is its bytes, as long as the file: it goes into the sink as it
// is read and is measured on the way, in one pass. Its kind is set once it
// is known. Nothing when a line turns out so long that the text needs
// styles, which are chosen before the first byte goes in: then the sink is
// left empty.
std::optional<TextKind> fillWithPlainText(TextSink &sink, Reading &reading)
{
    SinkFiller filler(sink, reading.reader.size(), false);
    TextMeasurer measurer(TextFormat::PlainText);
    qint64 read = 0;
    for (QByteArrayView piece; !(piece = reading.next()).isEmpty();) {
        measurer.add(piece);
        if (sink.needsStyles(measurer.longestLineSoFar()))
            return std::nullopt;
        // The editor takes 8-bit text faster than UTF-8, but turning text it
        // holds into UTF-8 costs far more: the first piece tells how the text
        // goes in, and only a file that turns out otherwise is changed at the
        // end.
        if (read == 0)
            sink.setKind({TextFormat::PlainText, TextEncoding::ofPlainText(measurer.mayBeUtf8()), LineBreak::Lf,
                          RecordEnding::ClosingZero});
        if (!filler.append(piece))
            reading.reader.failChangedWhileRead();
        reading.report.decoded(read += piece.size());
    }
    const TextMeasure measure = measurer.finish();
    if (sink.needsStyles(measure.longestLine))
        return std::nullopt;
    sink.setKind(measure.kind);
    if (!filler.finish())
        reading.reader.failChangedWhileRead();
    return measure.kind;
}

LoadedFile fill(TextSink &sink, const QString &path, TextFormat format, const LoadProgress &progress,
                const LoadOptions &options)
{
    const qsizetype pieceSize = options.pieceSize;
    sink.clear();
    RegularFileReader reader(path);
    refuseIfTooLarge(sink, reader.size());
    ProgressReport report(progress, reader.size());
    const auto buffer = std::make_unique<char[]>(pieceSize);
    Reading reading{reader, buffer.get(), pieceSize, report};
    if (format == TextFormat::PlainText) {
        if (const std::optional<TextKind> kind = fillWithPlainText(sink, reading))
            return {reader.stamp(), *kind};
        reader.rewind();
    }
    const TextKind kind = decodeMeasured(sink, reading, format);
    return {reader.stamp(), kind};
}

} // namespace

// A load that runs out of memory, in the sink or anywhere else, is a load
// that failed: the sink is left empty and nothing else changes.
LoadedFile loadText(TextSink &sink, const QString &path, TextFormat format, const LoadProgress &progress,
                    const LoadOptions &options)
{
    try {
        return fill(sink, path, format, progress, options);
    } catch (const std::bad_alloc &) {
        sink.clear();
        throw noMemoryToOpen(path);
    }
}
