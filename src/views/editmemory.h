#pragma once

// An edit of the user's that finds no memory changes nothing and says so.
//
// Scintilla records an edit for undoing before it makes it, and grows its
// text by copying it whole: an edit that ran out of memory half way would
// leave the record of a change that never happened, which undoing would
// then apply to the text. So the room that an edit's text takes, and what
// undoing it keeps, are found before it begins. An edit that fails all the
// same leaves the text unsaved and without undo history.

#include <QtGlobal>

#include <functional>

class QsciScintilla;

class EditMemory
{
public:
    explicit EditMemory(QsciScintilla *editor) : editor(editor) {}

    // A new document, made with room for this many bytes.
    void documentMade(qint64 room);

    // Runs an edit that puts at most `inserted` bytes in place of each
    // selection; one that finds no memory is refused with a message.
    void run(qint64 inserted, const std::function<void()> &edit);

private:
    void reserve(qint64 inserted);
    void forgetUndoHistory(bool wasModified, long lengthBefore);
    void refuse();

    QsciScintilla *editor;
    // The document whose room is known, and that room.
    long document = 0;
    qint64 room = 0;
};
