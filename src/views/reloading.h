// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filedocument.h"

class QsciScintilla;

// Reads the document's file again for an editor that shows an earlier
// version of it, as opening does, but into a document of the editor's own,
// which the editor takes only once it is whole: a load that fails or is
// cancelled leaves the editor's text, its undo history and its modified
// state as they were. The caret stays on its row and column and the view
// where it was scrolled to, as far as the new text has them.
FileDocument::ReloadResult reloadIntoEditor(QsciScintilla *editor, FileDocument &document,
                                            const LoadProgress &progress, const LoadOptions &options = {});
