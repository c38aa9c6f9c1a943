// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the editor's text where it lies, for every part of a view window
// that looks at it.

#include "splittext.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QByteArrayView>

using Sci = QsciScintillaBase;

// The editor's text as it lies in memory: the part before its gap and the
// part after it. Taken this way the text is neither moved nor copied.
using EditorText = SplitText;
EditorText editorText(const QsciScintillaBase *editor);

// A copy of the editor's text from start to end.
QByteArray textRange(const QsciScintillaBase *editor, long start, long end);
