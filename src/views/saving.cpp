// SPDX-License-Identifier: GPL-3.0-or-later
#include "saving.h"

#include <Qsci/qsciscintilla.h>

EditorSource::EditorSource(const QsciScintilla *editor) : text(editorText(editor)) {}

qint64 EditorSource::length() const
{
    return text.beforeGap.size() + text.afterGap.size();
}

QByteArrayView EditorSource::pieceAt(qint64 at) const
{
    // A position equal to the first part's size falls in the second: with 5 bytes before the gap,
    // position 5 gives afterGap from 0.
    if (at < text.beforeGap.size())
        return text.beforeGap.sliced(at);
    return text.afterGap.sliced(at - text.beforeGap.size());
}
