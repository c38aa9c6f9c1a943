// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include "editoraccess.h"
#include "editorcharacters.h"
#include "editormessages.h"
#include "memo.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>

#include <optional>

namespace {

// Lets screen readers read, edit and follow the editor's text. EditorAccessible answers their
// calls by sending Scintilla messages, while ChangeTeller turns the editor's notifications into
// accessibility events. Both convert through TextOffsets, since screen readers and the editor
// count differently. makeAccessible is to be called once for an editor: it installs the factory
// that makes the first and attaches the second.
long send(const QsciScintilla *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

// A screen reader counts offsets in UTF-16 code units, the editor positions
// in bytes. In 8-bit text the two are the same; in UTF-8 the editor is made
// to keep where each line starts in code units, so that turning one into
// the other counts along one line only.
class TextOffsets
{
public:
    explicit TextOffsets(const QsciScintilla *editor) : editor(editor) {}

    long offsetOf(long position) const
    {
        if (!counted())
            return position;
        const long line = send(editor, Sci::SCI_LINEFROMPOSITION, position);
        return send(editor, Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16) +
               send(editor, Sci::SCI_COUNTCODEUNITS, send(editor, Sci::SCI_POSITIONFROMLINE, line), position);
    }

    // An offset from 0 to the number of code units of the text.
    long positionOf(long offset) const
    {
        if (!counted())
            return offset;
        const long line = send(editor, Sci::SCI_LINEFROMINDEXPOSITION, offset, Sci::SC_LINECHARACTERINDEX_UTF16);
        const long lineOffset = send(editor, Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16);
        const long lineStart = send(editor, Sci::SCI_POSITIONFROMLINE, line);
        return offset == lineOffset ? lineStart
                                    : send(editor, Sci::SCI_POSITIONRELATIVECODEUNITS, lineStart, offset - lineOffset);
    }

    // Takes byte positions, not offsets; callers convert first.
    QString textBetween(long start, long end) const { return textOfBytes(editor, textRange(editor, start, end)); }

private:
    // Counting code units starts when a screen reader first asks: the
    // editor then goes once through its text.
    bool counted() const
    {
        if (encodingOf(editor).hasByteCharacters())
            return false;
        // Asked for first, so that the index is allocated once and not at each conversion.
        if (!(send(editor, Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16))
            send(editor, Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
        return true;
    }

    const QsciScintilla *editor;
};

class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface
{
public:
    explicit EditorAccessible(MemoEditor *editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

    // The widget's texts (its name, description) and the text interface's
    // stretch of text are both text().
    using QAccessibleWidget::text;

    // Each interface is a base class of its own with its own address within the object. The cast
    // to that base must come before the pointer becomes void *, or the caller would use the wrong
    // address.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !editor()->isReadOnly();
        state.readOnly = editor()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // The editor's selection is told as the one with index 0. Another index, or an empty
    // selection, gives 0 and 0.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || selectionCount() == 0)
            return;
        *startOffset = offsetOf(send(Sci::SCI_GETSELECTIONSTART));
        *endOffset = offsetOf(send(Sci::SCI_GETSELECTIONEND));
    }

    int selectionCount() const override { return send(Sci::SCI_GETSELECTIONEMPTY) ? 0 : 1; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        // The caret stays where it is; just the selected stretch collapses onto it.
        if (selectionIndex == 0)
            send(Sci::SCI_SETEMPTYSELECTION, send(Sci::SCI_GETCURRENTPOS));
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // The start becomes the anchor and the end the caret, so an end before the start selects
        // backwards.
        if (selectionIndex == 0)
            send(Sci::SCI_SETSEL, positionOf(startOffset), positionOf(endOffset));
    }

    int cursorPosition() const override { return offsetOf(send(Sci::SCI_GETCURRENTPOS)); }
    void setCursorPosition(int position) override { send(Sci::SCI_GOTOPOS, positionOf(position)); }

    QString text(int startOffset, int endOffset) const override
    {
        const long start = positionOf(startOffset);
        // An end before the start gives an empty text rather than a negative length.
        return offsets().textBetween(start, std::max(start, positionOf(endOffset)));
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override
    {
        // Finds the unit at the offset, then the one around the position just before it. In "one
        // two", offset 5 is in the word from 4 to 7; position 3 before it belongs to "one".
        const std::optional<Range> at = boundaries(positionOf(offset), boundaryType);
        return textOf(at && at->start > 0 ? boundaries(send(Sci::SCI_POSITIONBEFORE, at->start), boundaryType)
                                          : std::nullopt,
                      startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override
    {
        const std::optional<Range> at = boundaries(positionOf(offset), boundaryType);
        // With no unit at the offset there is none after it either: length() makes the check below
        // fail.
        const long next = at ? startOfNext(at->end, boundaryType) : length();
        return textOf(next < length() ? boundaries(next, boundaryType) : std::nullopt, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        return textOf(boundaries(positionOf(offset), boundaryType), startOffset, endOffset);
    }

    int characterCount() const override { return offsetOf(length()); }

    QRect characterRect(int offset) const override
    {
        const long position = positionOf(offset);
        const int x = int(send(Sci::SCI_POINTXFROMPOSITION, 0, position));
        const int y = int(send(Sci::SCI_POINTYFROMPOSITION, 0, position));
        const long line = send(Sci::SCI_LINEFROMPOSITION, position);
        const long next = send(Sci::SCI_POSITIONAFTER, position);
        const int nextX = int(send(Sci::SCI_POINTXFROMPOSITION, 0, next));
        // The width is the distance to the next character: from x 40 to 48 it is 8. At the end of
        // a line the next position is on another line and its x tells nothing, so the width is 1,
        // as it is at the end of the text.
        const int width = send(Sci::SCI_LINEFROMPOSITION, next) == line ? std::max(nextX - x, 1) : 1;
        const QRect rect(x, y, width, int(send(Sci::SCI_TEXTHEIGHT, line)));
        return QRect(editor()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = editor()->viewport()->mapFromGlobal(point);
        // The editor gives a negative position when no character is close to the point, which is
        // passed on as -1.
        const long position = send(Sci::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
        return position < 0 ? -1 : offsetOf(position);
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The second argument is the one Scintilla keeps in view when the range does not fit, so
        // the start goes there.
        send(Sci::SCI_SCROLLRANGE, positionOf(endIndex), positionOf(startIndex));
    }

    // All of the text looks alike.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    void deleteText(int startOffset, int endOffset) override
    {
        const long start = positionOf(startOffset);
        // The message takes a start and a length, not an end. A reversed range becomes length 0
        // and deletes nothing.
        send(Sci::SCI_DELETERANGE, start, std::max(start, positionOf(endOffset)) - start);
    }

    // Text that has a character without a byte in the document is refused
    // whole, as typing and pasting it is.
    void insertText(int offset, const QString &text) override
    {
        if (const std::optional<QByteArray> bytes = editor()->bytesToInsert(text, EditorMessages::notTyped()))
            editor()->SendScintilla(Sci::SCI_INSERTTEXT, positionOf(offset), bytes->constData());
    }

    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // Converted before the target is set, so that a refused text leaves the old stretch in
        // place.
        const std::optional<QByteArray> bytes = editor()->bytesToInsert(text, EditorMessages::notTyped());
        if (!bytes)
            return;
        send(Sci::SCI_SETTARGETRANGE, positionOf(startOffset), positionOf(endOffset));
        // The length is given explicitly; an empty text thus simply removes the stretch.
        editor()->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes->size()), bytes->constData());
    }

private:
    // A stretch in byte positions, the end not included. It is turned into offsets only in textOf,
    // as it is handed out.
    struct Range
    {
        long start;
        long end;
    };

    // The cast holds because the factory makes this object for a MemoEditor alone.
    MemoEditor *editor() const { return static_cast<MemoEditor *>(widget()); }
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return editor()->SendScintilla(message, wParam, lParam);
    }
    TextOffsets offsets() const { return TextOffsets(editor()); }
    long length() const { return send(Sci::SCI_GETLENGTH); }
    int offsetOf(long position) const { return int(offsets().offsetOf(position)); }
    // The position of an offset within the text; -1 stands for the end.
    long positionOf(int offset) const
    {
        // The conversion needs an offset within the text, so one past the end is cut back: with 10
        // units, both 15 and -1 become 10.
        const int count = characterCount();
        return offsets().positionOf(offset < 0 ? count : std::min(offset, count));
    }

    // The word, line or character around a position; a position between two
    // words belongs to the word before it.
    std::optional<Range> boundaries(long position, QAccessible::TextBoundaryType type) const
    {
        switch (type) {
        case QAccessible::CharBoundary:
            if (position >= length())
                return std::nullopt;
            // Steps over a whole character, which in UTF-8 may be several bytes.
            return Range{position, send(Sci::SCI_POSITIONAFTER, position)};
        case QAccessible::WordBoundary: {
            Range word{send(Sci::SCI_WORDSTARTPOSITION, position, 1), send(Sci::SCI_WORDENDPOSITION, position, 1)};
            // No word touches the position. In "one  two" with two spaces, position 4 gives 4 and
            // 4; going back over the spaces gives the end 3, and from there the start 0, so the
            // word is "one".
            if (word.start == word.end) {
                word.end = send(Sci::SCI_WORDSTARTPOSITION, position, 0);
                // Nothing but the skipped characters lies before the position, so there is no word
                // to give.
                if (word.end == 0)
                    return std::nullopt;
                word.start = send(Sci::SCI_WORDSTARTPOSITION, word.end, 1);
            }
            return word;
        }
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary: {
            const long line = send(Sci::SCI_LINEFROMPOSITION, position);
            // The range takes in the line break, so an empty line in the middle still has one.
            // After the last line, the start of the next is the end of the text; an empty last
            // line therefore gives nothing.
            const Range range{send(Sci::SCI_POSITIONFROMLINE, line), send(Sci::SCI_POSITIONFROMLINE, line + 1)};
            return range.start == range.end ? std::nullopt : std::optional<Range>(range);
        }
        case QAccessible::NoBoundary:
            return Range{0, length()};
        }
        return std::nullopt;
    }

    // Where the unit after one that ends at `end` starts: for words, past
    // what lies between them.
    long startOfNext(long end, QAccessible::TextBoundaryType type) const
    {
        if (type != QAccessible::WordBoundary)
            return end;
        long next = end;
        // Each turn passes one run of characters of the same kind. From 3 in "one, two" it passes
        // the comma to 4 and the space to 5, where a word starts and the loop ends. The check
        // against length() stops it at the end of the text.
        while (next < length() && send(Sci::SCI_WORDENDPOSITION, next, 1) == next)
            next = send(Sci::SCI_WORDENDPOSITION, next, 0);
        return next;
    }

    // Without a range both offsets are -1 and the text is empty, which tells the caller that there
    // is no such unit.
    QString textOf(std::optional<Range> range, int *startOffset, int *endOffset) const
    {
        *startOffset = *endOffset = -1;
        if (!range)
            return QString();
        *startOffset = offsetOf(range->start);
        *endOffset = offsetOf(range->end);
        return offsets().textBetween(range->start, range->end);
    }
};

QAccessibleInterface *editorAccessibleFactory(const QString &className, QObject *object)
{
    // Returning null for another class leaves the object to Qt's other factories.
    if (className == QLatin1String("MemoEditor") && object && object->isWidgetType())
        return new EditorAccessible(static_cast<MemoEditor *>(object));
    return nullptr;
}

// Tells listeners of changes with the notifications Scintilla sends before
// them: a deletion while its text is still there, an insertion once it is
// done, that is at the next notification.
class ChangeTeller : public QObject
{
public:
    explicit ChangeTeller(MemoEditor *editor) : QObject(editor), editor(editor)
    {
        connect(editor, &MemoEditor::textChanging, this, &ChangeTeller::changing);
        connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) { updatedUi(updated); });
    }

private:
    struct Insertion
    {
        long position;
        long length;
    };

    // A change that replaces text is told as its removal, then its insertion.
    void changing(long position, long removed, long inserted)
    {
        // The insertion before this one must be told now: its position and text hold only until
        // the new change is made.
        tellInsertion();
        // Without a listener, the text need not be converted at all.
        if (!QAccessible::isActive())
            return;
        if (removed > 0) {
            QAccessibleTextRemoveEvent event(editor, offsetOf(position), textAt(position, removed));
            QAccessible::updateAccessibility(&event);
        }
        if (inserted > 0)
            pendingInsertion = Insertion{position, inserted};
    }

    void updatedUi(int updated)
    {
        // Told before the caret, so that a listener knows the new text when the caret moves past
        // it.
        tellInsertion();
        if (!QAccessible::isActive() || !(updated & Sci::SC_UPDATE_SELECTION))
            return;
        const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
        // A selection may change while the caret stays, as when its anchor moves; that is not told
        // as a move.
        if (caret == lastCaret)
            return;
        lastCaret = caret;
        QAccessibleTextCursorEvent event(editor, offsetOf(caret));
        QAccessible::updateAccessibility(&event);
    }

    void tellInsertion()
    {
        if (!pendingInsertion)
            return;
        const Insertion insertion = *pendingInsertion;
        // Cleared before the event goes out, so that a notification arriving meanwhile does not
        // tell the same insertion twice.
        pendingInsertion.reset();
        QAccessibleTextInsertEvent event(editor, offsetOf(insertion.position),
                                         textAt(insertion.position, insertion.length));
        QAccessible::updateAccessibility(&event);
    }

    QString textAt(long position, long length) const
    {
        return TextOffsets(editor).textBetween(position, position + length);
    }
    int offsetOf(long position) const { return int(TextOffsets(editor).offsetOf(position)); }

    QsciScintilla *editor;
    std::optional<Insertion> pendingInsertion;
    // No caret is ever at -1, so the first position seen counts as a move.
    long lastCaret = -1;
};

} // namespace

void makeAccessible(MemoEditor *editor)
{
    // A static is set once, so the factory is installed once however many editors there are. The
    // comma gives a value to a call that returns none.
    static const bool installed = (QAccessible::installFactory(editorAccessibleFactory), true);
    Q_UNUSED(installed);
    // The editor is the teller's parent and deletes it, so the pointer need not be kept.
    new ChangeTeller(editor);
}
