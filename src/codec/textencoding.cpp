// SPDX-License-Identifier: GPL-3.0-or-later
#include "textencoding.h"

#include "bytescan.h"
#include "utf8char.h"

#include <QStringDecoder>

#include <algorithm>

// What an encoding does. The tables of case folding and word bytes follow
// from the characters of the single bytes, made once.
class EncodingImplementation
{
public:
    virtual ~EncodingImplementation() = default;

    virtual QString name() const = 0;
    virtual bool hasByteCharacters() const = 0;
    // p must point at a byte before end: the table encoding reads it without looking at end.
    virtual EncodedCharacter characterAt(const unsigned char *p, const unsigned char *end) const = 0;
    virtual char32_t characterOfByte(unsigned char byte) const = 0;
    virtual qsizetype charactersIn(QByteArrayView bytes) const = 0;
    // out needs room for one UTF-16 unit per byte, which is what decode() provides; the result is
    // the number of units written.
    virtual qsizetype decodeInto(QByteArrayView bytes, char16_t *out) const = 0;
    // Gives nothing at all, rather than a part, when some character has no bytes in the encoding.
    virtual std::optional<QByteArray> encode(QStringView text) const = 0;
    virtual bool canStore(char32_t character) const = 0;
    // Whether text can be looked for by folding single bytes with byteFolding(), without decoding
    // what is searched.
    virtual bool foldsByBytes(QStringView text) const = 0;

    const CaseFolding &byteFolding() const { return folding; }
    bool isWordByte(unsigned char byte) const { return wordBytes[byte]; }

protected:
    // To be called once the characters of the bytes are known.
    void makeTables();

private:
    // All zeros until makeTables() has run, which would fold every byte to 0.
    CaseFolding folding{};
    std::array<bool, 256> wordBytes{};
};

namespace {

// The replacement character marks a byte that is no character by itself; such a byte folds to
// itself and is no word byte.
constexpr char32_t noCharacter = 0xFFFD;

// Each byte folds to one byte of the bytes whose characters fold alike:
// the one whose character is what they fold to, or else the first of them.
CaseFolding foldingOf(const std::array<char32_t, 256> &characters)
{
    CaseFolding folding{};
    for (int byte = 0; byte < 256; ++byte) {
        folding[byte] = static_cast<unsigned char>(byte);
        if (characters[byte] == noCharacter)
            continue;
        // In Windows-1252, 0x8A (U+0160) folds to U+0161, which is byte 0x9A, so both bytes fold
        // to 0x9A.
        const char32_t folded = TextEncoding::foldCase(characters[byte]);
        const auto same = [&](char32_t character) {
            return character != noCharacter && TextEncoding::foldCase(character) == folded;
        };
        const auto itself = std::find(characters.begin(), characters.end(), folded);
        // The micro sign, 0xB5, folds to U+03BC, which Windows-1252 lacks, so the first byte that
        // folds alike is taken, here 0xB5 itself. The second search cannot fail, as the byte's own
        // character always matches, and the index stays below 256.
        const auto first = itself != characters.end() ? itself : std::find_if(characters.begin(), characters.end(), same);
        folding[byte] = static_cast<unsigned char>(first - characters.begin());
    }
    return folding;
}

class Utf8Encoding final : public EncodingImplementation
{
public:
    // The tables are made here and not in the base constructor, because makeTables() calls the
    // virtual characterOfByte(), which is not yet overridden while the base is being built.
    Utf8Encoding() { makeTables(); }

    QString name() const override { return QStringLiteral("UTF-8"); }
    bool hasByteCharacters() const override { return false; }

    EncodedCharacter characterAt(const unsigned char *p, const unsigned char *end) const override
    {
        return utf8CharAt(p, end);
    }

    // From 0x80 up a byte is only a part of a character, so the byte tables fold and classify
    // ASCII alone.
    char32_t characterOfByte(unsigned char byte) const override { return byte < 0x80 ? byte : noCharacter; }

    // Every byte but a continuation byte starts a character.
    qsizetype charactersIn(QByteArrayView bytes) const override
    {
        // The euro sign, E2 82 AC, counts once, for E2. A character cut between two ranges is
        // counted only in the range that holds its first byte.
        return std::count_if(bytes.begin(), bytes.end(),
                             [](char byte) { return (static_cast<unsigned char>(byte) & 0xc0) != 0x80; });
    }

    qsizetype decodeInto(QByteArrayView bytes, char16_t *out) const override
    {
        // Stateless, so each call stands alone: a character cut at the end of bytes is not kept
        // for a later call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        auto *start = reinterpret_cast<QChar *>(out);
        return decoder.appendToBuffer(start, bytes) - start;
    }

    std::optional<QByteArray> encode(QStringView text) const override { return text.toUtf8(); }
    bool canStore(char32_t) const override { return true; }

    // A letter that regardless of case also matches a character outside
    // ASCII (the Kelvin sign, the long s) cannot be looked for in ASCII
    // bytes alone.
    bool foldsByBytes(QStringView text) const override
    {
        // "Cat" passes, "Desk" does not because of its s and k, and neither does any text with a
        // character beyond ASCII. Empty text passes.
        return std::all_of(text.begin(), text.end(), [](QChar character) {
            const char16_t lower = character.toLower().unicode();
            return character.unicode() < 0x80 && lower != u'k' && lower != u's';
        });
    }
};

// A byte to a character, by a table of all 256.
class ByteTableEncoding : public EncodingImplementation
{
public:
    // The table must map the bytes below 0x80 to themselves, since byteOf() answers for ASCII
    // without looking at it. Sorting wider is what lets byteOf() search it by halves, and
    // characters must be set before makeTables() reads it.
    ByteTableEncoding(QString encodingName, const std::array<char32_t, 256> &characters)
        : encodingName(std::move(encodingName)), characters(characters)
    {
        for (int byte = 0; byte < 256; ++byte)
            if (characters[byte] >= 0x80 && characters[byte] < 0x10000)
                wider.push_back({char16_t(characters[byte]), static_cast<unsigned char>(byte)});
        std::sort(wider.begin(), wider.end());
        makeTables();
    }

    QString name() const override { return encodingName; }
    bool hasByteCharacters() const override { return true; }

    EncodedCharacter characterAt(const unsigned char *p, const unsigned char *) const override
    {
        return {characters[*p], 1, true};
    }

    char32_t characterOfByte(unsigned char byte) const override { return characters[byte]; }
    qsizetype charactersIn(QByteArrayView bytes) const override { return bytes.size(); }

    // Qt widens Latin-1 many bytes at a time; the characters beyond ASCII
    // are then put right, found as fast.
    qsizetype decodeInto(QByteArrayView bytes, char16_t *out) const override
    {
        // Latin-1 gives exactly one unit per byte, so a byte's offset is also its place in out.
        // Byte 0x80 first becomes U+0080 and is then overwritten with U+20AC.
        QStringDecoder latin1(QStringDecoder::Latin1);
        latin1.appendToBuffer(reinterpret_cast<QChar *>(out), bytes);
        const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
        const auto *const end = begin + bytes.size();
        for (const unsigned char *p = bytescan::findStop<bytescan::NonAsciiStops>(begin, end); p != end;
             p = bytescan::findStop<bytescan::NonAsciiStops>(p + 1, end))
            out[p - begin] = char16_t(characters[*p]);
        return bytes.size();
    }

    std::optional<QByteArray> encode(QStringView text) const override
    {
        // One byte per UTF-16 unit is exact: a character is either one unit with a byte, or the
        // whole call gives nothing. The halves of a surrogate pair are looked up singly and have
        // no byte in Windows-1252.
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char *out = bytes.data();
        for (const QChar character : text) {
            const std::optional<unsigned char> byte = byteOf(character.unicode());
            if (!byte)
                return std::nullopt;
            *out++ = char(*byte);
        }
        return bytes;
    }

    bool canStore(char32_t character) const override
    {
        // The range is tested before narrowing, or U+10041 would be cut to U+0041 and pass for
        // "A".
        return character < 0x10000 && byteOf(char16_t(character)).has_value();
    }

    // Every character that the text may hold has its cases among the bytes.
    bool foldsByBytes(QStringView) const override { return true; }

private:
    std::optional<unsigned char> byteOf(char16_t character) const
    {
        if (character < 0x80)
            return static_cast<unsigned char>(character);
        // Pairs are ordered by character and then byte, so searching with byte 0 lands on the
        // first entry of the character, if there is one. U+20AC finds 0x80; a character that is
        // not there lands on a larger one or the end.
        const auto found = std::lower_bound(wider.begin(), wider.end(), std::pair{character, static_cast<unsigned char>(0)});
        if (found == wider.end() || found->first != character)
            return std::nullopt;
        return found->second;
    }

    QString encodingName;
    std::array<char32_t, 256> characters;
    // The bytes of the characters beyond ASCII, by character.
    std::vector<std::pair<char16_t, unsigned char>> wider;
};

// Windows-1252: Latin-1 but for 0x80 to 0x9F, where it has printable
// characters. The five bytes that it leaves undefined stay the C1 control
// characters of Latin-1, so that every byte is a character and comes back.
std::array<char32_t, 256> windows1252Characters()
{
    static constexpr char16_t from80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::array<char32_t, 256> characters{};
    // Byte 0x80 takes from80[0], the euro sign, and 0x9F takes from80[31]; 0xA0 is again its own
    // code point.
    for (int byte = 0; byte < 256; ++byte)
        characters[byte] = byte >= 0x80 && byte < 0xA0 ? from80[byte - 0x80] : char32_t(byte);
    return characters;
}

} // namespace

void EncodingImplementation::makeTables()
{
    // All 256 characters are gathered first, because folding one byte searches the whole table for
    // its partner.
    std::array<char32_t, 256> characters{};
    for (int byte = 0; byte < 256; ++byte)
        characters[byte] = characterOfByte(static_cast<unsigned char>(byte));
    folding = foldingOf(characters);
    // The same byte can differ by encoding: 0xE9 is a letter in Windows-1252, but no character
    // alone in UTF-8.
    for (int byte = 0; byte < 256; ++byte)
        wordBytes[byte] = characters[byte] != noCharacter && TextEncoding::isWordCharacter(characters[byte]);
}

TextEncoding TextEncoding::utf8()
{
    // Made on first use and kept until the program ends, so the pointer held by each TextEncoding
    // stays good however often it is copied.
    static const Utf8Encoding encoding;
    return TextEncoding(&encoding);
}

TextEncoding TextEncoding::windows1252()
{
    static const ByteTableEncoding encoding(QStringLiteral("Windows-1252"), windows1252Characters());
    return TextEncoding(&encoding);
}

TextEncoding TextEncoding::ofPlainText(bool validUtf8)
{
    // Windows-1252 can take whatever is not UTF-8, since it gives every byte a character and turns
    // each back into the same byte.
    return validUtf8 ? utf8() : windows1252();
}

TextEncoding TextEncoding::ofRecords()
{
    return windows1252();
}

std::vector<TextEncoding> TextEncoding::all()
{
    return {utf8(), windows1252()};
}

QString TextEncoding::name() const
{
    return implementation->name();
}

bool TextEncoding::hasByteCharacters() const
{
    return implementation->hasByteCharacters();
}

EncodedCharacter TextEncoding::characterAt(const unsigned char *p, const unsigned char *end) const
{
    return implementation->characterAt(p, end);
}

char32_t TextEncoding::characterOfByte(unsigned char byte) const
{
    return implementation->characterOfByte(byte);
}

qsizetype TextEncoding::charactersIn(QByteArrayView bytes) const
{
    return implementation->charactersIn(bytes);
}

QString TextEncoding::decode(QByteArrayView bytes) const
{
    // Sized for one unit per byte, then cut to what was decoded: the three bytes of a euro sign in
    // UTF-8 leave one unit.
    QString text(bytes.size(), Qt::Uninitialized);
    text.resize(decodeInto(bytes, reinterpret_cast<char16_t *>(text.data())));
    return text;
}

qsizetype TextEncoding::decodeInto(QByteArrayView bytes, char16_t *out) const
{
    return implementation->decodeInto(bytes, out);
}

std::optional<QByteArray> TextEncoding::encode(QStringView text) const
{
    return implementation->encode(text);
}

bool TextEncoding::canStore(char32_t character) const
{
    return implementation->canStore(character);
}

QString TextEncoding::firstCharacterWithoutByte(QStringView text) const
{
    for (qsizetype at = 0; at < text.size();) {
        // A surrogate pair is tested and returned as one character of two units; half a pair
        // stands for itself. An empty result means that the encoding can store all of text.
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t character = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        if (!canStore(character))
            return text.sliced(at, length).toString();
        at += length;
    }
    return QString();
}

const CaseFolding &TextEncoding::byteFolding() const
{
    return implementation->byteFolding();
}

bool TextEncoding::foldsByBytes(QStringView text) const
{
    return implementation->foldsByBytes(text);
}

bool TextEncoding::isWordByte(unsigned char byte) const
{
    return implementation->isWordByte(byte);
}

char32_t TextEncoding::foldCase(char32_t character)
{
    // Folds one character to one character, which the byte tables depend on; the sharp s therefore
    // stays as it is and does not become "ss".
    return QChar::toCaseFolded(character);
}

bool TextEncoding::isWordCharacter(char32_t character)
{
    return character == U'_' || QChar::isLetterOrNumber(character);
}
