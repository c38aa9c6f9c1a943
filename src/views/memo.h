#pragma once

#include <Qsci/qsciscintilla.h>

#include <QByteArrayView>

// Scintilla keeps positions in an int.
constexpr qint64 memoCapacity = 0x7fffffff;

[[noreturn]] void failMemoCapacity();

// The editor of a view window: 8-bit text with CR LF line breaks, never
// wrapped, no margins; the window's commands keep their keys.
class MemoEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit MemoEditor(QWidget *parent = nullptr);

    // Input methods are given the caret's line as its surrounding text:
    // QScintilla gives them the caret's paragraph, which in a file without
    // empty lines is the whole text, at every keystroke.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    // The clipboard and the X11 selection hold the editor's bytes, made
    // into text only when another program asks for it: QScintilla makes
    // every selection and every copy into text at once, two bytes for each
    // character, which for a large selection holds four times its size.
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;
};

// Replaces the editor's document with a fresh, empty one that has room for
// the given number of bytes; false when there is no memory for it. Without
// `styled` it keeps no styles: with no lexer all text has the default style,
// and the style bytes would double the memory a file takes.
bool replaceDocument(QsciScintilla *editor, qint64 bytes, bool styled) noexcept;

// Leaves the editor empty and unmodified, with no undo history, and gives
// back the memory of its text where a fresh document can be had.
void emptyEditor(QsciScintilla *editor) noexcept;

// The editor's text as it lies in memory: the part before its gap and the
// part after it. Taken this way the text is neither moved nor copied.
struct EditorText
{
    QByteArrayView beforeGap;
    QByteArrayView afterGap;
};
EditorText editorText(QsciScintilla *editor);

// A copy of the editor's text from start to end.
QByteArray textRange(const QsciScintilla *editor, long start, long end);
