// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentsaving.h"

#include "filereplace.h"
#include "passpercent.h"

#include <algorithm>

namespace {

constexpr qsizetype savedPiece = 1 << 20;

// Hands the source's text to `take` in pieces of at most savedPiece bytes,
// in order, and tells how much of it each piece ends.
template <typename Take>
void forEachPiece(const TextSource &source, Take take)
{
    const qint64 length = source.length();
    for (qint64 done = 0; done < length;) {
        const QByteArrayView part = source.pieceAt(done);
        for (qsizetype at = 0; at < part.size(); at += savedPiece) {
            const QByteArrayView piece = part.sliced(at, std::min(savedPiece, part.size() - at));
            take(piece, done += piece.size());
        }
    }
}

// Reports the percent of the text saved.
class SaveReport
{
public:
    SaveReport(const SaveProgress &progress, qint64 length) : progress(progress), percent(length) {}

    void measured(qint64 characters) { report(percent.measured(characters)); }
    void written(qint64 characters) { report(percent.worked(characters)); }

private:
    void report(int done) const
    {
        if (progress)
            progress(done);
    }

    const SaveProgress &progress;
    PassPercent percent;
};

FileStamp savePlainText(const QString &path, const TextSource &source, const FileStamp &replaced, SaveReport report)
{
    return replaceFileContent(path, source.length(), [&](const ByteSink &sink) {
        forEachPiece(source, [&](QByteArrayView piece, qint64 done) {
            sink(piece);
            report.written(done);
        });
    }, replaced);
}

// The records are measured only where the file is written in place.
FileStamp saveRecords(const QString &path, const TextSource &source, RecordEnding ending, const FileStamp &replaced,
                      SaveReport report)
{
    const auto measure = [&] {
        RecordMeasurer measurer(ending);
        forEachPiece(source, [&](QByteArrayView piece, qint64 done) {
            measurer.add(piece);
            report.measured(done);
        });
        return measurer.finish();
    };
    return replaceFileContent(path, ContentSize::measuredIfNeeded(measure), [&](const ByteSink &sink) {
        RecordEncoder encoder(ending);
        QByteArray bytes;
        bytes.reserve(RecordEncoder::maxBytesOf(savedPiece));
        forEachPiece(source, [&](QByteArrayView piece, qint64 done) {
            encoder.encode(piece, bytes);
            sink(bytes);
            bytes.resize(0);
            report.written(done);
        });
        encoder.finish(bytes);
        sink(bytes);
    }, replaced);
}

} // namespace

FileStamp saveText(const TextSource &source, const QString &path, const TextKind &kind, const FileStamp &replaced,
                   const SaveProgress &progress)
{
    const SaveReport report(progress, source.length());
    if (kind.format == TextFormat::PlainText)
        return savePlainText(path, source, replaced, report);
    return saveRecords(path, source, kind.ending, replaced, report);
}
