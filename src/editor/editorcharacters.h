// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the bytes of the editor's document are characters: in its encoding,
// UTF-8 or Windows-1252 (textencoding.h). Every part of a view window that
// turns the editor's text into a QString, or a QString into its text, goes
// through here.
//
// The editing control itself knows only two ways: UTF-8, or a byte to a
// character as in Latin-1, which is what it takes and gives for a
// Windows-1252 document. What it is handed goes through controlTextOf.

#include "textencoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class QsciScintillaBase;

// The document's encoding, set with its kind (setTextKind).
TextEncoding encodingOf(const QsciScintillaBase *editor);

// How many characters the editor's text holds from start to end, counted
// where the text lies.
long charactersBetween(const QsciScintillaBase *editor, long start, long end);

QString textOfBytes(const QsciScintillaBase *editor, QByteArrayView bytes);

// The bytes of text in the editor's document; nothing when a character has
// no byte there, which in a Windows-1252 document is every character that
// code page lacks.
std::optional<QByteArray> bytesOfText(const QsciScintillaBase *editor, const QString &text);

// The first character of text that has no byte in the editor's document, a
// character outside the Basic Multilingual Plane whole; empty when there is
// none.
QString firstCharacterWithoutByte(const QsciScintillaBase *editor, const QString &text);

// The text that the editing control turns into these bytes of its
// document, for the keys and input method commits it is handed.
QString controlTextOf(const QsciScintillaBase *editor, QByteArrayView bytes);
