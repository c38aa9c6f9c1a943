// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading.h"

#include "filemessages.h"
#include "fileread.h"
#include "memo.h"
#include "memodocument.h"
#include "passpercent.h"
#include "textlayout.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <memory>
#include <new>
#include <optional>

namespace {

// Scintilla grows its text by copying it whole: a document made with a
// little room beyond the text never needs to, and has the free byte that
// taking a pointer to the whole text needs.
constexpr qint64 documentSlack = 64 * 1024;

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

// A file of less than the editor holds whose text, with its escapes and
// line breaks, is more.
[[noreturn]] void failTextTooLarge()
{
    failMemoCapacity(QCoreApplication::translate("Loading", "its text would be larger than 2 GB"));
}

// While it lives, the editor's text is not painted, only its background:
// the events that a long load lets run would lay out its text again and
// again as it grows, which for an enormous line takes long each time. The
// area is painted all the same, for a window shown for the first time too,
// which would otherwise show whatever the screen held there.
class PaintingOff : public QObject
{
public:
    explicit PaintingOff(QsciScintilla *editor) : viewport(editor->viewport()), background(editor->paper())
    {
        viewport->installEventFilter(this);
    }
    ~PaintingOff() override
    {
        viewport->removeEventFilter(this);
        viewport->update();
    }
    PaintingOff(const PaintingOff &) = delete;
    PaintingOff &operator=(const PaintingOff &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != viewport || event->type() != QEvent::Paint)
            return false;
        QPainter painter(viewport);
        painter.fillRect(static_cast<QPaintEvent *>(event)->rect(), background);
        return true;
    }

private:
    QWidget *viewport;
    const QColor background;
};

// Fills an editor with a text of known length, without undo history and
// without change notifications or painting, so that it is shown once it is
// whole; the editor ends up unmodified. Unless finished, the editor is left
// empty.
class EditorFiller
{
public:
    EditorFiller(QsciScintilla *editor, qint64 length, bool styled) : editor(editor), length(length)
    {
        if (length > memoCapacity)
            failTextTooLarge();
        if (!replaceDocument(editor, length + documentSlack, styled))
            throw std::bad_alloc();
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0L);
    }

    ~EditorFiller()
    {
        if (!finished)
            emptyEditor(editor);
    }

    // Both false when the text comes out of another length than measured:
    // the file changed between the two passes.
    bool append(QByteArrayView text)
    {
        appended += text.size();
        if (appended > length)
            return false;
        editor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
        return true;
    }

    bool finish()
    {
        const long status = editor->SendScintilla(Sci::SCI_GETSTATUS);
        if (status == Sci::SC_STATUS_BADALLOC)
            throw std::bad_alloc();
        if (status != Sci::SC_STATUS_OK)
            failMemoCapacity(FileMessages::notEnoughMemory());
        if (appended != length)
            return false;
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
        editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
        finished = true;
        return true;
    }

private:
    QsciScintilla *editor;
    const ChangeNotificationsOff quiet{editor};
    const PaintingOff unpainted{editor};
    const qint64 length;
    qint64 appended = 0;
    bool finished = false;
};

// Every byte gives at least one byte of text but the closing 0 byte of a
// record file, whose 0 before it gives two: a file larger than the editor
// holds needs no reading to be refused.
void refuseIfTooLarge(qint64 size)
{
    if (size > memoCapacity)
        failMemoCapacity(QCoreApplication::translate("Loading", "the file is larger than 2 GB"));
}

TextMeasure measureText(RegularFileReader &reader, TextFormat format, char *buffer, qsizetype pieceSize,
                        ProgressReport &report)
{
    TextMeasurer measurer(format);
    qint64 read = 0;
    for (QByteArrayView piece; !(piece = reader.read(buffer, pieceSize)).isEmpty();) {
        measurer.add(piece);
        if (measurer.lengthSoFar() > memoCapacity)
            failTextTooLarge();
        report.measured(read += piece.size());
    }
    return measurer.finish();
}

// Decodes the file into an editor made for the measured text.
TextKind decodeMeasured(QsciScintilla *editor, RegularFileReader &reader, TextFormat format, char *buffer,
                        qsizetype pieceSize, ProgressReport &report, const QString &path)
{
    const TextMeasure measure = measureText(reader, format, buffer, pieceSize, report);
    EditorFiller filler(editor, measure.length, needsStyledLayout(measure.longestLine));
    setTextKind(editor, measure.kind);
    reader.rewind();
    TextDecoder decoder(format);
    QByteArray text;
    text.reserve(TextDecoder::maxTextOf(pieceSize));
    const auto changedWhileRead = [&path] { throw openError(path, FileMessages::changedWhileRead()); };
    qint64 read = 0;
    for (QByteArrayView piece; !(piece = reader.read(buffer, pieceSize)).isEmpty();) {
        decoder.decode(piece, text);
        if (!filler.append(text))
            changedWhileRead();
        text.resize(0);
        report.decoded(read += piece.size());
    }
    decoder.finish(text);
    if (!filler.append(text) || !filler.finish())
        changedWhileRead();
    return measure.kind;
}

// Plain text is its bytes, as long as the file: it goes into the editor as
// it is read and is measured on the way, in one pass. Its kind is set once
// it is known. Nothing when a line turns out so long that the text needs a
// document that keeps styles, which is made before the first byte goes in:
// then the editor is left empty.
std::optional<TextKind> fillWithPlainText(QsciScintilla *editor, RegularFileReader &reader, char *buffer,
                                          qsizetype pieceSize, ProgressReport &report, const QString &path)
{
    EditorFiller filler(editor, reader.size(), false);
    TextMeasurer measurer(TextFormat::PlainText);
    const auto changedWhileRead = [&path] { throw openError(path, FileMessages::changedWhileRead()); };
    qint64 read = 0;
    for (QByteArrayView piece; !(piece = reader.read(buffer, pieceSize)).isEmpty();) {
        measurer.add(piece);
        if (needsStyledLayout(measurer.longestLineSoFar()))
            return std::nullopt;
        // The editor takes 8-bit text faster than UTF-8, but turning text it
        // holds into UTF-8 costs far more: the first piece tells how the text
        // goes in, and only a file that turns out otherwise is changed at the
        // end.
        if (read == 0)
            setTextKind(editor, {TextFormat::PlainText, TextEncoding::ofPlainText(measurer.mayBeUtf8()),
                                 LineBreak::Lf, RecordEnding::ClosingZero});
        if (!filler.append(piece))
            changedWhileRead();
        report.decoded(read += piece.size());
    }
    const TextMeasure measure = measurer.finish();
    if (needsStyledLayout(measure.longestLine))
        return std::nullopt;
    setTextKind(editor, measure.kind);
    if (!filler.finish())
        changedWhileRead();
    return measure.kind;
}

LoadedFile fillEditor(QsciScintilla *editor, const QString &path, TextFormat format, const LoadProgress &progress,
                      const LoadOptions &options)
{
    const qsizetype pieceSize = options.pieceSize;
    emptyEditor(editor);
    RegularFileReader reader(path);
    refuseIfTooLarge(reader.size());
    ProgressReport report(progress, reader.size());
    const auto buffer = std::make_unique<char[]>(pieceSize);
    if (format == TextFormat::PlainText) {
        if (const std::optional<TextKind> kind = fillWithPlainText(editor, reader, buffer.get(), pieceSize, report, path))
            return {reader.stamp(), *kind};
        reader.rewind();
    }
    const TextKind kind = decodeMeasured(editor, reader, format, buffer.get(), pieceSize, report, path);
    return {reader.stamp(), kind};
}

} // namespace

// A load that runs out of memory, in the editor or anywhere else, is a load
// that failed: the editor is left empty and nothing else changes.
LoadedFile loadFileIntoEditor(QsciScintilla *editor, const QString &path, TextFormat format,
                              const LoadProgress &progress, const LoadOptions &options)
{
    try {
        return fillEditor(editor, path, format, progress, options);
    } catch (const std::bad_alloc &) {
        emptyEditor(editor);
        throw noMemoryToOpen(path);
    }
}
