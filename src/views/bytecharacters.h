#pragma once

// The characters of an 8-bit document that the editing control cannot draw.
// It draws each byte of such a document as its Latin-1 character; where the
// document's encoding has another character for a byte (in Windows-1252 the
// bytes 0x80 to 0x9F: €, ‘, ’, …), that character is drawn here over the
// control's own cell, after the control has painted. A byte that the
// encoding leaves a control character shows as control characters do, its
// mnemonic in a box ("HOP" for 0x81).
//
// Only what is drawn changes: the document keeps the file's bytes, and
// every cell keeps the width that the control gave it.

class QRect;
class QsciScintilla;

// Makes the editor show its document's bytes as its encoding says; called
// whenever the encoding is set.
void showByteCharacters(QsciScintilla *editor);

// Draws the characters that the control drew otherwise in `area` of its
// viewport, which it has just painted.
void paintByteCharacters(QsciScintilla *editor, const QRect &area);
