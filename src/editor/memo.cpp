// SPDX-License-Identifier: GPL-3.0-or-later
#include "memo.h"

#include "accessibility.h"
#include "biofile.h"
#include "bulkedit.h"
#include "bytecharacters.h"
#include "editorcharacters.h"
#include "editorlog.h"
#include "editormessages.h"
#include "errorbox.h"
#include "memodocument.h"
#include "memokeys.h"
#include "textlayout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>

#include <new>

namespace {

constexpr long textIndent = 4;

const QString plainTextFormat = QStringLiteral("text/plain");

// The bytes of a copy, with their encoding: other programs, and editors of
// another encoding, are given their characters.
class EditorBytes : public QMimeData
{
public:
    EditorBytes(QByteArray bytes, TextEncoding encoding) : bytes(std::move(bytes)), encoding(encoding) {}

    QStringList formats() const override { return {plainTextFormat}; }
    bool hasFormat(const QString &mimeType) const override { return mimeType == plainTextFormat; }

    const QByteArray bytes;
    const TextEncoding encoding;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        if (mimeType != plainTextFormat)
            return QVariant();
        return encoding.decode(bytes);
    }
};

// Where the editor's own bytes can be pasted as they are.
const EditorBytes *ownBytesFor(const QsciScintillaBase *editor, const QMimeData *source)
{
    const auto *own = dynamic_cast<const EditorBytes *>(source);
    return own && own->encoding == encodingOf(editor) ? own : nullptr;
}

// What a character becomes in the document at most: three bytes of UTF-8
// for each UTF-16 unit, or in a record file's text an escape such as "<233>".
constexpr qint64 maxBytesOfCharacter = 5;

} // namespace

QMimeData *MemoEditor::toMimeData(const QByteArray &text, bool rectangular) const
{
    // A rectangular selection carries QScintilla's own mark, and the text
    // that the control makes of it as Latin-1.
    if (rectangular) {
        QMimeData *data = QsciScintilla::toMimeData(text, rectangular);
        data->setText(encodingOf(this).decode(text));
        return data;
    }
    return new EditorBytes(text, encodingOf(this));
}

// The control would make other text into its bytes as Latin-1.
QByteArray MemoEditor::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    const EditorBytes *own = ownBytesFor(this, source);
    rectangular = false;
    QByteArray bytes = own ? own->bytes : QsciScintilla::fromMimeData(source, rectangular);
    if (!own && source->hasText())
        bytes = bytesOfText(this, source->text()).value_or(bytes);
    if (!recordText)
        return bytes;
    return recordTextOfInput(bytes).value_or(bytes);
}

bool MemoEditor::canInsertFromMimeData(const QMimeData *source) const
{
    if (!QsciScintilla::canInsertFromMimeData(source))
        return false;
    return ownBytesFor(this, source) || bytesToInsert(source->text(), EditorMessages::notPasted());
}

std::optional<QByteArray> MemoEditor::bytesToInsert(const QString &text, const QString &what) const
{
    const std::optional<QByteArray> bytes = bytesOfText(this, text);
    if (!bytes) {
        emit inputRefused(EditorMessages::noByteFor(what, firstCharacterWithoutByte(this, text)));
        return std::nullopt;
    }
    if (!recordText)
        return bytes;
    return recordTextOfInput(*bytes).value_or(*bytes);
}

// A key types the text that the document takes for its text.
void MemoEditor::typeKey(QKeyEvent *event)
{
    if (isUntakenAltKey(event)) {
        event->accept();
        return;
    }
    if (isReadOnly() || !typesText(event)) {
        QsciScintilla::keyPressEvent(event);
        return;
    }
    const std::optional<QByteArray> bytes = bytesToInsert(event->text(), EditorMessages::notTyped());
    if (!bytes) {
        event->accept();
        return;
    }
    const QString text = controlTextOf(this, *bytes);
    if (!text[0].isPrint()) {
        // QScintilla types no character beyond the Basic Multilingual Plane,
        // nor one that it holds as a control character (€ in Windows-1252,
        // which it holds as U+0080), which it takes from input methods only.
        QInputMethodEvent committed;
        committed.setCommitString(text);
        QsciScintilla::inputMethodEvent(&committed);
        event->accept();
        return;
    }
    if (text == event->text()) {
        QsciScintilla::keyPressEvent(event);
        return;
    }
    QKeyEvent typed(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                    event->nativeVirtualKey(), event->nativeModifiers(), text, event->isAutoRepeat(),
                    event->count());
    QsciScintilla::keyPressEvent(&typed);
    event->setAccepted(typed.isAccepted());
}

// A refused commit still ends the composition, which takes its preedit
// text away.
void MemoEditor::commitInput(QInputMethodEvent *event)
{
    if (isReadOnly() || event->commitString().isEmpty()) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    const std::optional<QByteArray> bytes = bytesToInsert(event->commitString(), EditorMessages::notTyped());
    QInputMethodEvent committed(event->preeditString(), event->attributes());
    if (bytes)
        committed.setCommitString(controlTextOf(this, *bytes), event->replacementStart(), event->replacementLength());
    QsciScintilla::inputMethodEvent(&committed);
    event->accept();
}

void MemoEditor::makeUntoldChange(long position, long removed, long inserted, const std::function<void()> &change)
{
    emit textChanging(position, removed, inserted);
    change();
    followSavePoint();
}

// Changes made unrecorded leave the document at its save point, and the
// action added for them takes it away silently: Scintilla tells of leaving
// the save point only from a recorded change. Told here, the modified flag
// and modificationChanged() follow the document.
void MemoEditor::followSavePoint()
{
    if (SendScintilla(Sci::SCI_GETMODIFY) != 0 && !isModified())
        emit SCN_SAVEPOINTLEFT();
}

MemoEditor::MemoEditor(QWidget *parent) : QsciScintilla(parent), bulk(new BulkEdits(this))
{
    setTextKind(this, newTextKind(TextFormat::PlainText));
    setWrapMode(QsciScintilla::WrapNone);
    setMargins(0);
    // The text keeps a little room from the window's left edge.
    SendScintilla(Sci::SCI_SETMARGINLEFT, 0, textIndent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Scintilla sizes the horizontal scroll range from the widest line seen.
    SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    unbindKeys(this);
    SendScintilla(Sci::SCI_SETMODEVENTMASK, memoChangeNotifications);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, [this](int position, int type, const char *, int length) {
        if (type & Sci::SC_MOD_BEFOREINSERT)
            emit textChanging(position, 0, length);
        else if (type & Sci::SC_MOD_BEFOREDELETE)
            emit textChanging(position, length, 0);
    });
    connect(this, &MemoEditor::textChanging, this, [this] { memory.changeBegun(); });
    makeAccessible(this);
    setUpTextLayout(this);
    // QScintilla finds the caret's column for its cursorPositionChanged()
    // signal, counting from the start of the line at every caret move,
    // which in an enormous line takes long. Nothing here needs the signal.
    // The slot is QScintilla's own, not its interface: without it the
    // editor counts as QScintilla does.
    if (!disconnect(this, SIGNAL(SCN_UPDATEUI(int)), this, SLOT(handleUpdateUI(int))))
        qCWarning(editorLog, "QScintilla no longer connects SCN_UPDATEUI(int) to its slot handleUpdateUI(int): "
                             "it counts the caret's column at every caret move again, slowly in long lines");
}

// At most this much of a line on each side of the caret: a line may be
// millions of characters long.
constexpr long surroundingReach = 1000;

// Offsets are in UTF-16 code units, as QString counts them.
QVariant MemoEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorPosition && query != Qt::ImAnchorPosition && query != Qt::ImSurroundingText)
        return QsciScintilla::inputMethodQuery(query);
    const long caret = SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    const long lineStart = SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long lineEnd = SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    // Both ends on a character's start, however many bytes it takes.
    const long start = caret - surroundingReach <= lineStart
                           ? lineStart
                           : long(SendScintilla(Sci::SCI_POSITIONAFTER, caret - surroundingReach - 1));
    const long end = caret + surroundingReach >= lineEnd
                         ? lineEnd
                         : long(SendScintilla(Sci::SCI_POSITIONBEFORE, caret + surroundingReach + 1));
    const auto offsetOf = [&](long position) {
        return int(textOfBytes(this, textRange(this, start, position)).size());
    };
    if (query == Qt::ImCursorPosition)
        return offsetOf(caret);
    if (query == Qt::ImAnchorPosition)
        return offsetOf(std::clamp(long(SendScintilla(Sci::SCI_GETANCHOR)), start, end));
    return textOfBytes(this, textRange(this, start, end));
}

EditMemory::Insertion MemoEditor::insertionOf(const QMimeData *data) const
{
    if (const auto *own = dynamic_cast<const EditorBytes *>(data))
        return {own->bytes.size() * maxBytesOfCharacter, own->bytes.count('\n') + own->bytes.count('\r')};
    if (!data || !data->hasText())
        return {};
    const QString text = data->text();
    return {text.size() * maxBytesOfCharacter, text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r'))};
}

// Also the editor's own menu runs these, straight from Qt.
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
    memory.run(EditMemory::Change::Replaces, [this] { return insertionOf(QGuiApplication::clipboard()->mimeData()); },
               [this] { QsciScintilla::paste(); });
}

// Undoing a Replace All may fail for other reasons than memory; it is
// reported here, since undo comes from Qt's key and menu handling.
void MemoEditor::undo()
{
    runReportingErrors(window(), [this] { memory.run(EditMemory::Change::Replaces, {}, [this] { bulk->undo(); }); });
}

void MemoEditor::redo()
{
    runReportingErrors(window(), [this] { memory.run(EditMemory::Change::Replaces, {}, [this] { bulk->redo(); }); });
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
// move the caret or the selection. A typed character takes up to five bytes,
// as an escape in a record file's text.
void MemoEditor::keyPressEvent(QKeyEvent *event)
{
    if (zoomByKey(this, event) || clipboardByKey(this, event)) {
        event->accept();
        return;
    }
    const int key = event->key();
    const bool changes = !event->text().isEmpty() || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                         key == Qt::Key_Return || key == Qt::Key_Enter;
    const EditMemory::Insertion typed{std::max<qint64>(event->text().size() * maxBytesOfCharacter, 2),
                                      key == Qt::Key_Return || key == Qt::Key_Enter ? 1 : 0};
    memory.run(changes ? EditMemory::Change::Replaces : EditMemory::Change::None, [typed] { return typed; },
               [&] { typeKey(event); });
    if (changes)
        styleTypedText(this);
}

void MemoEditor::inputMethodEvent(QInputMethodEvent *event)
{
    memory.run(EditMemory::Change::Replaces,
               [event] {
                   return EditMemory::Insertion{
                       (event->commitString().size() + event->preeditString().size()) * maxBytesOfCharacter, 0};
               },
               [&] { commitInput(event); });
}

// The middle button pastes the X11 selection.
void MemoEditor::mousePressEvent(QMouseEvent *event)
{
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

bool MemoEditor::runEdit(const std::function<void()> &edit)
{
    return memory.tryRun(EditMemory::Change::Replaces, {}, edit);
}

void MemoEditor::paintEvent(QPaintEvent *event)
{
    QsciScintilla::paintEvent(event);
    if (!recordText)
        paintByteCharacters(this, event->rect());
}

void MemoEditor::dropEvent(QDropEvent *event)
{
    memory.run(EditMemory::Change::Replaces, [&] { return insertionOf(event->mimeData()); },
               [&] { QsciScintilla::dropEvent(event); });
}

FileError memoCapacityError(const QString &reason)
{
    return FileError(EditorMessages::textExceedsMemoCapacity(), reason);
}
