/*
 * Converts between the document's bytes and characters, choosing by the control's code page:
 * UTF-8, or Latin-1 with one byte to a character. Other functions ask holdsUtf8() at each call, so
 * a change of code page takes effect at once.
 */
#include "editorcharacters.h"

#include "editoraccess.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

bool holdsUtf8(const QsciScintillaBase *editor)
{
    return editor->SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE) == QsciScintillaBase::SC_CP_UTF8;
}

long charactersBetween(const QsciScintillaBase *editor, long start, long end)
{
    if (!holdsUtf8(editor))
        return end - start;
    const EditorText text = editorText(editor);
    // The text lies in two pieces around a gap, and the range is clamped to each. With 100 bytes
    // before the gap, 90 to 120 becomes 90 to 100 of the first and 0 to 20 of the second.
    const auto part = [&](QByteArrayView bytes, qsizetype offset) {
        const qsizetype from = std::clamp<qsizetype>(start - offset, 0, bytes.size());
        const qsizetype to = std::clamp<qsizetype>(end - offset, 0, bytes.size());
        return bytes.sliced(from, to - from);
    };
    // Every byte but UTF-8's continuation bytes starts a character.
    long characters = 0;
    for (QByteArrayView bytes : {part(text.beforeGap, 0), part(text.afterGap, text.beforeGap.size())})
        characters += long(std::count_if(bytes.begin(), bytes.end(),
                                         [](char byte) { return (static_cast<unsigned char>(byte) & 0xc0) != 0x80; }));
    return characters;
}

QString textOfBytes(const QsciScintillaBase *editor, QByteArrayView bytes)
{
    return holdsUtf8(editor) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

std::optional<QByteArray> bytesOfText(const QsciScintillaBase *editor, const QString &text)
{
    if (holdsUtf8(editor))
        return text.toUtf8();
    // Checked first, because toLatin1() does not report a character it cannot hold.
    if (!firstCharacterWithoutByte(editor, text).isEmpty())
        return std::nullopt;
    return text.toLatin1();
}

QString firstCharacterWithoutByte(const QsciScintillaBase *editor, const QString &text)
{
    if (holdsUtf8(editor))
        return QString();
    const auto beyondLatin1 = std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xff; });
    if (beyondLatin1 == text.end())
        return QString();
    const qsizetype at = beyondLatin1 - text.begin();
    // A surrogate pair is returned as both its code units; a surrogate without its partner is
    // returned alone.
    const bool pair = beyondLatin1->isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
    return text.mid(at, pair ? 2 : 1);
}
