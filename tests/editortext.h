// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QtTest>

#include <utility>

// The bytes in a view's editor.
inline QByteArray editorText(TfrmViewForm *view)
{
    const int length = view->Memo1()->length();
    QByteArray text(length + 1, '\0');
    view->Memo1()->SendScintilla(QsciScintillaBase::SCI_GETTEXT, length + 1, text.data());
    text.chop(1);
    return text;
}

// Types text where the caret is. The key events carry the text as a
// keyboard would send it, also for characters that have no key of their own;
// a character beyond the Basic Multilingual Plane comes as one event.
inline void typeText(QWidget *widget, const QString &text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size();
        const QString character = text.mid(at, pair ? 2 : 1);
        at += pair;
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

// Types text at the end of a view's editor.
inline void typeAtEnd(TfrmViewForm *view, const QString &text)
{
    QsciScintilla *memo = view->Memo1();
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    memo->setFocus();
    typeText(memo, text);
}

// Where the editor's text is drawn as an escape: for each line, the marked
// stretches as they read.
inline QList<QByteArrayList> markedStretches(QsciScintilla *editor, long firstLine, long lastLine)
{
    QList<QByteArrayList> lines;
    for (long line = firstLine; line <= lastLine; ++line) {
        QByteArrayList stretches;
        const long start = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long end = editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
        QByteArray stretch;
        for (long position = start; position <= end; ++position) {
            const bool marked = position < end &&
                                editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, QsciScintillaBase::INDIC_CONTAINER, position);
            if (marked)
                stretch += char(editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, position));
            else if (!stretch.isEmpty())
                stretches.append(std::exchange(stretch, QByteArray()));
        }
        lines.append(stretches);
    }
    return lines;
}
