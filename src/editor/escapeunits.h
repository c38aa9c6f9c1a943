// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "biofile.h"

#include <QObject>

#include <optional>

class QsciScintillaBase;
class QsciScintilla;

// The escape of the editor's text that holds the character at `position`,
// found from the few characters around it.
std::optional<TextEscape> escapeHolding(const QsciScintillaBase *editor, long position);

// The escape that the caret is on, or else the one it is just after.
std::optional<TextEscape> escapeAtCaret(const QsciScintillaBase *editor, long caret);

// In a record file, an escape is one unit for the caret, as the byte it
// stands for: Left and Right (with Shift too) step over a whole escape,
// Backspace and Delete remove a whole escape, and a double-click selects
// it. From inside an escape, where a click may put the caret, each of them
// acts on that escape. Text that only looks like an escape is text.
//
// Only these keys look at the text, and then at a few characters around the
// caret.
class EscapeUnits : public QObject
{
    Q_OBJECT

public:
    explicit EscapeUnits(QsciScintilla *editor);

    void setActive(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPressed(int key, Qt::KeyboardModifiers modifiers);
    bool doubleClicked(const QPoint &point);
    void moveCaret(long position, bool extending);
    void remove(const TextEscape &escape);

    QsciScintilla *editor;
    bool active = false;
};
