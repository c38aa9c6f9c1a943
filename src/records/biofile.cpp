// SPDX-License-Identifier: GPL-3.0-or-later
#include "biofile.h"

#include "fileread.h"
#include "filereplace.h"
#include "textscan.h"

using namespace textscan;

namespace {

// Lines of a list are lines of the editor's text: what ends one ends every
// escape that is not complete, as its line break would.
template <typename Output>
void scanLines(const QByteArrayList &lines, Output &out)
{
    PieceScan state;
    for (const QByteArray &line : lines) {
        scanEditorTextPiece(state, line, true, out);
        if (state.recordEndPending)
            out.byte('\0');
        state.recordEndPending = false;
        out.byte('\0');
    }
    out.byte('\0');
}

// The lines of a record file, decoded into one block of memory that they
// share, each followed by a 0 byte as the data of every QByteArray is: a
// million records take one allocation and one copy of their text instead of
// a million of each. A line is a value all the same: changing one copies it
// out of the block first, as for any shared QByteArray, and the block goes
// with the last line that points into it.
class LineBlock
{
public:
    explicit LineBlock(qsizetype fileSize)
    {
        // Most records show most of their bytes as themselves.
        block.resize(fileSize + fileSize / 8 + 256);
    }

    const unsigned char *shownRun(const unsigned char *p, const unsigned char *end)
    {
        // A run is shown a stretch at a time, with room for the stretch
        // at its widest.
        constexpr qsizetype stretch = 4096;
        while (p != end && !recordStops[*p]) {
            const unsigned char *stretchEnd = p + std::min<qsizetype>(end - p, stretch);
            makeRoom(stretch * lessThanEscape.length + writerSlack);
            TextWriter writer{block.data() + length};
            p = writer.shownRun(p, stretchEnd);
            length = writer.out - block.constData();
        }
        return p;
    }
    void lessThan(bool startsEscape) { write(startsEscape ? lessThanEscape : shownBytes['<']); }
    void lineBreak(LineBreak)
    {
        makeRoom(1);
        block.data()[length++] = '\0';
        ++lineCount;
    }

    QByteArrayList lines() &&
    {
        // Growing is done: the lines may now point into the block.
        block.resize(length);
        block.squeeze();
        QByteArrayList lines;
        lines.reserve(lineCount);
        QByteArray::DataPointer &shared = block.data_ptr();
        const char *p = block.constData();
        const char *const end = p + length;
        while (p != end) {
            const auto *lineEnd = static_cast<const char *>(std::memchr(p, '\0', size_t(end - p)));
            lines.append(lineIn(shared, p, lineEnd - p));
            p = lineEnd + 1;
        }
        return lines;
    }

private:
    static QByteArray lineIn(QByteArray::DataPointer &shared, const char *start, qsizetype size)
    {
        if (size == 0)
            return QByteArray(start, 0);
        shared.d_ptr()->ref();
        return QByteArray(QByteArray::DataPointer(shared.d_ptr(), const_cast<char *>(start), size));
    }
    void write(const Shown &shown)
    {
        makeRoom(writerSlack);
        std::memcpy(block.data() + length, shown.text, shownSlack);
        length += shown.length;
    }
    void makeRoom(qsizetype size)
    {
        // Alone, the block grows in place where the allocator can.
        if (block.size() - length < size)
            block.resize(std::max(2 * block.size(), length + size));
    }

    QByteArray block;
    qsizetype length = 0;
    qsizetype lineCount = 0;
};

} // namespace

bool isRecordFile(const QString &path)
{
    const QString namePart = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return namePart.compare(QLatin1String("bio.dat"), Qt::CaseInsensitive) == 0;
}

std::optional<TextEscape> escapeAt(QByteArrayView text, qsizetype position)
{
    if (position < 0 || position >= text.size() || text[position] != '<')
        return std::nullopt;
    const Escape escape = escapeAt(text.data() + position, text.data() + text.size(), true);
    if (escape.kind != Escape::Found)
        return std::nullopt;
    return TextEscape{position, escape.length, escape.byte};
}

std::optional<TextEscape> escapeHolding(QByteArrayView text, qsizetype position)
{
    for (qsizetype from = std::max<qsizetype>(0, position - longestEscape + 1); from <= position; ++from) {
        const std::optional<TextEscape> escape = escapeAt(text, from);
        if (escape && from + escape->length > position)
            return escape;
    }
    return std::nullopt;
}

std::optional<QByteArray> recordTextOfInput(QByteArrayView bytes)
{
    const auto staysAsItIs = [](char c) {
        return isPrintable(static_cast<unsigned char>(c)) || c == '\r' || c == '\n';
    };
    if (std::all_of(bytes.begin(), bytes.end(), staysAsItIs))
        return std::nullopt;
    QByteArray text;
    for (char c : bytes) {
        if (staysAsItIs(c)) {
            text.append(c);
        } else if (c == '\0') {
            text.append("\r\n", crlfLength);
        } else {
            const Shown &shown = shownBytes[static_cast<unsigned char>(c)];
            text.append(shown.text, shown.length);
        }
    }
    return text;
}

QByteArrayList bioLinesFromBytes(QByteArrayView bytes)
{
    LineBlock block(bytes.size());
    PieceScan state;
    scanRecordFile(state, bytes, true, block);
    return std::move(block).lines();
}

QByteArray bioBytesFromLines(const QByteArrayList &lines)
{
    // An escape is never shorter than its byte, so the characters of the
    // lines bound the records' bytes.
    qsizetype bound = 1 + writerSlack;
    for (const QByteArray &line : lines)
        bound += line.size() + 1;
    QByteArray bytes(bound, Qt::Uninitialized);
    ByteWriter writer{bytes.data()};
    scanLines(lines, writer);
    bytes.truncate(writer.out - bytes.constData());
    return bytes;
}

QByteArrayList ReadBioLines(const QString &path)
{
    return bioLinesFromBytes(readWholeFile(path));
}

void WriteBioLines(const QString &path, const QByteArrayList &lines)
{
    replaceFileContent(path, bioBytesFromLines(lines));
}
