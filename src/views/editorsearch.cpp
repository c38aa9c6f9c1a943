/*
 * Finds and replaces in the editor, taking the current selection as the place to go on from.
 * Finding looks from the selection to the text's end or start and then wraps round, and the match
 * found becomes the new selection. Replacing one match relies on that: it acts only when the
 * selection is exactly a match. Replacing all gathers every replacement first and changes the text
 * afterwards, since matches are positions in the unchanged text.
 */
#include "editorsearch.h"

#include "bulkedit.h"
#include "editoraccess.h"
#include "memo.h"

#include <Qsci/qsciscintilla.h>

namespace {

struct Selection
{
    qsizetype start;
    qsizetype end;
};

Selection selectionOf(const QsciScintilla *editor)
{
    const qsizetype anchor = editor->SendScintilla(Sci::SCI_GETANCHOR);
    const qsizetype caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    return {std::min(anchor, caret), std::max(anchor, caret)};
}

void select(QsciScintilla *editor, qsizetype anchor, qsizetype caret)
{
    editor->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), long(caret));
}

// The whole match in view, its end first.
void selectAndShow(QsciScintilla *editor, const TextMatch &match)
{
    select(editor, match.start, match.end);
    editor->SendScintilla(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(match.start), long(match.end));
}

// The match must fill the selection: with 5 to 12 selected, a first match from 5 to 8 does not
// count. An empty selection can be an empty match.
std::optional<TextMatch> matchOfSelection(const QsciScintilla *editor, const EditorText &text,
                                          const TextSearch &search)
{
    const Selection selection = selectionOf(editor);
    std::optional<TextMatch> match = search.findForward(text, selection.start, selection.end);
    if (match && match->start == selection.start && match->end == selection.end)
        return match;
    return std::nullopt;
}

std::optional<TextMatch> findForward(const EditorText &text, const TextSearch &search, Selection selection,
                                     bool &wrapped)
{
    // An empty match at the caret is the one found last.
    if (std::optional<TextMatch> match =
            search.findForward(text, selection.end, text.size(), selection.start != selection.end))
        return match;
    // The second search goes past the selection's end by the longest reach of a match. With the
    // caret at 7 inside a match from 5 to 10, the first search starts too late for it, and one
    // that stopped at 7 would miss it too. It can also find the selected match again, when there
    // is no other.
    wrapped = true;
    return search.findForward(text, 0, std::min(text.size(), selection.end + search.reachPast(text, selection.end)));
}

std::optional<TextMatch> findBackward(const EditorText &text, const TextSearch &search, Selection selection,
                                      bool &wrapped)
{
    std::optional<TextMatch> match = search.findBackward(text, 0, selection.start);
    // This search ends by the selection's start, so it can return the selection itself only when
    // that is an empty match. Looking again from one byte earlier keeps repeated searches from
    // staying there; at 0 nothing lies before, and the search wraps.
    if (match && match->start == selection.start && match->end == selection.end)
        match = selection.start > 0 ? search.findBackward(text, 0, selection.start - 1) : std::nullopt;
    if (match)
        return match;
    wrapped = true;
    // Starting earlier by the reach takes in a match that begins before the selection and ends
    // after its start, which the first search could not return.
    const qsizetype from = std::max<qsizetype>(0, selection.start - search.reachBefore(text, selection.start));
    return search.findBackward(text, from, text.size());
}

} // namespace

FindOutcome FindInEditor(QsciScintilla *editor, const TextSearch &search, FindDirection direction)
{
    const EditorText text = editorText(editor);
    bool wrapped = false;
    const std::optional<TextMatch> match = direction == FindDirection::Forward
                                               ? findForward(text, search, selectionOf(editor), wrapped)
                                               : findBackward(text, search, selectionOf(editor), wrapped);
    if (!match)
        return FindOutcome::NotFound;
    selectAndShow(editor, *match);
    return wrapped ? FindOutcome::FoundAfterWrapping : FindOutcome::Found;
}

bool IsSelectionAMatch(QsciScintilla *editor, const TextSearch &search)
{
    return matchOfSelection(editor, editorText(editor), search).has_value();
}

bool ReplaceSelectedMatch(QsciScintilla *editor, const TextSearch &search, const Replacement &replacement)
{
    if (editor->isReadOnly())
        return false;
    const EditorText text = editorText(editor);
    const std::optional<TextMatch> match = matchOfSelection(editor, text, search);
    if (!match)
        return false;
    // Built before the text changes, as a replacement may copy groups out of the matched text.
    const QByteArray with = replacement.textFor(text, *match);
    editor->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    editor->SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(match->start), long(match->end));
    editor->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(with.size()), with.constData());
    editor->SendScintilla(Sci::SCI_ENDUNDOACTION);
    // The caret goes behind the new text, so the next search forward does not look into it:
    // replacing one byte at 10 by two puts the caret at 12.
    const qsizetype after = match->start + with.size();
    select(editor, after, after);
    return true;
}

qsizetype ReplaceAllInEditor(MemoEditor *editor, const TextSearch &search, const Replacement &replacement)
{
    if (editor->isReadOnly())
        return 0;
    const EditorText text = editorText(editor);
    const Selection selection = selectionOf(editor);
    // A selection that is itself a match, as finding leaves it, does not limit the replacing: the
    // whole text is then searched.
    const bool inSelection = selection.start != selection.end && !matchOfSelection(editor, text, search);
    const std::optional<QByteArray> fixedText = replacement.fixedText();
    ReplacementList replacements;
    search.forEachMatch(text, inSelection ? selection.start : 0, inSelection ? selection.end : text.size(),
                        [&](const TextMatch &match) {
                            if (fixedText) {
                                replacements.add(match.start, match.end, *fixedText);
                            } else {
                                const QByteArray with = replacement.textFor(text, match);
                                replacements.add(match.start, match.end, with);
                            }
                        });
    const qsizetype count = replacements.size();
    if (count == 0)
        return 0;
    // Both ends are worked out before the list is moved away below. They are kept apart as anchor
    // and caret, so a selection made backwards stays so.
    const qsizetype anchor = replacements.placeAfter(editor->SendScintilla(Sci::SCI_GETANCHOR));
    const qsizetype caret = replacements.placeAfter(editor->SendScintilla(Sci::SCI_GETCURRENTPOS));
    editor->bulkEdits()->apply(std::move(replacements));
    select(editor, anchor, caret);
    editor->SendScintilla(Sci::SCI_SCROLLCARET);
    return count;
}
