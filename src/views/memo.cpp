/*
 * Wraps QScintilla's editing and input handlers so that each one runs inside memory.run(), which
 * is told beforehand whether the text may change and, where it can be worked out, how much is
 * coming in. Copied text travels as raw bytes in an EditorBytes object and comes back as those
 * bytes when pasted within the program. Documents are swapped whole: replaceDocument() makes the
 * new one first and then applies the settings that belong to a document, and emptyEditor() builds
 * on it, clearing in place only when no new document can be had.
 */
#include "memo.h"

#include "accessibility.h"
#include "fileaccess.h"
#include "textlayout.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <new>

namespace {

// The window's commands own these keys: the editor must not take them from
// the menu's shortcuts, nor type Tab.
void unbindKeys(QsciScintilla *editor)
{
    const QKeyCombination keys[] = {Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_X,
                                    Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_V,
                                    QKeyCombination(Qt::Key_Tab), Qt::SHIFT | Qt::Key_Tab};
    // A command can hold two keys, so both are checked; setting one to 0 unbinds that key alone
    // and leaves the other working. Keys not listed stay as QScintilla binds them.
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

// These settings go with the document, not the widget, so they are needed in the constructor and
// again after every document swap.
void setDocumentSettings(QsciScintilla *editor)
{
    editor->setUtf8(false);
    editor->setEolMode(QsciScintilla::EolWindows);
}

const QString plainTextFormat = QStringLiteral("text/plain");

// Clipboard data that keeps the bytes as they are and offers them as plain text only. It has no
// Q_OBJECT, so the code below recognises it with dynamic_cast.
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
        // Qt calls this when somebody asks for the text; only then is the wider string built, one
        // character for each byte.
        return mimeType == plainTextFormat ? QVariant(QString::fromLatin1(bytes)) : QVariant();
    }
};

} // namespace

QMimeData *MemoEditor::toMimeData(const QByteArray &text, bool rectangular) const
{
    // A rectangular selection carries QScintilla's own mark.
    if (rectangular)
        return QsciScintilla::toMimeData(text, rectangular);
    // Whoever receives the object owns it, as with the one from the base class.
    return new EditorBytes(text);
}

QByteArray MemoEditor::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    // Succeeds while the clipboard or a drag still hands back this program's own object. The bytes
    // then skip the way through text and back, and they are never rectangular, since toMimeData()
    // leaves that case to QScintilla.
    if (const auto *own = dynamic_cast<const EditorBytes *>(source)) {
        rectangular = false;
        return own->bytes;
    }
    return QsciScintilla::fromMimeData(source, rectangular);
}

void failMemoCapacity(const char *reason)
{
    throw FileError("Text exceeds memo capacity", reason);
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
    // Tracking only widens the range, so it starts from 1 pixel; a wide start would let the user
    // scroll into empty space beside short lines.
    SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    unbindKeys(this);
    // The same mask that ChangeNotificationsOff puts back when it ends.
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

QVariant MemoEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // These three answers must agree with each other, since both positions are offsets into the
    // surrounding text; the rest is left to QScintilla.
    if (query != Qt::ImCursorPosition && query != Qt::ImAnchorPosition && query != Qt::ImSurroundingText)
        return QsciScintilla::inputMethodQuery(query);
    const long caret = SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    // With a line from 5000 to 20000 and the caret at 8200, the text given runs from 7200 to 9200
    // and the caret stands at 1000 in it.
    const long start = std::max(long(SendScintilla(Sci::SCI_POSITIONFROMLINE, line)), caret - surroundingReach);
    const long end = std::min(long(SendScintilla(Sci::SCI_GETLINEENDPOSITION, line)), caret + surroundingReach);
    if (query == Qt::ImCursorPosition)
        return int(caret - start);
    // The anchor may lie outside the piece, even in another line, and is then moved to its nearer
    // end: in that example an anchor at 5100 is reported as 0.
    if (query == Qt::ImAnchorPosition)
        return int(std::clamp(long(SendScintilla(Sci::SCI_GETANCHOR)), start, end) - start);
    return QString::fromLatin1(textRange(this, start, end));
}

// Sizes up what a paste or drop would put in. CR and LF are counted one by one, so "a\r\nb" gives
// 4 and 2. Null data, or data without text, gives an empty Insertion.
EditMemory::Insertion MemoEditor::insertionOf(const QMimeData *data) const
{
    // Own bytes are counted directly, as asking for their text would build the whole string just
    // to measure it.
    if (const auto *own = dynamic_cast<const EditorBytes *>(data))
        return {own->bytes.size(), own->bytes.count('\n') + own->bytes.count('\r')};
    if (!data || !data->hasText())
        return {};
    const QString text = data->text();
    return {text.size(), text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r'))};
}

void MemoEditor::cut()
{
    memory.run(EditMemory::Change::Replaces, {}, [this] { QsciScintilla::cut(); });
}

void MemoEditor::copy()
{
    memory.run(EditMemory::Change::None, {}, [this] { QsciScintilla::copy(); });
}

void MemoEditor::paste()
{
    // The size is passed as a function, so the clipboard is looked at only if run() calls it.
    memory.run(EditMemory::Change::Replaces, [this] { return insertionOf(QGuiApplication::clipboard()->mimeData()); },
               [this] { QsciScintilla::paste(); });
}

void MemoEditor::undo()
{
    memory.run(EditMemory::Change::Replaces, {}, [this] { QsciScintilla::undo(); });
}

void MemoEditor::redo()
{
    memory.run(EditMemory::Change::Replaces, {}, [this] { QsciScintilla::redo(); });
}

void MemoEditor::clear()
{
    memory.run(EditMemory::Change::Replaces, {}, [this] { QsciScintilla::clear(); });
}

void MemoEditor::selectAll(bool select)
{
    memory.run(EditMemory::Change::None, {}, [&] { QsciScintilla::selectAll(select); });
}

// A key that types, or that ends or takes away text, changes it; others
// move the caret or the selection.
void MemoEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Backspace, Delete and Enter are named because the event's text alone need not show that they
    // change something.
    const bool changes = !event->text().isEmpty() || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                         key == Qt::Key_Return || key == Qt::Key_Enter;
    // At least 2, because Enter may arrive with one character but puts in CR LF: it is announced
    // as 2 and 1, a plain "a" as 2 and 0.
    const EditMemory::Insertion typed{std::max<qint64>(event->text().size(), 2),
                                      key == Qt::Key_Return || key == Qt::Key_Enter ? 1 : 0};
    memory.run(changes ? EditMemory::Change::Replaces : EditMemory::Change::None, [typed] { return typed; },
               [&] { QsciScintilla::keyPressEvent(event); });
}

void MemoEditor::inputMethodEvent(QInputMethodEvent *event)
{
    // The preedit string counts as well: a commit of 2 characters with a preedit of 3 is announced
    // as 5.
    memory.run(EditMemory::Change::Replaces,
               [event] { return EditMemory::Insertion{event->commitString().size() + event->preeditString().size(), 0}; },
               [&] { QsciScintilla::inputMethodEvent(event); });
}

// The middle button pastes the X11 selection.
void MemoEditor::mousePressEvent(QMouseEvent *event)
{
    // Other buttons only move the caret or the selection here; text dragged with them arrives
    // through dropEvent().
    if (event->button() != Qt::MiddleButton)
        return memory.run(EditMemory::Change::None, {}, [&] { QsciScintilla::mousePressEvent(event); });
    memory.run(EditMemory::Change::Replaces,
               [this] { return insertionOf(QGuiApplication::clipboard()->mimeData(QClipboard::Selection)); },
               [&] { QsciScintilla::mousePressEvent(event); });
}

void MemoEditor::mouseMoveEvent(QMouseEvent *event)
{
    memory.run(EditMemory::Change::None, {}, [&] { QsciScintilla::mouseMoveEvent(event); });
}

void MemoEditor::mouseReleaseEvent(QMouseEvent *event)
{
    memory.run(EditMemory::Change::None, {}, [&] { QsciScintilla::mouseReleaseEvent(event); });
}

void MemoEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    memory.run(EditMemory::Change::None, {}, [&] { QsciScintilla::mouseDoubleClickEvent(event); });
}

void MemoEditor::dropEvent(QDropEvent *event)
{
    memory.run(EditMemory::Change::Replaces, [&] { return insertionOf(event->mimeData()); },
               [&] { QsciScintilla::dropEvent(event); });
}

// Scintilla makes a document's buffers when it is made, and throws when
// there is no memory for them.
bool replaceDocument(QsciScintilla *editor, qint64 bytes, bool styled) noexcept
{
    const long options = styled ? Sci::SC_DOCUMENTOPTION_DEFAULT : Sci::SC_DOCUMENTOPTION_STYLES_NONE;
    void *document = nullptr;
    try {
        document = reinterpret_cast<void *>(
            editor->SendScintilla(Sci::SCI_CREATEDOCUMENT, static_cast<unsigned long>(bytes), options));
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Up to here the editor has not been touched, so a false result leaves its old document and
    // text in place.
    if (!document)
        return false;
    // Setting the document takes a reference of its own and resets the
    // document's settings.
    editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0, document);
    // Gives up the reference that came with creating the document. From now on the editor's own
    // reference keeps it alive; without this step its memory would stay taken after the next swap.
    editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0, document);
    // Must follow SCI_SETDOCPOINTER, or the settings would go to the old document.
    setDocumentSettings(editor);
    followDocument(editor);
    // The editor may also be a plain QsciScintilla, which has no documentMade() to call.
    if (auto *memo = qobject_cast<MemoEditor *>(editor))
        memo->documentMade(bytes);
    return true;
}

// Clearing the text keeps none of it for undoing, which would take as much
// memory as the text.
void emptyEditor(QsciScintilla *editor) noexcept
{
    if (replaceDocument(editor, 0, false))
        return;
    // No memory even for an empty document, so the old one is cleared in place. Undo collection
    // goes off before the clearing, and the older undo steps are dropped after it, as they refer
    // to text that is gone. The save point comes last and marks the result unmodified.
    try {
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0L);
        editor->SendScintilla(Sci::SCI_CLEARALL);
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1L);
        editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
    } catch (const std::bad_alloc &) {
    }
}

// Silences text change notifications for as long as the object lives, also when an exception ends
// the scope.
ChangeNotificationsOff::ChangeNotificationsOff(QsciScintilla *editor) : editor(editor)
{
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0L);
}

ChangeNotificationsOff::~ChangeNotificationsOff()
{
    // Sets the fixed mask, not the one found at the start: with two of these on one editor, the
    // first to end turns notifications on again for both.
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, memoChangeNotifications);
}
