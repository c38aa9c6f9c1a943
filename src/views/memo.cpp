#include "memo.h"

#include "biofile.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

namespace {

using Sci = QsciScintillaBase;

// The window's commands own these keys: the editor must not take them from
// the menu's shortcuts, nor type Tab.
void unbindKeys(QsciScintilla *editor)
{
    const QKeyCombination keys[] = {Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_X,
                                    Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_V,
                                    QKeyCombination(Qt::Key_Tab), Qt::SHIFT | Qt::Key_Tab};
    for (QsciCommand *command : editor->standardCommands()->commands()) {
        for (QKeyCombination combination : keys) {
            const int key = combination.toCombined();
            if (command->key() == key)
                command->setKey(0);
            if (command->alternateKey() == key)
                command->setAlternateKey(0);
        }
    }
}

void setDocumentSettings(QsciScintilla *editor)
{
    editor->setUtf8(false);
    editor->setEolMode(QsciScintilla::EolWindows);
}

QByteArrayView range(QsciScintilla *editor, long start, long length)
{
    // The pointer comes back as the message's result.
    const auto *text = reinterpret_cast<const char *>(
        editor->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), length));
    return QByteArrayView(text, length);
}

} // namespace

void failMemoCapacity()
{
    throw FileError("Text exceeds memo capacity");
}

void configureEditor(QsciScintilla *editor)
{
    setDocumentSettings(editor);
    editor->setWrapMode(QsciScintilla::WrapNone);
    editor->setMargins(0);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Scintilla sizes the horizontal scroll range from the widest line seen.
    editor->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    editor->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    unbindKeys(editor);
}

bool replaceDocument(QsciScintilla *editor, qint64 bytes, bool styled) noexcept
{
    const long options = styled ? Sci::SC_DOCUMENTOPTION_DEFAULT : Sci::SC_DOCUMENTOPTION_STYLES_NONE;
    void *document = reinterpret_cast<void *>(
        editor->SendScintilla(Sci::SCI_CREATEDOCUMENT, static_cast<unsigned long>(bytes), options));
    if (!document)
        return false;
    // Setting the document takes a reference of its own and resets the
    // document's settings.
    editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0, document);
    editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0, document);
    setDocumentSettings(editor);
    return true;
}

void emptyEditor(QsciScintilla *editor) noexcept
{
    if (replaceDocument(editor, 0, false))
        return;
    editor->SendScintilla(Sci::SCI_CLEARALL);
    editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
}

EditorText editorText(QsciScintilla *editor)
{
    const long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
    const long gap = std::min(long(editor->SendScintilla(Sci::SCI_GETGAPPOSITION)), length);
    return {range(editor, 0, gap), range(editor, gap, length - gap)};
}
