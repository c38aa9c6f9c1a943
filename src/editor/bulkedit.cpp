// SPDX-License-Identifier: GPL-3.0-or-later
#include "bulkedit.h"

#include "editoraccess.h"
#include "memo.h"
#include "memodocument.h"

#include <Qsci/qsciscintilla.h>

namespace {

// Replacements closer together than this are made in one change with the
// text between them: Scintilla takes about as long for a change as for
// copying this much text.
constexpr qsizetype mergedGap = 1024;
constexpr qsizetype largestStretch = 1 << 20;
// What a text that grows is given beyond its new length.
constexpr qsizetype roomToSpare = 64 * 1024;

// Scintilla records nothing while this lives.
class UndoCollectionOff
{
public:
    explicit UndoCollectionOff(QsciScintilla *editor) : editor(editor)
    {
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0L);
    }
    ~UndoCollectionOff() { editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1L); }
    UndoCollectionOff(const UndoCollectionOff &) = delete;
    UndoCollectionOff &operator=(const UndoCollectionOff &) = delete;

private:
    QsciScintilla *editor;
};

} // namespace

void ReplacementList::add(qsizetype start, qsizetype end, QByteArrayView text)
{
    entries.push_back({start, qint32(end - start), qint32(text.size())});
    newTexts.append(text);
}

qsizetype ReplacementList::placeAfter(qsizetype place) const
{
    qsizetype shift = 0;
    for (const Entry &entry : entries) {
        if (entry.start + entry.oldLength > place)
            return std::min(place, entry.start) + shift;
        shift += entry.newLength - entry.oldLength;
    }
    return place + shift;
}

BulkEdits::BulkEdits(MemoEditor *editor) : QObject(editor), editor(editor)
{
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char *, int, int, int, int, int, int token) {
                if (type & Sci::SC_MOD_CONTAINER)
                    notifiedToken = token;
            });
}

void BulkEdits::apply(ReplacementList replacements)
{
    if (replacements.isEmpty())
        return;
    const int token = nextToken++;
    // The action added for the step takes the text away from its save point.
    makeUntold(replacements, Direction::Forward, [&] {
        exchangeUnrecorded(replacements, Direction::Forward, true);
        editor->SendScintilla(Sci::SCI_ADDUNDOACTION, token, 0L);
    });
    steps.emplace(token, Step{std::move(replacements)});
    dropStepsBeyondRedo();
}

void BulkEdits::undo()
{
    undoOrRedo(Sci::SCI_UNDO, Direction::Back);
}

void BulkEdits::redo()
{
    undoOrRedo(Sci::SCI_REDO, Direction::Forward);
}

void BulkEdits::forget()
{
    steps.clear();
}

// Whatever part of a step was made is in no history, which then no longer
// fits the text; the text, changed in part, is no longer what was saved.
void BulkEdits::forgetHistory()
{
    editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    steps.clear();
    markTextUnsaved(editor);
}

// Whatever part of it was made when the exchange fails is in no history.
void BulkEdits::exchangeUnrecorded(ReplacementList &replacements, Direction direction, bool keepOldTexts)
{
    try {
        const UndoCollectionOff collectionOff(editor);
        exchange(replacements, direction, keepOldTexts);
    } catch (...) {
        forgetHistory();
        throw;
    }
}

// The change is made unrecorded and told as any other edit is
// (MemoEditor::makeUntoldChange).
void BulkEdits::makeUntold(const ReplacementList &replacements, Direction direction,
                           const std::function<void()> &change)
{
    const Stretch stretch = stretchOf(replacements, direction);
    editor->makeUntoldChange(long(stretch.start), long(stretch.removed), long(stretch.inserted), change);
}

// Scintilla tells of a step of this program's own as it goes past it.
void BulkEdits::undoOrRedo(unsigned int message, Direction direction)
{
    const long mask = editor->SendScintilla(Sci::SCI_GETMODEVENTMASK);
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, mask | Sci::SC_MOD_CONTAINER);
    notifiedToken = 0;
    editor->SendScintilla(message);
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, mask);
    const auto step = steps.find(notifiedToken);
    if (step != steps.end()) {
        ReplacementList &replacements = step->second.replacements;
        makeUntold(replacements, direction, [&] { exchangeUnrecorded(replacements, direction, false); });
        step->second.undone = direction == Direction::Back;
        const qsizetype firstStart = step->second.replacements.entries.front().start;
        editor->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(firstStart));
    }
    dropStepsBeyondRedo();
}

// Forward puts each replacement's new text in place of its old one, Back
// the old one back. Replacements close together are made in one stretch;
// the current text holds the target texts of the stretches made so far and
// the source texts of the rest.
void BulkEdits::exchange(ReplacementList &replacements, Direction direction, bool keepOldTexts)
{
    const bool forward = direction == Direction::Forward;
    const std::vector<ReplacementList::Entry> &entries = replacements.entries;
    const auto sourceLength = [forward](const ReplacementList::Entry &entry) {
        return qsizetype(forward ? entry.oldLength : entry.newLength);
    };
    const auto targetLength = [forward](const ReplacementList::Entry &entry) {
        return qsizetype(forward ? entry.newLength : entry.oldLength);
    };
    if (keepOldTexts)
        replacements.oldTexts.clear();
    makeRoom(replacements, direction);
    const ChangeNotificationsOff unheard(editor);
    const QByteArray &targetTexts = forward ? replacements.newTexts : replacements.oldTexts;
    // Made once for every stretch: buffers of many sizes, made and freed in
    // turn, would leave the heap in pieces.
    QByteArray stretch;
    stretch.reserve(largestStretch + mergedGap);
    // How far the current text has moved at the next entry to be made.
    qsizetype shift = 0;
    qsizetype targetOffset = 0;
    for (size_t first = 0; first < entries.size();) {
        const qsizetype stretchStart = entries[first].start + shift;
        qsizetype stretchEnd = stretchStart;
        qsizetype pending = shift;
        size_t last = first;
        for (; last < entries.size(); ++last) {
            const qsizetype start = entries[last].start + pending;
            if (last > first && (start - stretchEnd > mergedGap || start - stretchStart > largestStretch))
                break;
            stretchEnd = start + sourceLength(entries[last]);
            pending += sourceLength(entries[last]) - entries[last].oldLength;
        }
        const auto *current = reinterpret_cast<const char *>(
            editor->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(stretchStart),
                                  long(stretchEnd - stretchStart)));
        stretch.resize(0);
        qsizetype copiedTo = stretchStart;
        pending = shift;
        for (size_t entry = first; entry < last; ++entry) {
            const qsizetype start = entries[entry].start + pending;
            stretch.append(current + (copiedTo - stretchStart), start - copiedTo);
            if (keepOldTexts)
                replacements.oldTexts.append(current + (start - stretchStart), sourceLength(entries[entry]));
            stretch.append(targetTexts.constData() + targetOffset, targetLength(entries[entry]));
            targetOffset += targetLength(entries[entry]);
            copiedTo = start + sourceLength(entries[entry]);
            pending += sourceLength(entries[entry]) - entries[entry].oldLength;
            shift += targetLength(entries[entry]) - entries[entry].oldLength;
        }
        replaceStretch(stretchStart, stretchEnd, stretch);
        first = last;
    }
}

// A text that grows gets its room at once: Scintilla would otherwise grow
// its buffer by a sixth more than it needs, midway through.
void BulkEdits::makeRoom(const ReplacementList &replacements, Direction direction)
{
    qsizetype growth = 0;
    for (const ReplacementList::Entry &entry : replacements.entries)
        growth += entry.newLength - entry.oldLength;
    if (direction == Direction::Back)
        growth = -growth;
    if (growth <= 0)
        return;
    const qsizetype room = editor->length() + growth + roomToSpare;
    editor->SendScintilla(Sci::SCI_ALLOCATE, static_cast<unsigned long>(room));
    editor->roomMade(room);
}

// What listens to the editor's changes (escape marks, a screen reader) is
// told of the stretch from the first replacement to the end of the last as
// one change, before it is made unheard, a stretch at a time. Told of each
// stretch, every listener would take its time a million times over, and a
// screen reader would hear of each.
BulkEdits::Stretch BulkEdits::stretchOf(const ReplacementList &replacements, Direction direction)
{
    const std::vector<ReplacementList::Entry> &entries = replacements.entries;
    const bool forward = direction == Direction::Forward;
    qsizetype growth = 0;
    for (const ReplacementList::Entry &entry : entries)
        growth += entry.newLength - entry.oldLength;
    const ReplacementList::Entry &last = entries.back();
    const qsizetype start = entries.front().start;
    // Where the last one ends in the text as it is now, and as it will be.
    const qsizetype newEnd = last.start + last.oldLength + growth;
    const qsizetype oldEnd = last.start + last.oldLength;
    const qsizetype sourceEnd = forward ? oldEnd : newEnd;
    const qsizetype targetEnd = forward ? newEnd : oldEnd;
    return {start, sourceEnd - start, targetEnd - start};
}

void BulkEdits::replaceStretch(qsizetype start, qsizetype end, const QByteArray &text)
{
    editor->SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), long(end));
    editor->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.constData());
}

void BulkEdits::dropStepsBeyondRedo()
{
    if (editor->SendScintilla(Sci::SCI_CANREDO))
        return;
    for (auto step = steps.begin(); step != steps.end();)
        step = step->second.undone ? steps.erase(step) : std::next(step);
}
