// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading.h"

#include "filemessages.h"
#include "memo.h"
#include "memodocument.h"
#include "textlayout.h"

#include <Qsci/qsciscintilla.h>

#include <QPaintEvent>
#include <QPainter>

#include <new>

namespace {

// Scintilla grows its text by copying it whole: a document made with a
// little room beyond the text never needs to, and has the free byte that
// taking a pointer to the whole text needs.
constexpr qint64 documentSlack = 64 * 1024;

// While it lives, the editor's text is not painted, only its background:
// the events that a long load lets run would lay out its text again and
// again as it grows, which for an enormous line takes long each time. The
// area is painted all the same, for a window shown for the first time too,
// which would otherwise show whatever the screen held there.
class PaintingOff : public QObject
{
public:
    explicit PaintingOff(QsciScintilla *editor) : viewport(editor->viewport()), background(editor->paper())
    {
        viewport->installEventFilter(this);
    }
    ~PaintingOff() override
    {
        viewport->removeEventFilter(this);
        viewport->update();
    }
    PaintingOff(const PaintingOff &) = delete;
    PaintingOff &operator=(const PaintingOff &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != viewport || event->type() != QEvent::Paint)
            return false;
        QPainter painter(viewport);
        painter.fillRect(static_cast<QPaintEvent *>(event)->rect(), background);
        return true;
    }

private:
    QWidget *viewport;
    const QColor background;
};

} // namespace

// What holds while a text goes in: no change notifications, no painting.
class EditorSink::Quiet
{
public:
    explicit Quiet(QsciScintilla *editor) : unheard(editor), unpainted(editor) {}

private:
    const ChangeNotificationsOff unheard;
    const PaintingOff unpainted;
};

EditorSink::EditorSink(QsciScintilla *editor) : editor(editor) {}

EditorSink::~EditorSink() = default;

qint64 EditorSink::capacity() const
{
    return memoCapacity;
}

FileError EditorSink::tooLarge(const QString &reason) const
{
    return memoCapacityError(reason);
}

bool EditorSink::needsStyles(qint64 longestLine) const
{
    return needsStyledLayout(longestLine);
}

void EditorSink::begin(qint64 length, bool styled)
{
    quiet = std::make_unique<Quiet>(editor);
    if (!replaceDocument(editor, length + documentSlack, styled))
        throw std::bad_alloc();
    editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0L);
}

void EditorSink::setKind(const TextKind &kind)
{
    setTextKind(editor, kind);
}

void EditorSink::append(QByteArrayView text)
{
    editor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
}

void EditorSink::verify() const
{
    const long status = editor->SendScintilla(Sci::SCI_GETSTATUS);
    if (status == Sci::SC_STATUS_BADALLOC)
        throw std::bad_alloc();
    if (status != Sci::SC_STATUS_OK)
        throw memoCapacityError(FileMessages::notEnoughMemory());
}

void EditorSink::finish()
{
    editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
    editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
    quiet.reset();
}

void EditorSink::clear() noexcept
{
    emptyEditor(editor);
    quiet.reset();
}
