#pragma once

// How the bytes of the editor's document are characters: as UTF-8, or each
// byte one character of the 8-bit set (Latin-1). Every part of a view window
// that turns the editor's text into a QString, or a QString into its text,
// goes through here.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class QsciScintillaBase;

bool holdsUtf8(const QsciScintillaBase *editor);

// How many characters the editor's text holds from start to end, counted
// where the text lies.
long charactersBetween(const QsciScintillaBase *editor, long start, long end);

QString textOfBytes(const QsciScintillaBase *editor, QByteArrayView bytes);

// The bytes of text in the editor's document; nothing when a character has
// no byte there, which in an 8-bit document is every character beyond
// Latin-1.
std::optional<QByteArray> bytesOfText(const QsciScintillaBase *editor, const QString &text);

// The first character of text that has no byte in the editor's document, a
// character outside the Basic Multilingual Plane whole; empty when there is
// none.
QString firstCharacterWithoutByte(const QsciScintillaBase *editor, const QString &text);
