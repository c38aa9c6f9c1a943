// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editmemory.h"
#include "editoraccess.h"
#include "fileerror.h"
#include "textcodec.h"

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <optional>

class BulkEdits;

// Scintilla keeps positions in an int.
constexpr qint64 memoCapacity = 0x7fffffff;

// The failure "Text exceeds memo capacity", for the given reason.
FileError memoCapacityError(const QString &reason);

// The editor of a view window: never wrapped, no margins but a few pixels
// before the text; the window's commands keep their keys. Its document holds
// the bytes of the file's text as they are, in the file's encoding (see
// setTextKind).
//
// Every change of its text, however it is made, is told by one signal,
// textChanging(), before it is made, and the modified state that follows it
// by modificationChanged(): what tells a screen reader of changes works from
// them, so do escape marking, which finds the lines that edits touch, the
// edits' memory, and the view window's modified state. The control's own
// changes come from the notifications that it sends before them (SCN_MODIFIED
// with SC_MOD_BEFOREINSERT or SC_MOD_BEFOREDELETE); a change made past them
// (a bulk edit) comes through makeUntoldChange(). The notifications that come
// after a change are never sent: QScintilla answers each of them by counting
// the characters from the start of the text, at every keystroke. Its
// textChanged() and linesChanged() signals, which come from those, are
// therefore never emitted.
//
// A character that the document has no byte for (in Windows-1252 text,
// every character that code page lacks) is neither typed nor pasted: the
// editor refuses it and says why with inputRefused(). In a record file's
// text, what is typed or pasted shows at once as the text that reading the
// saved file shows (see recordTextOfInput): a tab as "<9>", é as "<233>",
// € as "<128>".
class MemoEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit MemoEditor(QWidget *parent = nullptr);

    // Input methods are given the caret's line as its surrounding text:
    // QScintilla gives them the caret's paragraph, which in a file without
    // empty lines is the whole text, at every keystroke.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Many replacements made as one undo step, which undo() and redo() take
    // back and make again.
    BulkEdits *bulkEdits() const { return bulk; }
    // Makes a change that the control does not tell of itself (made with its
    // notifications or its undo recording off), and tells of it as of any
    // other: textChanging() before it, the modified state after it.
    void makeUntoldChange(long position, long removed, long inserted, const std::function<void()> &change);

    // A new document, made with room for this many bytes.
    void documentMade(qint64 room) { memory.documentMade(room); }
    void roomMade(qint64 bytes) { memory.roomMade(bytes); }

    // Every edit, from the keyboard, the mouse, the menus and the editor's
    // own context menu, is refused with a message when it finds no memory
    // (editmemory.h).
    void cut() override;
    void copy() override;
    void paste() override;
    void undo() override;
    void redo() override;
    void clear() override;
    // Selecting hands the selection to the X11 selection, copying it.
    void selectAll(bool select = true) override;
    // A command of the window's that changes the text, such as Replace All,
    // is refused as the editor's own edits are, but for the message, which
    // the command gives once it is over; tells whether it ran to its end.
    bool runEdit(const std::function<void()> &edit);

    void setRecordText(bool records) { recordText = records; }

    // The bytes that typed or pasted text puts into the document; nothing,
    // once inputRefused() has said why, when a character has no byte there.
    // `what` begins the message: "Not typed", "Not pasted".
    std::optional<QByteArray> bytesToInsert(const QString &text, const QString &what) const;

signals:
    // A short sentence for the status bar.
    void inputRefused(const QString &message) const;
    // Before each change of the text: at `position`, `removed` bytes are to
    // give way to `inserted` bytes.
    void textChanging(long position, long removed, long inserted);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Draws what the control cannot (bytecharacters.h).
    void paintEvent(QPaintEvent *event) override;

    // The clipboard and the X11 selection hold the editor's bytes, made
    // into text only when another program asks for it: QScintilla makes
    // every selection and every copy into text at once, two bytes for each
    // character, which for a large selection holds four times its size.
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;
    // What has a character that the document has no byte for is not pasted
    // nor dropped at all.
    bool canInsertFromMimeData(const QMimeData *source) const override;

private:
    void followSavePoint();
    // Typing as it would be without a limit on memory.
    void typeKey(QKeyEvent *event);
    void commitInput(QInputMethodEvent *event);
    // What pasting or dropping the data puts in, at most.
    EditMemory::Insertion insertionOf(const QMimeData *data) const;

    bool recordText = false;
    BulkEdits *bulk;
    EditMemory memory{this};
};
