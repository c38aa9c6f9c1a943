// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An edit of the user's that finds no memory changes nothing and says so.
//
// Scintilla records an edit for undoing before it makes it, and grows its
// text by copying it whole: an edit that ran out of memory half way would
// leave the record of a change that never happened, which undoing would
// then apply to the text; and growing its buffers, which it does in the
// middle of an edit, leaves them broken when there is no memory for it. So
// the room that an edit's text and lines take, and what undoing it keeps,
// are made or found before it begins. An edit that fails all the
// same once it has begun to change the text leaves the text unsaved and
// without undo history.

#include <QtGlobal>

#include <functional>

class QsciScintilla;

class EditMemory
{
public:
    explicit EditMemory(QsciScintilla *editor);

    // A new document, made with room for this many bytes.
    void documentMade(qint64 room);
    // The document was given room for this many bytes, by what changes it
    // past this class (Replace All).
    void roomMade(qint64 bytes);

    // What a command or event does to the text: puts what is inserted in
    // place of each selection, or leaves it as it is (moving the caret,
    // selecting, copying).
    enum class Change { Replaces, None };
    // At most this many bytes and line breaks.
    struct Insertion
    {
        qint64 bytes = 0;
        qint64 lineBreaks = 0;
    };

    // Runs it, what it inserts measured first (none without `measure`); one
    // that finds no memory, measuring too, is refused with a message.
    void run(Change change, const std::function<Insertion()> &measure, const std::function<void()> &edit);
    // The same without the message, which the caller gives once its command
    // is over; tells whether the edit ran to its end.
    bool tryRun(Change change, const std::function<Insertion()> &measure, const std::function<void()> &edit);

private:
    void reserve(Insertion inserted);
    void forgetUndoHistory();
    void refuse(Change change);

    QsciScintilla *editor;
    // The document whose room is known, and that room.
    long document = 0;
    qint64 room = 0;
    // How many changes the text has begun since the command began.
    int changesBegun = 0;
};
