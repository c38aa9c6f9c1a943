/*
 * Gives bytes from 0x80 up in an 8-bit document their look in two ways. showByteCharacters() hands
 * the control a mnemonic for each byte from 0x80 to 0x9F that the encoding leaves a control
 * character, and the control then draws it by itself. paintByteCharacters() runs after each
 * painting: it makes a table of the characters to draw over, walks the visible lines' bytes within
 * the area and passes each byte with an entry to a CellPainter. That painter reads the font,
 * selection and caret once, when it is made, so it serves one painting only.
 */
#include "bytecharacters.h"

#include "editoraccess.h"
#include "editorcharacters.h"

#include <Qsci/qsciscintilla.h>

#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr int firstC1 = 0x80;
constexpr int c1Count = 32;

// The mnemonics of the C1 control characters, as the control shows them in
// UTF-8 text.
const char *const c1Mnemonics[c1Count] = {
    "PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS", "PLD", "PLU", "RI", "SS2", "SS3",
    "DCS", "PU1", "PU2", "STS", "CCH", "MW",  "SPA", "EPA", "SOS", "SGCI", "SCI", "CSI", "ST", "OSC", "PM", "APC",
};

// For each byte, the character drawn over the control's cell; 0 for none.
using Redrawn = std::array<char32_t, 256>;

// A byte gets an entry only where its character differs from the Latin-1 one of the same number
// and can be printed. In Windows-1252, 0x80 gives U+20AC and is redrawn, while 0xE9 is é in both
// and stays 0.
Redrawn redrawnOf(const TextEncoding &encoding)
{
    Redrawn redrawn{};
    for (int byte = 0x80; byte < 256; ++byte) {
        const char32_t character = encoding.characterOfByte(static_cast<unsigned char>(byte));
        if (character != char32_t(byte) && QChar::isPrint(character))
            redrawn[byte] = character;
    }
    return redrawn;
}

long send(const QsciScintilla *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

// The font that the control draws the text in, zoomed as it is.
QFont textFont(const QsciScintilla *editor)
{
    constexpr int style = 0;
    // Called without a buffer, the message returns the name's length without its final zero byte,
    // hence one byte more for the call that fills it.
    QByteArray family(send(editor, Sci::SCI_STYLEGETFONT, style) + 1, '\0');
    editor->SendScintilla(Sci::SCI_STYLEGETFONT, style, static_cast<void *>(family.data()));
    QFont font(QString::fromUtf8(family.constData()));
    const double size = double(send(editor, Sci::SCI_STYLEGETSIZEFRACTIONAL, style)) / Sci::SC_FONT_SIZE_MULTIPLIER;
    // The zoom is added in points, and the sum is kept from falling to zero or below, which is no
    // font size: 10 points at zoom -9 would give 1 and become 2.
    font.setPointSizeF(std::max(2.0, size + double(send(editor, Sci::SCI_GETZOOM))));
    // QScintilla keeps Qt's weight, negated.
    font.setWeight(QFont::Weight(std::abs(send(editor, Sci::SCI_STYLEGETWEIGHT, style))));
    font.setItalic(send(editor, Sci::SCI_STYLEGETITALIC, style) != 0);
    return font;
}

// Scintilla keeps red in the lowest byte: 0xff8000 is red 0x00, green 0x80, blue 0xff.
QColor colourOf(long bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

class CellPainter
{
public:
    // The members are initialised in the order of their declaration, and the ascent is measured
    // from the font, so the font must stay declared before it. Without the focus the caret is -2,
    // which equals neither a position nor the one after it, so cells are then filled whole.
    CellPainter(QsciScintilla *editor, const QRect &area)
        : editor(editor), painter(editor->viewport()), font(textFont(editor)),
          ascent(std::round(QFontMetricsF(font, editor->viewport()).ascent())),
          height(int(send(editor, Sci::SCI_TEXTHEIGHT, 0))),
          selectionStart(send(editor, Sci::SCI_GETSELECTIONSTART)),
          selectionEnd(send(editor, Sci::SCI_GETSELECTIONEND)), caret(editor->hasFocus() ? send(editor, Sci::SCI_GETCURRENTPOS) : -2)
    {
        painter.setClipRect(area);
        painter.setFont(font);
    }

    // The control draws its missing glyph's box from the cell's first pixel
    // column to the next cell's first, and the caret before a character in
    // the cell's first column: a column where the caret of the focused
    // editor stands stays as the control drew it.
    void paint(long position, int top, char32_t character)
    {
        const int left = int(send(editor, Sci::SCI_POINTXFROMPOSITION, 0, position));
        const int right = int(send(editor, Sci::SCI_POINTXFROMPOSITION, 0, position + 1));
        // The end of the selection is not part of it: a selection from 3 to 5 colours the bytes at
        // 3 and 4.
        const bool selected = position >= selectionStart && position < selectionEnd;
        const long style = send(editor, Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position));
        const QPalette palette = editor->palette();
        const QColor back = selected ? palette.color(QPalette::Highlight)
                                     : colourOf(send(editor, Sci::SCI_STYLEGETBACK, static_cast<unsigned long>(style)));
        const QColor fore = selected ? palette.color(QPalette::HighlightedText)
                                     : colourOf(send(editor, Sci::SCI_STYLEGETFORE, static_cast<unsigned long>(style)));
        // With a cell from column 40 to the next cell's 48, the fill covers 40 to 48. A caret
        // before this character leaves out column 40, one after it leaves out column 48.
        const int fillLeft = caret == position ? left + 1 : left;
        const int fillRight = caret == position + 1 ? right : right + 1;
        painter.fillRect(QRect(fillLeft, top, fillRight - fillLeft, height), back);
        painter.setPen(fore);
        painter.drawText(QPointF(left, top + ascent), QString::fromUcs4(&character, 1));
    }

private:
    QsciScintilla *editor;
    QPainter painter;
    QFont font;
    double ascent;
    int height;
    long selectionStart;
    long selectionEnd;
    long caret;
};

} // namespace

void showByteCharacters(QsciScintilla *editor)
{
    const TextEncoding encoding = EncodingOf(editor);
    for (int byte = firstC1; byte < firstC1 + c1Count; ++byte) {
        const char bytes[] = {char(byte), '\0'};
        const bool control = encoding.hasByteCharacters() &&
                             encoding.characterOfByte(static_cast<unsigned char>(byte)) == char32_t(byte);
        // The other bytes are cleared, not passed over, as an earlier encoding may have given them
        // a mnemonic that would otherwise remain.
        if (control)
            editor->SendScintilla(Sci::SCI_SETREPRESENTATION, bytes, c1Mnemonics[byte - firstC1]);
        else
            editor->SendScintilla(Sci::SCI_CLEARREPRESENTATION, reinterpret_cast<uintptr_t>(bytes), static_cast<const char *>(nullptr));
    }
}

// Only the stretch of each line in the area is looked at: a line may be
// millions of bytes long.
void paintByteCharacters(QsciScintilla *editor, const QRect &area)
{
    const TextEncoding encoding = EncodingOf(editor);
    if (!encoding.hasByteCharacters())
        return;
    const Redrawn redrawn = redrawnOf(encoding);
    std::optional<CellPainter> cells;
    const long first = send(editor, Sci::SCI_GETFIRSTVISIBLELINE);
    // The line after this range is not looked at; one line more than fits the screen takes in a
    // line cut off at the bottom.
    const long last = std::min(send(editor, Sci::SCI_GETLINECOUNT), first + send(editor, Sci::SCI_LINESONSCREEN) + 1);
    for (long line = first; line < last; ++line) {
        const long lineStart = send(editor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long lineEnd = send(editor, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const int top = int(send(editor, Sci::SCI_POINTYFROMPOSITION, 0, lineStart));
        const int height = int(send(editor, Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        if (lineEnd == lineStart || top > area.bottom() || top + height <= area.top())
            continue;
        // One position more is taken on either side, so that a character cut by the area's edge is
        // drawn too, and the bounds of the line limit both ends. Where the edges fall on positions
        // 5000 and 5080, the bytes 4999 to 5080 are read, however long the line is.
        const long from = std::max(
            lineStart, send(editor, Sci::SCI_CHARPOSITIONFROMPOINT, static_cast<unsigned long>(area.left()), top + 1) - 1);
        const long to = std::min(
            lineEnd, send(editor, Sci::SCI_CHARPOSITIONFROMPOINT, static_cast<unsigned long>(area.right() + 1), top + 1) + 1);
        if (to <= from)
            continue;
        const QByteArray bytes = textRange(editor, from, to);
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            const char32_t character = redrawn[static_cast<unsigned char>(bytes[at])];
            if (character == 0)
                continue;
            // The painter is made at the first byte that needs it and kept for the rest, so an
            // area with nothing to redraw costs no painter and no font lookup.
            if (!cells)
                cells.emplace(editor, area);
            cells->paint(from + long(at), top, character);
        }
    }
}
