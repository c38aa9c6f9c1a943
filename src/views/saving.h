// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documenttext.h"
#include "editoraccess.h"

class QsciScintilla;

// The editor's text where it lies, for a save to read: the part before the
// gap of its buffer and the part after it, neither moved nor copied. Valid
// while the text is not changed.
class EditorSource : public TextSource
{
public:
    explicit EditorSource(const QsciScintilla *editor);

    qint64 length() const override;
    QByteArrayView pieceAt(qint64 at) const override;

private:
    const EditorText text;
};
