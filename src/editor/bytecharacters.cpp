// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytecharacters.h"

#include "editoraccess.h"
#include "editorcharacters.h"

#include <Qsci/qsciscintilla.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>

#include <array>
#include <cmath>
#include <optional>

namespace {

// For each byte, the character drawn over the control's cell; 0 for none.
using Redrawn = std::array<char32_t, 256>;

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
    QByteArray family(send(editor, Sci::SCI_STYLEGETFONT, style) + 1, '\0');
    editor->SendScintilla(Sci::SCI_STYLEGETFONT, style, static_cast<void *>(family.data()));
    QFont font(QString::fromUtf8(family.constData()));
    const double size = double(send(editor, Sci::SCI_STYLEGETSIZEFRACTIONAL, style)) / Sci::SC_FONT_SIZE_MULTIPLIER;
    font.setPointSizeF(std::max(2.0, size + double(send(editor, Sci::SCI_GETZOOM))));
    // QScintilla keeps Qt's weight, negated.
    font.setWeight(QFont::Weight(std::abs(send(editor, Sci::SCI_STYLEGETWEIGHT, style))));
    font.setItalic(send(editor, Sci::SCI_STYLEGETITALIC, style) != 0);
    return font;
}

QColor colourOf(long bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// Paints the cells of one paint of the editor. The text has one look: the
// second style of enormous lines (textlayout.h) looks as the first.
class CellPainter
{
public:
    CellPainter(QsciScintilla *editor, const QRect &area)
        : editor(editor), painter(editor->viewport()), font(textFont(editor)),
          height(int(send(editor, Sci::SCI_TEXTHEIGHT, 0))),
          selectionStart(send(editor, Sci::SCI_GETSELECTIONSTART)),
          selectionEnd(send(editor, Sci::SCI_GETSELECTIONEND)),
          caret(editor->hasFocus() ? send(editor, Sci::SCI_GETCURRENTPOS) : -2),
          back(colourOf(send(editor, Sci::SCI_STYLEGETBACK, 0))),
          fore(colourOf(send(editor, Sci::SCI_STYLEGETFORE, 0))),
          selectedBack(editor->palette().color(QPalette::Highlight)),
          selectedFore(editor->palette().color(QPalette::HighlightedText))
    {
        // The control puts the baseline a whole pixel down.
        const double ascent = QFontMetricsF(font, editor->viewport()).ascent();
        glyphTop = std::round(ascent) - ascent;
        painter.setClipRect(area);
        painter.setFont(font);
    }

    // The control draws its missing glyph's box from the cell's first pixel
    // column to the next cell's first, and the caret before a character in
    // the cell's first column: a column where the caret of the focused
    // editor stands stays as the control drew it.
    void paint(long position, int top, unsigned char byte, char32_t character)
    {
        const int left = int(send(editor, Sci::SCI_POINTXFROMPOSITION, 0, position));
        const int right = int(send(editor, Sci::SCI_POINTXFROMPOSITION, 0, position + 1));
        const bool selected = position >= selectionStart && position < selectionEnd;
        const int fillLeft = caret == position ? left + 1 : left;
        const int fillRight = caret == position + 1 ? right : right + 1;
        painter.fillRect(QRect(fillLeft, top, fillRight - fillLeft, height), selected ? selectedBack : back);
        painter.setPen(selected ? selectedFore : fore);
        painter.drawStaticText(QPointF(left, top + glyphTop), glyphOf(byte, character));
    }

private:
    // Each character laid out once a paint.
    const QStaticText &glyphOf(unsigned char byte, char32_t character)
    {
        std::optional<QStaticText> &glyph = glyphs[byte];
        if (!glyph) {
            glyph.emplace(QString::fromUcs4(&character, 1));
            glyph->setTextFormat(Qt::PlainText);
            glyph->prepare(painter.transform(), font);
        }
        return *glyph;
    }

    QsciScintilla *editor;
    QPainter painter;
    QFont font;
    double glyphTop = 0;
    int height;
    long selectionStart;
    long selectionEnd;
    long caret;
    QColor back;
    QColor fore;
    QColor selectedBack;
    QColor selectedFore;
    std::array<std::optional<QStaticText>, 256> glyphs;
};

// Whether the bytes from `from` to `to` hold one that is drawn here.
bool holdsRedrawn(const EditorText &text, long from, long to, const Redrawn &redrawn)
{
    for (long at = from; at < to; ++at) {
        if (redrawn[text.at(at)] != 0)
            return true;
    }
    return false;
}

} // namespace

// Only the stretch of each line in the area is looked at: a line may be
// millions of bytes long. A line short enough to read whole is read first,
// and most hold no byte drawn here: finding where the area begins and ends
// in it would have the control lay it out.
void paintByteCharacters(QsciScintilla *editor, const QRect &area)
{
    constexpr long readWhole = 4096;
    const TextEncoding encoding = encodingOf(editor);
    if (!encoding.hasByteCharacters())
        return;
    const Redrawn redrawn = redrawnOf(encoding);
    const EditorText text = editorText(editor);
    std::optional<CellPainter> cells;
    const long first = send(editor, Sci::SCI_GETFIRSTVISIBLELINE);
    const long last = std::min(send(editor, Sci::SCI_GETLINECOUNT), first + send(editor, Sci::SCI_LINESONSCREEN) + 1);
    for (long line = first; line < last; ++line) {
        const long lineStart = send(editor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long lineEnd = send(editor, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        if (lineEnd - lineStart <= readWhole && !holdsRedrawn(text, lineStart, lineEnd, redrawn))
            continue;
        const int top = int(send(editor, Sci::SCI_POINTYFROMPOSITION, 0, lineStart));
        const int height = int(send(editor, Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        if (lineEnd == lineStart || top > area.bottom() || top + height <= area.top())
            continue;
        const long from = std::max(
            lineStart, send(editor, Sci::SCI_CHARPOSITIONFROMPOINT, static_cast<unsigned long>(area.left()), top + 1) - 1);
        const long to = std::min(
            lineEnd, send(editor, Sci::SCI_CHARPOSITIONFROMPOINT, static_cast<unsigned long>(area.right() + 1), top + 1) + 1);
        for (long at = from; at < to; ++at) {
            const unsigned char byte = text.at(at);
            if (redrawn[byte] == 0)
                continue;
            if (!cells)
                cells.emplace(editor, area);
            cells->paint(at, top, byte, redrawn[byte]);
        }
    }
}
