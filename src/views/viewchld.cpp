#include "viewchld.h"
#include "ui_viewchld.h"

#include "biofile.h"
#include "errorbox.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>
#include <limits>

namespace {

using Sci = QsciScintillaBase;

// Scintilla keeps positions in an int.
constexpr qsizetype memoCapacity = std::numeric_limits<int>::max();
constexpr qsizetype appendChunk = 1 << 20;
constexpr qsizetype crlfLength = 2;

[[noreturn]] void failCapacity()
{
    throw FileError("Text exceeds memo capacity");
}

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

void configureEditor(QsciScintilla *editor)
{
    editor->setUtf8(false);
    editor->setWrapMode(QsciScintilla::WrapNone);
    editor->setEolMode(QsciScintilla::EolWindows);
    editor->setMargins(0);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Scintilla sizes the horizontal scroll range from the widest line seen.
    editor->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    editor->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    unbindKeys(editor);
}

// Replaces the editor's document with a fresh one that has room for the given
// number of bytes; false when there is no memory for it. It keeps no styles:
// without a lexer all text has the default style, and the style bytes would
// double the memory a file takes.
bool replaceDocument(QsciScintilla *editor, qsizetype bytes) noexcept
{
    void *document = reinterpret_cast<void *>(editor->SendScintilla(
        Sci::SCI_CREATEDOCUMENT, static_cast<unsigned long>(bytes), long(Sci::SC_DOCUMENTOPTION_STYLES_NONE)));
    if (!document)
        return false;
    // Setting the document takes a reference of its own and resets the
    // document's settings.
    editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0, document);
    editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0, document);
    editor->setUtf8(false);
    editor->setEolMode(QsciScintilla::EolWindows);
    return true;
}

// Leaves the editor empty and unmodified, with no undo history, and gives
// back the memory of its text where a fresh document can be had.
void emptyEditor(QsciScintilla *editor) noexcept
{
    if (replaceDocument(editor, 0))
        return;
    editor->SendScintilla(Sci::SCI_CLEARALL);
    editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
}

// Fills an editor with a text of known length, handed over in large chunks,
// without undo history; the editor ends up unmodified. Unless finished, the
// editor is left empty.
//
// While filling, the editor reports no modifications: for each one QScintilla
// tells accessibility clients the inserted text and its character offset,
// which it counts from the start of the text, so that chunked loading would
// take time quadratic in the file's size.
class EditorFiller
{
public:
    EditorFiller(QsciScintilla *editor, qsizetype length)
        : editor(editor), eventMask(editor->SendScintilla(Sci::SCI_GETMODEVENTMASK))
    {
        if (length > memoCapacity || !replaceDocument(editor, length))
            failCapacity();
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0);
        editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0);
        chunk.reserve(appendChunk);
    }

    ~EditorFiller()
    {
        editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, eventMask);
        if (!finished)
            emptyEditor(editor);
    }

    void append(const char *data, qsizetype size)
    {
        if (chunk.size() + size > appendChunk)
            flush();
        if (size > appendChunk)
            appendToEditor(data, size);
        else
            chunk.append(data, size);
    }

    void appendLineBreak() { append("\r\n", crlfLength); }

    void finish()
    {
        flush();
        if (editor->SendScintilla(Sci::SCI_GETSTATUS) != Sci::SC_STATUS_OK)
            failCapacity();
        editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
        editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
        finished = true;
    }

private:
    void flush()
    {
        appendToEditor(chunk.constData(), chunk.size());
        chunk.resize(0);
    }

    void appendToEditor(const char *data, qsizetype size)
    {
        editor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(size), data);
    }

    QsciScintilla *editor;
    const long eventMask;
    QByteArray chunk;
    bool finished = false;
};

// Finds the line breaks of a text (CR LF, a lone CR or a lone LF) one after
// the other, with a memchr scan for each kind rather than a test of every byte.
class LineBreaks
{
public:
    explicit LineBreaks(QByteArrayView text) : text(text) {}

    // The text up to the next line break, and whether a break ends it.
    bool next(QByteArrayView *line)
    {
        if (position == text.size())
            return false;
        const qsizetype lineEnd = std::min(nextOf('\n', &nextLf), nextOf('\r', &nextCr));
        *line = text.sliced(position, lineEnd - position);
        atBreak = lineEnd != text.size();
        position = lineEnd;
        if (atBreak)
            position += text.sliced(lineEnd).startsWith("\r\n") ? crlfLength : 1;
        return true;
    }

    bool endedByBreak() const { return atBreak; }

private:
    // The position of the next byte at or after the current position, or the
    // text's size when there is none; each search is kept until passed.
    qsizetype nextOf(char byte, qsizetype *found) const
    {
        if (*found < position) {
            const void *hit = std::memchr(text.data() + position, byte, text.size() - position);
            *found = hit ? static_cast<const char *>(hit) - text.data() : text.size();
        }
        return *found;
    }

    QByteArrayView text;
    qsizetype position = 0;
    qsizetype nextLf = -1;
    qsizetype nextCr = -1;
    bool atBreak = false;
};

qsizetype lengthWithCrlf(QByteArrayView text)
{
    qsizetype length = 0;
    LineBreaks breaks(text);
    QByteArrayView line;
    while (breaks.next(&line))
        length += line.size() + (breaks.endedByBreak() ? crlfLength : 0);
    return length;
}

QString namePart(const QString &path)
{
    const qsizetype cut = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                                    path.lastIndexOf(QLatin1Char(':'))});
    return path.mid(cut + 1);
}

} // namespace

TfrmViewForm::TfrmViewForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::frmViewForm>())
{
    ui->setupUi(this);
    // Form files store fonts by point size only.
    QFont storedFont = font();
    storedFont.setPixelSize(11);
    setFont(storedFont);
    configureEditor(ui->Memo1);
    ApplyFontToEditor();
}

TfrmViewForm::~TfrmViewForm() = default;

QsciScintilla *TfrmViewForm::Memo1() const
{
    return ui->Memo1;
}

bool TfrmViewForm::IsRecordFile(const QString &path)
{
    return namePart(path).compare(QLatin1String("bio.dat"), Qt::CaseInsensitive) == 0;
}

void TfrmViewForm::LoadFile(const QString &path)
{
    fileName = path;
    setWindowTitle(path);
    emptyEditor(ui->Memo1);
    // No file shows as less text than its size less its closing 0 byte, so
    // a file too large for the editor is refused before it is read.
    if (QFileInfo(path).size() - 1 > memoCapacity)
        failCapacity();
    if (IsRecordFile(path))
        LoadRecords();
    else
        LoadPlainText();
}

void TfrmViewForm::LoadRecords()
{
    const QByteArrayList lines = ReadBioLines(fileName);
    qsizetype length = 0;
    for (const QByteArray &line : lines)
        length += line.size() + crlfLength;
    EditorFiller filler(ui->Memo1, length);
    for (const QByteArray &line : lines) {
        filler.append(line.constData(), line.size());
        filler.appendLineBreak();
    }
    filler.finish();
}

void TfrmViewForm::LoadPlainText()
{
    const QByteArray content = ReadWholeFile(fileName);
    EditorFiller filler(ui->Memo1, lengthWithCrlf(content));
    LineBreaks breaks(content);
    QByteArrayView line;
    while (breaks.next(&line)) {
        filler.append(line.data(), line.size());
        if (breaks.endedByBreak())
            filler.appendLineBreak();
    }
    filler.finish();
}

void TfrmViewForm::SaveFile()
{
    if (IsRecordFile(fileName))
        WriteBioLines(fileName, Lines());
    else
        ReplaceFileContent(fileName, Text());
}

QByteArrayView TfrmViewForm::Text() const
{
    const auto *text = static_cast<const char *>(ui->Memo1->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArrayView(text, ui->Memo1->SendScintilla(Sci::SCI_GETLENGTH));
}

QByteArrayList TfrmViewForm::Lines() const
{
    QByteArrayList lines;
    lines.reserve(ui->Memo1->SendScintilla(Sci::SCI_GETLINECOUNT));
    LineBreaks breaks(Text());
    QByteArrayView line;
    while (breaks.next(&line))
        lines.append(QByteArray::fromRawData(line.data(), line.size()));
    return lines;
}

void TfrmViewForm::SelectAll()
{
    ui->Memo1->selectAll();
}

void TfrmViewForm::Cut()
{
    ui->Memo1->cut();
}

void TfrmViewForm::Copy()
{
    ui->Memo1->copy();
}

void TfrmViewForm::Paste()
{
    ui->Memo1->paste();
}

void TfrmViewForm::closeEvent(QCloseEvent *event)
{
    event->setAccepted(RunReportingErrors(window(), [this] { FormClose(); }));
}

void TfrmViewForm::FormClose()
{
    if (!ui->Memo1->isModified())
        return;
    BringToFront();
    if (AskToSave())
        SaveFile();
}

void TfrmViewForm::BringToFront()
{
    auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!subWindow || !subWindow->mdiArea())
        return;
    if (subWindow->isMinimized())
        subWindow->showNormal();
    subWindow->mdiArea()->setActiveSubWindow(subWindow);
    subWindow->raise();
}

bool TfrmViewForm::AskToSave()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QLatin1Char('\'') + fileName + QStringLiteral("' has been changed.\r\nDo you wish to save it?"),
                    QMessageBox::Yes | QMessageBox::No, window());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TfrmViewForm::changeEvent(QEvent *event)
{
    // The stored font arrives before the editor exists.
    const bool fontChange = event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange;
    if (fontChange && ui->Memo1)
        ApplyFontToEditor();
    QWidget::changeEvent(event);
}

// The editor shows the window's font in the window's text colour. Scintilla
// takes sizes in points only.
void TfrmViewForm::ApplyFontToEditor()
{
    QFont editorFont = font();
    editorFont.setPointSizeF(QFontInfo(font()).pointSizeF());
    ui->Memo1->setFont(editorFont);
    ui->Memo1->setColor(palette().color(QPalette::WindowText));
}
