#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

// A failure the user is told about: what() is the message as the user reads it
// (UTF-8, no closing full stop).
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A record file is a run of records, each a run of non-zero bytes ended by one
// 0 byte, and a closing 0 byte. A line shows its record with every byte
// outside 32..126 as a decimal escape such as "<10>", and a "<" that would
// otherwise start an escape as "<60>", so that lines turn back into the
// same bytes. A line holds no 0, CR or LF byte.
QByteArrayList ReadBioLines(const QString &path);
void WriteBioLines(const QString &path, const QByteArrayList &lines);

// The same conversions without a file.
QByteArrayList BioLinesFromBytes(QByteArrayView bytes);
QByteArray BioBytesFromLines(const QByteArrayList &lines);

// An escape in the text of a record file, which saving turns into the byte
// it stands for: "<", 1 to 3 digits without a leading zero of a byte that
// is shown escaped, ">". No escape holds a "<" but its first, so whether
// one starts at a "<" depends on nothing before it.
struct TextEscape
{
    qsizetype start = 0;
    qsizetype length = 0;
    unsigned char byte = 0;
};

// The escape that starts at `position` of text, if one does; an escape cut
// off by the end of text is none.
std::optional<TextEscape> EscapeAt(QByteArrayView text, qsizetype position);

// ---------------------------------------------------------------------------
// Files on disk

// What tells one version of a file from another: which file it is, its size
// and when it was last written.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;

    bool exists() const { return size >= 0; }
    bool operator==(const FileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

// The stamp of the file that path names, links followed; an empty stamp when
// there is none.
FileStamp StampOf(const QString &path);

// Receives the new content of a file, piece after piece.
using ByteSink = std::function<void(QByteArrayView piece)>;

// Replaces the content of the file at path with the `size` bytes that
// `produce` hands to its sink, in order. Whatever fails, the old file keeps
// its content, its other names and its owner, mode and attributes: where
// renaming a new file over it keeps all of them, the content is written to a
// new file that replaces it; otherwise it is written in place, with room
// reserved first and a copy of the old content kept until the new one is on
// disk. A link is followed and stays a link. Only regular files are
// replaced. Fails with "Cannot create file <path>" or "Stream write error".
// Gives the stamp of the file as written.
FileStamp ReplaceFileContent(const QString &path, qint64 size, const std::function<void(const ByteSink &)> &produce);
FileStamp ReplaceFileContent(const QString &path, QByteArrayView content);

// A regular file opened for reading, read piece after piece up to the size
// that it had when opened. Anything else (missing, a folder, a FIFO, a
// device) fails at once, without blocking, with "Cannot open file <path>",
// as does a read that fails or a file that grows or shrinks while it is read.
class RegularFileReader
{
public:
    explicit RegularFileReader(const QString &path);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader &) = delete;
    RegularFileReader &operator=(const RegularFileReader &) = delete;

    qint64 size() const { return stamp_.size; }
    FileStamp stamp() const { return stamp_; }

    // The next piece of at most `capacity` bytes, read into buffer; empty at
    // the end of the file.
    QByteArrayView read(char *buffer, qsizetype capacity);
    // Starts again from the first byte.
    void rewind();

private:
    [[noreturn]] void fail() const;

    QString path;
    int descriptor = -1;
    FileStamp stamp_;
    qint64 position = 0;
};

// The whole content of a regular file; fails as RegularFileReader does.
QByteArray ReadWholeFile(const QString &path);

// ---------------------------------------------------------------------------
// Text as the editor shows it: lines ended by CR LF.

// How a file's bytes become the editor's text.
// Records: each record's display form followed by CR LF; the closing 0 byte
// gives no line.
// Plain text: the bytes as they are, each line break (CR LF, a lone CR, a
// lone LF) made CR LF.
enum class TextFormat { Records, PlainText };

// Where a scan of text handed over piece after piece stands. Pieces may be
// split anywhere: what the scan needs to see beyond a piece's end (the start
// of what may be an escape, a CR that may be followed by LF) it carries over
// to the next piece.
struct PieceScan
{
    std::array<char, 8> carried{};
    qsizetype carriedSize = 0;
    bool lineOpen = false;
    bool emptyRecordPending = false;
};

// Appends the editor's text of each piece of a file to `text`.
class TextDecoder
{
public:
    explicit TextDecoder(TextFormat format) : format(format) {}

    // The most text that a piece of the given size adds, with what was
    // carried over to it and the line breaks that finishing may add.
    static constexpr qsizetype MaxTextOf(qsizetype bytes)
    {
        return 5 * (bytes + qsizetype(sizeof(PieceScan::carried))) + 4;
    }

    void decode(QByteArrayView piece, QByteArray &text);
    void finish(QByteArray &text);

private:
    TextFormat format;
    PieceScan state;
};

// How long the text of a file will be, and its longest line without its
// line break, in bytes.
struct TextMeasure
{
    qint64 length = 0;
    qint64 longestLine = 0;
};

// Measures what decoding a file's pieces gives, by the same scan.
class TextMeasurer
{
public:
    explicit TextMeasurer(TextFormat format) : format(format) {}

    void add(QByteArrayView piece);
    TextMeasure finish();
    // The text of the pieces so far, what is carried over not counted.
    qint64 lengthSoFar() const { return measure.length + lineLength; }

private:
    TextFormat format;
    PieceScan state;
    TextMeasure measure;
    qint64 lineLength = 0;
};

// Turns the editor's text, handed over piece after piece, back into a record
// file's bytes: each line (a last empty row after a final line break not
// counted) with its escapes turned back into bytes and a 0 byte after it,
// then the closing 0 byte. The bytes go to `sink` in pieces of about a
// megabyte.
class RecordEncoder
{
public:
    explicit RecordEncoder(ByteSink sink);

    void encode(QByteArrayView piece);
    void finish();

private:
    void encodePart(QByteArrayView part, bool last);

    ByteSink sink;
    PieceScan state;
    QByteArray buffer;
};

// Counts the bytes that encoding the editor's text gives, by the same scan.
class RecordMeasurer
{
public:
    void add(QByteArrayView piece);
    qint64 finish();

private:
    PieceScan state;
    qint64 size = 0;
};
