// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The characters of an 8-bit document that the editing control cannot draw.
// It draws each byte of such a document as its Latin-1 character; where the
// document's encoding has another character for a byte (in Windows-1252 the
// bytes 0x80 to 0x9F: €, ‘, ’, …), that character is drawn here over the
// control's own cell, after the control has painted. A byte that the
// encoding leaves a C1 control character (0x81 in Windows-1252) stays as the
// control draws it, the font's box for a character without a glyph.
//
// Only what is drawn changes: the document keeps the file's bytes, and
// every cell keeps the width that the control gave it.

class QRect;
class QsciScintilla;

// Draws the characters that the control drew otherwise in `area` of its
// viewport, which it has just painted.
void paintByteCharacters(QsciScintilla *editor, const QRect &area);
