// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentsaving.h"

#include "filereplace.h"
#include "passpercent.h"

#include <algorithm>

namespace {

// Writes a document's text to its file piece by piece. saveText chooses by the kind's format:
// plain text goes to the byte sink as it lies, records go through an encoder first. Both walk the
// text with forEachPiece inside a callback given to replaceFileContent, whose failures pass
// through uncaught.
constexpr qsizetype savedPiece = 1 << 20;

// Hands the text to `take` in pieces of at most savedPiece bytes, in order,
// and tells how much of it each piece ends.
template <typename Take>
void forEachPiece(const SplitText &text, Take take)
{
    qint64 done = 0;
    // A piece does not cross the gap: 1.5 MiB before it and 10 bytes after give pieces of 1 MiB,
    // 0.5 MiB and 10 bytes. An empty part gives none.
    for (const QByteArrayView part : {text.beforeGap, text.afterGap}) {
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
        // Calling an empty std::function would throw, so a save without progress is checked for
        // here.
        if (progress)
            progress(done);
    }

    const SaveProgress &progress;
    PassPercent percent;
};

FileStamp savePlainText(const QString &path, const SplitText &text, const FileStamp &replaced, SaveReport report)
{
    return replaceFileContent(path, text.size(), [&](const ByteSink &sink) {
        forEachPiece(text, [&](QByteArrayView piece, qint64 done) {
            sink(piece);
            report.written(done);
        });
    }, replaced);
}

// The records are measured only where the file is written in place.
FileStamp saveRecords(const QString &path, const SplitText &text, RecordEnding ending, const FileStamp &replaced,
                      SaveReport report)
{
    // Measuring and writing share one report: half measured is 5 percent, half written then 10 +
    // 45 = 55. Without measuring, half written is 50.
    const auto measure = [&] {
        RecordMeasurer measurer(ending);
        forEachPiece(text, [&](QByteArrayView piece, qint64 done) {
            measurer.add(piece);
            report.measured(done);
        });
        return measurer.finish();
    };
    return replaceFileContent(path, ContentSize::measuredIfNeeded(measure), [&](const ByteSink &sink) {
        RecordEncoder encoder(ending);
        QByteArray bytes;
        bytes.reserve(RecordEncoder::maxBytesOf(savedPiece));
        forEachPiece(text, [&](QByteArrayView piece, qint64 done) {
            encoder.encode(piece, bytes);
            sink(bytes);
            // Empties the buffer but keeps its reserved memory for the next piece.
            bytes.resize(0);
            report.written(done);
        });
        // What the encoder gives at the end must follow the last piece.
        encoder.finish(bytes);
        sink(bytes);
    }, replaced);
}

} // namespace

FileStamp saveText(const SplitText &text, const QString &path, const TextKind &kind, const FileStamp &replaced,
                   const SaveProgress &progress)
{
    const SaveReport report(progress, text.size());
    if (kind.format == TextFormat::PlainText)
        return savePlainText(path, text, replaced, report);
    return saveRecords(path, text, kind.ending, replaced, report);
}
