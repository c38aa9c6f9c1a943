// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorsearch.h"

#include "bulkedit.h"
#include "editoraccess.h"
#include "memo.h"

#include <Qsci/qsciscintilla.h>

namespace {

// Runs a search over the editor's bytes and turns its result into a selection or an edit. The
// selection links one call to the next: a find starts from it and moves it to the match, where
// replaceSelectedMatch then looks for it. The bytes are viewed in place, so searching and building
// the replacement text are over before the document is changed. A find that reaches the end of its
// way wraps round, and PassProgress joins its passes into one percentage.
struct Selection
{
    qsizetype start;
    qsizetype end;
};

// Anchor and caret in text order, since the caret comes first in a selection made backward.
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

std::optional<TextMatch> matchOfSelection(const QsciScintilla *editor, const EditorText &text,
                                          const TextSearch &search)
{
    const Selection selection = selectionOf(editor);
    // Searching within the selection is not enough: with "abc" selected, a search for "b" finds a
    // match there, but its ends are not the selection's.
    std::optional<TextMatch> match = search.findForward(text, selection.start, selection.end);
    if (match && match->start == selection.start && match->end == selection.end)
        return match;
    return std::nullopt;
}

// A search's way through the text in percent: its passes, each over a part
// of the text forward or backward, one after the other.
class PassProgress
{
public:
    // The total is at least 1, so that an empty text does not divide by zero. The callback is held
    // by reference and must outlive this object.
    PassProgress(const SearchPercent &progress, qsizetype total)
        : progress(progress), total(std::max<qsizetype>(1, total))
    {
    }

    // The progress of a pass that starts at `start` and, when backward,
    // goes down from it, once the passes before it went over `before` bytes.
    SearchProgress pass(qsizetype start, FindDirection direction, qsizetype before) const
    {
        if (!progress)
            return {};
        // Captures this, so the PassProgress must live until the search it reports on is over.
        return [this, start, direction, before](qsizetype position) {
            // Going backward the position falls: from 80 down to 60 is 20 bytes done.
            const qsizetype inPass = direction == FindDirection::Forward ? position - start : start - position;
            // With a total of 200, 150 bytes before and 20 in this pass give 85 percent. The clamp
            // is needed because a pass after wrapping may overlap the one before it and go past
            // the total.
            progress(int(std::clamp<qsizetype>((before + inPass) * 100 / total, 0, 100)));
        };
    }

private:
    const SearchPercent &progress;
    const qsizetype total;
};

// Round the end of the text, a pass to the end and one from the start.
std::optional<TextMatch> findForward(const EditorText &text, const TextSearch &search, Selection selection,
                                     bool &wrapped, const SearchPercent &progress)
{
    const PassProgress passes(progress, text.size());
    // An empty match at the caret is the one found last.
    if (std::optional<TextMatch> match = search.findForward(text, selection.end, text.size(),
                                                            selection.start != selection.end,
                                                            passes.pass(selection.end, FindDirection::Forward, 0)))
        return match;
    wrapped = true;
    // Goes on past the selection's end by the search's reach, for a match that begins before that
    // place and ends after it, which the first pass could not see. In 100 bytes with the selection
    // ending at 30, the first pass took 70, so this one starts at 70 percent.
    return search.findForward(text, 0, std::min(text.size(), selection.end + search.reachPast(text, selection.end)),
                              true, passes.pass(0, FindDirection::Forward, text.size() - selection.end));
}

std::optional<TextMatch> findBackward(const EditorText &text, const TextSearch &search, Selection selection,
                                      bool &wrapped, const SearchPercent &progress)
{
    const PassProgress passes(progress, text.size());
    std::optional<TextMatch> match =
        search.findBackward(text, 0, selection.start, passes.pass(selection.start, FindDirection::Backward, 0));
    // A match that is the selection itself would be found again and again, so the search is
    // repeated with its limit one byte lower: 11 for a selection that starts at 12. At 0 nothing
    // lies before it, and the search wraps.
    if (match && match->start == selection.start && match->end == selection.end)
        match = selection.start > 0 ? search.findBackward(text, 0, selection.start - 1,
                                                          passes.pass(selection.start, FindDirection::Backward, 0))
                                    : std::nullopt;
    if (match)
        return match;
    wrapped = true;
    // The mirror of the forward case: the lower limit is drawn back by the reach, but not below 0,
    // for a match that lies across the selection's start.
    const qsizetype from = std::max<qsizetype>(0, selection.start - search.reachBefore(text, selection.start));
    return search.findBackward(text, from, text.size(),
                               passes.pass(text.size(), FindDirection::Backward, selection.start));
}

} // namespace

FindOutcome findInEditor(QsciScintilla *editor, const TextSearch &search, FindDirection direction,
                         const SearchPercent &progress)
{
    const EditorText text = editorText(editor);
    bool wrapped = false;
    const std::optional<TextMatch> match = direction == FindDirection::Forward
                                               ? findForward(text, search, selectionOf(editor), wrapped, progress)
                                               : findBackward(text, search, selectionOf(editor), wrapped, progress);
    // Without a match the selection and the view stay as they are.
    if (!match)
        return FindOutcome::NotFound;
    selectAndShow(editor, *match);
    return wrapped ? FindOutcome::FoundAfterWrapping : FindOutcome::Found;
}

bool replaceSelectedMatch(QsciScintilla *editor, const TextSearch &search, const Replacement &replacement)
{
    if (editor->isReadOnly())
        return false;
    const EditorText text = editorText(editor);
    const std::optional<TextMatch> match = matchOfSelection(editor, text, search);
    if (!match)
        return false;
    // Built before the edit, because it reads the text through views that the replacement may
    // leave pointing at old memory. The match itself is only offsets and can be used afterwards.
    const QByteArray with = replacement.textFor(text, *match);
    // Replacing a target is a deletion and an insertion; grouped, one undo takes back both.
    editor->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    editor->SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(match->start), long(match->end));
    editor->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(with.size()), with.constData());
    editor->SendScintilla(Sci::SCI_ENDUNDOACTION);
    // A match from 10 to 14 replaced by 6 bytes leaves the caret at 16, where the next forward
    // find starts and so does not search the replacement.
    const qsizetype after = match->start + with.size();
    select(editor, after, after);
    return true;
}

ReplacedMatches replaceAllInEditor(MemoEditor *editor, const TextSearch &search, const Replacement &replacement,
                                   const SearchPercent &progress)
{
    if (editor->isReadOnly())
        return {};
    const EditorText text = editorText(editor);
    const Selection selection = selectionOf(editor);
    // A selection that is exactly a match most likely comes from a find, so it does not limit the
    // replacing; another non-empty selection does.
    const bool inSelection = selection.start != selection.end && !matchOfSelection(editor, text, search);
    const qsizetype from = inSelection ? selection.start : 0;
    const qsizetype to = inSelection ? selection.end : text.size();
    const PassProgress passes(progress, to - from);
    const std::optional<QByteArray> fixedText = replacement.fixedText();
    // Gathers places in the unchanged text, so that one replacement does not shift the matches
    // still to be found.
    ReplacementList replacements;
    QByteArray with;
    search.forEachMatch(
        text, from, to,
        [&](const TextMatch &match) {
            if (fixedText) {
                replacements.add(match.start, match.end, *fixedText);
            } else {
                // appendTextFor adds to what is there, so the last match's text must go first;
                // resize(0) keeps the buffer's memory for reuse.
                with.resize(0);
                replacement.appendTextFor(text, match, with);
                replacements.add(match.start, match.end, with);
            }
        },
        passes.pass(from, FindDirection::Forward, 0));
    const qsizetype count = replacements.size();
    // Returns before the edit, so that no match means no undo step and no moved caret.
    if (count == 0)
        return {0, inSelection};
    // Worked out before apply, which is handed the list by move. Anchor and caret are carried over
    // separately, so a backward selection stays backward.
    const qsizetype anchor = replacements.placeAfter(editor->SendScintilla(Sci::SCI_GETANCHOR));
    const qsizetype caret = replacements.placeAfter(editor->SendScintilla(Sci::SCI_GETCURRENTPOS));
    editor->bulkEdits()->apply(std::move(replacements));
    select(editor, anchor, caret);
    editor->SendScintilla(Sci::SCI_SCROLLCARET);
    return {count, inSelection};
}
