#pragma once

#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QtTest>

// The bytes in a view's editor.
inline QByteArray editorText(TfrmViewForm *view)
{
    const int length = view->Memo1()->length();
    QByteArray text(length + 1, '\0');
    view->Memo1()->SendScintilla(QsciScintillaBase::SCI_GETTEXT, length + 1, text.data());
    text.chop(1);
    return text;
}

// Types text at the end of a view's editor. The key events carry the text as
// a keyboard would send it, also for characters that have no key of their own.
inline void typeAtEnd(TfrmViewForm *view, const QString &text)
{
    QsciScintilla *memo = view->Memo1();
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    memo->setFocus();
    for (QChar character : text) {
        QTest::sendKeyEvent(QTest::Press, memo, Qt::Key_unknown, QString(character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, memo, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}
