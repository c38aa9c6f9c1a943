// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a typed search or replacement text becomes in the editor's text.

#include "textsearch.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes that show the typed text in the editor: in a record file every
// character outside 32..126 as its escape ("<9>" for a Tab, "<233>" for é,
// "<128>" for €), as typing it there gives; elsewhere the text in the
// file's encoding. None when a character has no byte there.
std::optional<QByteArray> shownBytesOf(const QString &typed, TextFormat format, TextEncoding encoding);

// A typed regular expression made to match a record file's text as shown:
// each character that a record shows as an escape becomes that escape, as
// a group. Characters in a class ("[...]") stay as they are.
QString shownPattern(const QString &pattern);

// A run of characters that every match of the pattern holds, the longest
// one that is plain to see; empty when there is none, or when the pattern
// uses anything that could make one wrong (alternatives, options, verbs).
QString requiredLiteral(const QString &pattern);
