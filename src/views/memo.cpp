#include "memo.h"

#include "accessibility.h"
#include "fileaccess.h"
#include "textlayout.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QKeyEvent>
#include <QMimeData>

namespace {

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

const QString plainTextFormat = QStringLiteral("text/plain");

class EditorBytes : public QMimeData
{
public:
    explicit EditorBytes(QByteArray bytes) : bytes(std::move(bytes)) {}

    QStringList formats() const override { return {plainTextFormat}; }
    bool hasFormat(const QString &mimeType) const override { return mimeType == plainTextFormat; }

    const QByteArray bytes;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        return mimeType == plainTextFormat ? QVariant(QString::fromLatin1(bytes)) : QVariant();
    }
};

} // namespace

QMimeData *MemoEditor::toMimeData(const QByteArray &text, bool rectangular) const
{
    // A rectangular selection carries QScintilla's own mark.
    if (rectangular)
        return QsciScintilla::toMimeData(text, rectangular);
    return new EditorBytes(text);
}

QByteArray MemoEditor::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    if (const auto *own = dynamic_cast<const EditorBytes *>(source)) {
        rectangular = false;
        return own->bytes;
    }
    return QsciScintilla::fromMimeData(source, rectangular);
}

void failMemoCapacity()
{
    throw FileError("Text exceeds memo capacity");
}

MemoEditor::MemoEditor(QWidget *parent) : QsciScintilla(parent)
{
    setDocumentSettings(this);
    setWrapMode(QsciScintilla::WrapNone);
    setMargins(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Scintilla sizes the horizontal scroll range from the widest line seen.
    SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    unbindKeys(this);
    SendScintilla(Sci::SCI_SETMODEVENTMASK, memoChangeNotifications);
    makeAccessible(this);
    setUpTextLayout(this);
    // QScintilla finds the caret's column for its cursorPositionChanged()
    // signal, counting from the start of the line at every caret move,
    // which in an enormous line takes long. Nothing here needs the signal.
    disconnect(this, SIGNAL(SCN_UPDATEUI(int)), this, SLOT(handleUpdateUI(int)));
}

// At most this much of a line on each side of the caret: a line may be
// millions of characters long.
constexpr long surroundingReach = 1000;

// An Alt key that reaches the editor is one that no menu or command took: it
// types nothing, as in the window system's edit control. Ctrl+Alt is AltGr
// on some keyboards and types what it stands for.
void MemoEditor::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool typesCharacter = !event->text().isEmpty() && event->text().front().isPrint();
    if (typesCharacter && (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier))
        return event->accept();
    QsciScintilla::keyPressEvent(event);
}

QVariant MemoEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorPosition && query != Qt::ImAnchorPosition && query != Qt::ImSurroundingText)
        return QsciScintilla::inputMethodQuery(query);
    const long caret = SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    const long start = std::max(long(SendScintilla(Sci::SCI_POSITIONFROMLINE, line)), caret - surroundingReach);
    const long end = std::min(long(SendScintilla(Sci::SCI_GETLINEENDPOSITION, line)), caret + surroundingReach);
    if (query == Qt::ImCursorPosition)
        return int(caret - start);
    if (query == Qt::ImAnchorPosition)
        return int(std::clamp(long(SendScintilla(Sci::SCI_GETANCHOR)), start, end) - start);
    return QString::fromLatin1(textRange(this, start, end));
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
    followDocument(editor);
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

ChangeNotificationsOff::ChangeNotificationsOff(QsciScintilla *editor) : editor(editor)
{
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0L);
}

ChangeNotificationsOff::~ChangeNotificationsOff()
{
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, memoChangeNotifications);
}
