// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documenttext.h"
#include "fileerror.h"
#include "filestatus.h"
#include "textcodec.h"

#include <functional>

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

// Fills the sink with the text of the file at path, held as the kind of its
// text says. A record file's text is longer than the file by what only
// reading it tells, and the sink is begun for the exact length: one pass
// measures the text and tells its kind, and one decodes the file piece by
// piece straight into the sink. Plain text is read once, measured as it
// goes in; only a line so long that the text must keep styles, which is
// chosen as it is begun, has it read again as a record file is. On any
// failure the sink is left empty: "Cannot open file <path>", the sink's own
// failure for a text too large, "Not enough memory to open file <path>",
// LoadCancelled; a FileError tells its reason.
LoadedFile loadText(TextSink &sink, const QString &path, TextFormat format, const LoadProgress &progress,
                    const LoadOptions &options = {});
