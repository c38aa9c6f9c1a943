// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documenttext.h"
#include "filestatus.h"
#include "textcodec.h"

#include <functional>

// Told how much of the text has been saved, in percent.
using SaveProgress = std::function<void(int percent)>;

// Replaces the content of the file at path with the text: as it stands for
// plain text, turned back into records for a record file, which ends as the
// kind's ending says. The text goes to the file in pieces of
// about a megabyte, so that a save holds little more than the text, and the
// progress is told after each. A record file's text is read once where a new
// file takes the old one's place; where it is written in place, it is
// measured first, which is the first tenth of the work. Only the version of
// the file that `replaced` stamps is replaced, as replaceFileContent says.
// Fails as replaceFileContent does and gives the stamp of the file as written.
FileStamp saveText(const SplitText &text, const QString &path, const TextKind &kind, const FileStamp &replaced,
                   const SaveProgress &progress);
