// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loading.h"

class QsciScintilla;

// Reads the file at path again into an editor that shows an earlier version
// of it, as loadFileIntoEditor does, but into a document of its own, which
// the editor takes only once it is whole: a load that fails or is cancelled
// leaves the editor's text, its undo history and its modified state as they
// were. The caret stays on its row and column and the view where it was
// scrolled to, as far as the new text has them.
LoadedFile reloadFileIntoEditor(QsciScintilla *editor, const QString &path, TextFormat format,
                                const LoadProgress &progress, const LoadOptions &options = {});
