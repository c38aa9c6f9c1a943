/*
 * Converts between the bytes of a record file and a list of display lines, and finds escapes in
 * the editor's text. Reading loads the whole file and lets the scanner hand its runs, "<" bytes
 * and line breaks to a LineCollector, which fills the list. Writing passes each line through the
 * scanner into a ByteWriter over one buffer sized beforehand, and only then replaces the file.
 * Scan state, collector and writer live for a single call, so calls share nothing here.
 */
#include "biofile.h"

#include "fileaccess.h"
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
        // One state serves the whole list, so a pending end must not carry over into the next
        // line.
        state.recordEndPending = false;
        out.byte('\0');
    }
    // Written for an empty list too, which gives a single 0 byte.
    out.byte('\0');
}

// Each line is copied at its exact size out of a buffer that is reused.
class LineCollector
{
public:
    explicit LineCollector(QByteArrayList &lines) : lines(lines) { grow(); }

    const unsigned char *shownRun(const unsigned char *p, const unsigned char *end)
    {
        // A run is shown a stretch at a time, with room for the stretch
        // at its widest.
        constexpr qsizetype stretch = 4096;
        while (p != end && !recordStops[*p]) {
            const unsigned char *stretchEnd = p + std::min<qsizetype>(end - p, stretch);
            makeRoom(stretch * lessThanEscape.length + writerSlack);
            // Taken only after makeRoom, since growing may move the buffer.
            TextWriter writer{line.data() + length};
            p = writer.shownRun(p, stretchEnd);
            length = writer.out - line.constData();
        }
        return p;
    }
    void lessThan(bool startsEscape) { write(startsEscape ? lessThanEscape : shownBytes['<']); }
    void lineBreak(LineBreak)
    {
        lines.append(QByteArray(line.constData(), length));
        length = 0;
    }

private:
    void write(const Shown &shown)
    {
        makeRoom(writerSlack);
        // Copies a fixed shownSlack bytes but advances by the true length, so the next write
        // covers the surplus.
        std::memcpy(line.data() + length, shown.text, shownSlack);
        length += shown.length;
    }
    void makeRoom(qsizetype size)
    {
        if (line.size() - length < size)
            grow(size);
    }
    // Doubling keeps regrowth rare: 256 bytes asked for 100 more become 2 * (256 + 100) = 712.
    void grow(qsizetype size = 0) { line.resize(std::max<qsizetype>(256, 2 * (line.size() + size))); }

    QByteArrayList &lines;
    QByteArray line;
    qsizetype length = 0;
};

} // namespace

bool IsRecordFile(const QString &path)
{
    // Without a "/" lastIndexOf gives -1, so the whole path is the name.
    const QString namePart = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return namePart.compare(QLatin1String("bio.dat"), Qt::CaseInsensitive) == 0;
}

std::optional<TextEscape> EscapeAt(QByteArrayView text, qsizetype position)
{
    if (position < 0 || position >= text.size() || text[position] != '<')
        return std::nullopt;
    const Escape escape = escapeAt(text.data() + position, text.data() + text.size(), true);
    if (escape.kind != Escape::Found)
        return std::nullopt;
    return TextEscape{position, escape.length, escape.byte};
}

std::optional<TextEscape> EscapeHolding(QByteArrayView text, qsizetype position)
{
    // Starts at the earliest "<" whose escape could still reach position. In "a<10>b", position 3
    // lies in the escape at 1 (1 + 4 > 3), while position 5 does not.
    for (qsizetype from = std::max<qsizetype>(0, position - LongestEscape + 1); from <= position; ++from) {
        const std::optional<TextEscape> escape = EscapeAt(text, from);
        if (escape && from + escape->length > position)
            return escape;
    }
    return std::nullopt;
}

// Gives nothing when the input can be used unchanged. Otherwise a 0 byte becomes a line break and
// other unprintable bytes become escapes: "A", 0, "B", 9 gives "A", CR LF, "B<9>".
std::optional<QByteArray> RecordTextOfInput(QByteArrayView bytes)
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

QByteArrayList BioLinesFromBytes(QByteArrayView bytes)
{
    QByteArrayList lines;
    LineCollector collector(lines);
    PieceScan state;
    scanRecordFile(state, bytes, true, collector);
    return lines;
}

QByteArray BioBytesFromLines(const QByteArrayList &lines)
{
    // An escape is never shorter than its byte, so the characters of the
    // lines bound the records' bytes.
    qsizetype bound = 1 + writerSlack;
    for (const QByteArray &line : lines)
        bound += line.size() + 1;
    // Lines "A<10>" and "" reserve 8 bytes plus the slack and fill 5: "A", 10, 0, 0, 0. Truncating
    // drops the uninitialized rest.
    QByteArray bytes(bound, Qt::Uninitialized);
    ByteWriter writer{bytes.data()};
    scanLines(lines, writer);
    bytes.truncate(writer.out - bytes.constData());
    return bytes;
}

QByteArrayList ReadBioLines(const QString &path)
{
    return BioLinesFromBytes(ReadWholeFile(path));
}

void WriteBioLines(const QString &path, const QByteArrayList &lines)
{
    // The bytes are complete before the file is touched.
    ReplaceFileContent(path, BioBytesFromLines(lines));
}
