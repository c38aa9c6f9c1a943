// Round trips of the record format on arbitrary input, both ways:
// the input as a file's bytes, and the input as the lines of an editor.
#include "biofile.h"
#include "rewritten.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isDisplayForm(const QByteArray &line)
{
    for (char c : line)
        if (c < 32 || c > 126)
            return false;
    return true;
}

void checkFile(const QByteArray &file)
{
    const QByteArrayList lines = BioLinesFromBytes(file);
    for (const QByteArray &line : lines)
        check(isDisplayForm(line));
    const QByteArray written = BioBytesFromLines(lines);
    check(written == rewrittenRecordFile(file));
    check(BioLinesFromBytes(written) == lines);
}

QByteArrayList linesOf(const QByteArray &text)
{
    QByteArrayList lines = text.split('\n');
    for (QByteArray &line : lines) {
        line.replace('\0', QByteArray());
        line.replace('\r', QByteArray());
    }
    return lines;
}

void checkLines(const QByteArrayList &typed)
{
    const QByteArray written = BioBytesFromLines(typed);
    const QByteArrayList read = BioLinesFromBytes(written);
    check(read.size() == typed.size());
    check(BioBytesFromLines(read) == written);
    checkFile(written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkFile(input);
    checkLines(linesOf(input));
    return 0;
}
