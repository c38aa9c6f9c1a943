// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorcharacters.h"

#include "editoraccess.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace {

// Converts between the document's bytes and characters, by the code page the control reports. It
// is asked afresh on each call, so nothing kept here can go stale when the document changes.
bool controlHoldsUtf8(const QsciScintillaBase *editor)
{
    return editor->SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE) == QsciScintillaBase::SC_CP_UTF8;
}

} // namespace

// The control's code page is the one setting of the document's encoding:
// UTF-8 for a UTF-8 document, none (a byte a character) for Windows-1252,
// the only other encoding.
TextEncoding encodingOf(const QsciScintillaBase *editor)
{
    return controlHoldsUtf8(editor) ? TextEncoding::utf8() : TextEncoding::windows1252();
}

long charactersBetween(const QsciScintillaBase *editor, long start, long end)
{
    const TextEncoding encoding = encodingOf(editor);
    // With a byte to a character the distance is the answer, and the text need not be read.
    if (encoding.hasByteCharacters())
        return end - start;
    const EditorText text = editorText(editor);
    // Cuts start to end down to one part, whose first byte lies at offset in the whole text. With
    // the gap at 10, the range 8 to 15 gives 8 to 10 of the first part and 0 to 5 of the second; a
    // part outside the range gives an empty slice. Start must not lie after end.
    const auto part = [&](QByteArrayView bytes, qsizetype offset) {
        const qsizetype from = std::clamp<qsizetype>(start - offset, 0, bytes.size());
        const qsizetype to = std::clamp<qsizetype>(end - offset, 0, bytes.size());
        return bytes.sliced(from, to - from);
    };
    return long(encoding.charactersIn(part(text.beforeGap, 0)) +
                encoding.charactersIn(part(text.afterGap, text.beforeGap.size())));
}

QString textOfBytes(const QsciScintillaBase *editor, QByteArrayView bytes)
{
    return encodingOf(editor).decode(bytes);
}

std::optional<QByteArray> bytesOfText(const QsciScintillaBase *editor, const QString &text)
{
    return encodingOf(editor).encode(text);
}

QString firstCharacterWithoutByte(const QsciScintillaBase *editor, const QString &text)
{
    return encodingOf(editor).firstCharacterWithoutByte(text);
}

QString controlTextOf(const QsciScintillaBase *editor, QByteArrayView bytes)
{
    // Latin-1, not Windows-1252: byte 0x80 has to become U+0080, which the control turns back into
    // 0x80, and not the euro sign.
    return controlHoldsUtf8(editor) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}
