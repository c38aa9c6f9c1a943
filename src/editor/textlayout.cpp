// SPDX-License-Identifier: GPL-3.0-or-later
#include "textlayout.h"

#include "editoraccess.h"
#include "editorcharacters.h"
#include "textpieces.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QObject>

#include <algorithm>

namespace {

// Lines up to this long are laid out quickly enough as one piece.
constexpr qint64 longLine = 10000;
// Enough remembered pieces for an enormous line of varied text.
constexpr long positionCacheEntries = 65536;
constexpr long stylingStep = 1 << 20;
// A piece is found from the text that follows its start as far as this.
constexpr long pieceReach = TextPieces::longestPiece + 1;
// Text typed into a piece is cut into pieces again once the piece grows
// beyond this, at the cost of one more layout of its line.
constexpr long longestTypedPiece = 64;

constexpr int firstStyle = 0;
constexpr int secondStyle = 1;

bool keepsStyles(QsciScintilla *editor)
{
    return !(editor->SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE);
}

// The style of each character from `start` on: the style changes where a
// piece of an enormous line ends. A new piece starts where styling starts,
// or after it at the next character.
class PieceStyles
{
public:
    PieceStyles(QsciScintilla *editor, long start) : pieces(!encodingOf(editor).hasByteCharacters())
    {
        if (start > 0)
            style = int(editor->SendScintilla(Sci::SCI_GETSTYLEAT, start - 1));
    }

    // Styles the first `count` characters of `text`, which goes on beyond
    // them as far as a piece may reach.
    void fill(QByteArrayView text, qsizetype count, char *styles)
    {
        for (qsizetype at = 0; at < count;) {
            if (at >= pieceEnd) {
                if (pieces.continuesCharacter(text[at])) {
                    styles[at++] = char(style);
                    continue;
                }
                pieceEnd = at + pieces.pieceAt(text, at);
                style = style == firstStyle ? secondStyle : firstStyle;
            }
            const qsizetype end = std::min(pieceEnd, count);
            std::fill(styles + at, styles + end, char(style));
            at = end;
        }
        pieceEnd -= count;
    }

private:
    TextPieces pieces;
    int style = secondStyle;
    qsizetype pieceEnd = 0;
};

void cutIntoPieces(QsciScintilla *editor, long start, long end)
{
    PieceStyles styles(editor, start);
    const long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
    QByteArray styled;
    for (long from = start; from < end; from += stylingStep) {
        const long to = std::min(end, from + stylingStep);
        const QByteArray text = textRange(editor, from, std::min(length, to + pieceReach));
        styled.resize(to - from);
        styles.fill(text, styled.size(), styled.data());
        editor->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(styled.size()), styled.constData());
    }
}

long styleAt(QsciScintilla *editor, long position)
{
    return editor->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position));
}

// Text that is not yet in pieces has the first style: a fresh document, and
// what is typed or pasted into one. The stretch of it around `start` that
// needs cutting into pieces: none when it is short enough to be one piece,
// or else from its start to `end`, or to its end if it is short.
std::pair<long, long> stretchToCut(QsciScintilla *editor, long start, long end)
{
    long before = start;
    while (before > 0 && start - before < pieceReach && styleAt(editor, before - 1) == firstStyle)
        --before;
    long after = start;
    while (after < end && after - start < pieceReach && styleAt(editor, after) == firstStyle)
        ++after;
    if (start - before == pieceReach || after - start == pieceReach)
        return {before, end};
    if (after - before <= longestTypedPiece)
        return {start, start};
    return {before, after};
}

// Pieces that the editor has laid out stay as they are: with their styles
// unchanged, an edit costs one layout of its line, not two. A key typed
// joins the piece beside it, or stands as a piece of its own.
void styleInPieces(QsciScintilla *editor, long start, long end)
{
    const auto [from, to] = stretchToCut(editor, start, end);
    if (to > from) {
        editor->SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(from));
        cutIntoPieces(editor, from, to);
    }
    editor->SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(end));
}

void styleTo(QsciScintilla *editor, long end)
{
    const long start = editor->SendScintilla(Sci::SCI_GETENDSTYLED);
    if (keepsStyles(editor)) {
        styleInPieces(editor, start, end);
        return;
    }
    editor->SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(start));
    editor->SendScintilla(Sci::SCI_SETSTYLING, static_cast<unsigned long>(end - start), long(firstStyle));
}

// The second style looks as the first, which the editor's font and colour set.
void matchSecondStyle(QsciScintilla *editor)
{
    QByteArray font(editor->SendScintilla(Sci::SCI_STYLEGETFONT, firstStyle, static_cast<void *>(nullptr)) + 1, '\0');
    editor->SendScintilla(Sci::SCI_STYLEGETFONT, firstStyle, static_cast<void *>(font.data()));
    editor->SendScintilla(Sci::SCI_STYLESETFONT, secondStyle, font.constData());
    for (const auto &[get, set] : {std::pair{Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::SCI_STYLESETSIZEFRACTIONAL},
                                   std::pair{Sci::SCI_STYLEGETWEIGHT, Sci::SCI_STYLESETWEIGHT},
                                   std::pair{Sci::SCI_STYLEGETITALIC, Sci::SCI_STYLESETITALIC},
                                   std::pair{Sci::SCI_STYLEGETUNDERLINE, Sci::SCI_STYLESETUNDERLINE},
                                   std::pair{Sci::SCI_STYLEGETFORE, Sci::SCI_STYLESETFORE},
                                   std::pair{Sci::SCI_STYLEGETBACK, Sci::SCI_STYLESETBACK},
                                   std::pair{Sci::SCI_STYLEGETCHARACTERSET, Sci::SCI_STYLESETCHARACTERSET}})
        editor->SendScintilla(set, secondStyle, editor->SendScintilla(get, firstStyle));
}

} // namespace

void setUpTextLayout(QsciScintilla *editor)
{
    editor->SendScintilla(Sci::SCI_SETLAYOUTCACHE, Sci::SC_CACHE_PAGE);
    QObject::connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, editor,
                     [editor](int position) { styleTo(editor, position); });
}

void styleUpTo(QsciScintilla *editor, long position)
{
    if (editor->SendScintilla(Sci::SCI_GETENDSTYLED) < position)
        styleTo(editor, position);
}

void styleTypedText(QsciScintilla *editor)
{
    const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    styleUpTo(editor, editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
}

bool needsStyledLayout(qint64 longestLine)
{
    return longestLine > longLine;
}

void followDocument(QsciScintilla *editor)
{
    const bool styled = keepsStyles(editor);
    editor->SendScintilla(Sci::SCI_SETPOSITIONCACHE, styled ? positionCacheEntries : 1024);
    if (styled)
        matchSecondStyle(editor);
}
