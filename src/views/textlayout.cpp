/*
 * Splits lines for Scintilla's layout by alternating two styles that look alike, in documents that
 * keep styles; in others the text gets the first style alone. Styling is asked for by Scintilla
 * through SCN_STYLENEEDED or ahead of need through styleUpTo, and both reach styleTo, which goes
 * on from where styling last ended. followDocument has to run again after the editor's font,
 * colour or document changes, or the second style and the position cache no longer fit.
 */
#include "textlayout.h"

#include "editoraccess.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QObject>

namespace {

// Lines up to this long are laid out quickly enough as one piece.
constexpr qint64 longLine = 10000;
// A piece of an enormous line ends after at most this many characters.
constexpr long longestPiece = 64;
// Enough remembered pieces for an enormous line of varied text.
constexpr long positionCacheEntries = 65536;
// Text is copied and styled in steps of at most this many bytes, which bounds both buffers however
// long the text is.
constexpr long stylingStep = 1 << 20;

constexpr int firstStyle = 0;
constexpr int secondStyle = 1;

bool keepsStyles(QsciScintilla *editor)
{
    return !(editor->SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE);
}

bool isSpace(char c)
{
    return c == ' ';
}

// The style of each character from `start` on, from the character before
// it: the style changes where a piece of an enormous line should end.
class AlternatingStyles
{
public:
    AlternatingStyles(QsciScintilla *editor, long start)
    {
        if (start == 0)
            return;
        // Styling that resumes midway takes up the character and style just before it, so the
        // result is the same as in one pass.
        previous = char(editor->SendScintilla(Sci::SCI_GETCHARAT, start - 1));
        style = int(editor->SendScintilla(Sci::SCI_GETSTYLEAT, start - 1));
    }

    char next(char c, long position)
    {
        // Several reasons at one character still switch the style once. From position 0, "ab <c"
        // gets the styles 1 1 0 1 1: the start, the space and the '<' each switch it.
        if (c == '<' || isSpace(c) != isSpace(previous) || position % longestPiece == 0)
            style = style == firstStyle ? secondStyle : firstStyle;
        previous = c;
        return char(style);
    }

private:
    char previous = '\0';
    int style = firstStyle;
};

void styleAlternating(QsciScintilla *editor, long start, long end)
{
    AlternatingStyles styles(editor, start);
    QByteArray styled;
    for (long from = start; from < end; from += stylingStep) {
        const long to = std::min(end, from + stylingStep);
        const QByteArray text = textRange(editor, from, to);
        styled.resize(text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            styled[i] = styles.next(text[i], from + long(i));
        // This call also moves the end of styling forward by the bytes given, so the next step
        // follows on without another SCI_STARTSTYLING.
        editor->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(styled.size()), styled.constData());
    }
}

void styleTo(QsciScintilla *editor, long end)
{
    const long start = editor->SendScintilla(Sci::SCI_GETENDSTYLED);
    editor->SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(start));
    if (keepsStyles(editor))
        styleAlternating(editor, start, end);
    else
        editor->SendScintilla(Sci::SCI_SETSTYLING, static_cast<unsigned long>(end - start), long(firstStyle));
}

// The second style looks as the first, which the editor's font and colour set.
void matchSecondStyle(QsciScintilla *editor)
{
    // Asked with a null buffer, Scintilla returns the name's length without its terminator, hence
    // the one byte more.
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
    // A position already styled must not reach styleTo, whose length, end minus start, would be
    // negative.
    if (editor->SendScintilla(Sci::SCI_GETENDSTYLED) < position)
        styleTo(editor, position);
}

// The limit itself still counts as short: 10000 gives false, 10001 true.
bool needsStyledLayout(qint64 longestLine)
{
    return longestLine > longLine;
}

void followDocument(QsciScintilla *editor)
{
    const bool styled = keepsStyles(editor);
    // Set in both cases, since the editor may come from a document of the other kind.
    editor->SendScintilla(Sci::SCI_SETPOSITIONCACHE, styled ? positionCacheEntries : 1024);
    if (styled)
        matchSecondStyle(editor);
}
