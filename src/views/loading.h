#pragma once

#include "fileaccess.h"
#include "textcodec.h"

#include <functional>

class QsciScintilla;

// Told how much of the file has been read, in percent; gives false to cancel
// the load.
using LoadProgress = std::function<bool(int percent)>;

struct LoadOptions
{
    // The size of the pieces a file is read in.
    qsizetype pieceSize = 1 << 20;
};

// Thrown when a load is cancelled through its progress.
struct LoadCancelled
{
};

// What a load found: the stamp of the file as it was read and the kind of
// its text.
struct LoadedFile
{
    FileStamp stamp;
    TextKind kind;
};

// Fills the editor with the text of the file at path, in one pass that
// measures the text and tells its kind and one that decodes the file piece
// by piece straight into the editor, whose document then holds it as that
// kind says. The editor ends unmodified, without undo history. On any
// failure it is left empty: "Cannot open file <path>", "Text exceeds memo
// capacity", "Not enough memory to open file <path>", LoadCancelled; a
// FileError tells its reason.
LoadedFile loadFileIntoEditor(QsciScintilla *editor, const QString &path, TextFormat format,
                              const LoadProgress &progress, const LoadOptions &options = {});

// Leaves the editor's text as it is, but unsaved: modified, and no state that
// undoing or redoing reaches counts as saved.
void markTextUnsaved(QsciScintilla *editor);
