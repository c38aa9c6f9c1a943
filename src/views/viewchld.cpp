#include "viewchld.h"
#include "ui_viewchld.h"

#include "errorbox.h"
#include "escapemarks.h"
#include "loading.h"
#include "memo.h"
#include "pathbytes.h"
#include "textlayout.h"

#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

namespace {

bool askYesNo(QWidget *parent, const QString &text, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// The escape that the caret is on, or else the one it is just after.
std::optional<TextEscape> escapeAtCaret(QsciScintilla *editor, long caret)
{
    constexpr long reach = 5;
    const long line = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    const long start = std::max(caret - reach, long(editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line)));
    const long end = std::min(caret + reach, long(editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line)));
    const QByteArray text = textRange(editor, start, end);
    const qsizetype at = caret - start;
    std::optional<TextEscape> justAfter;
    for (qsizetype from = 0; from <= at; ++from) {
        const std::optional<TextEscape> escape = EscapeAt(text, from);
        if (!escape || escape->start + escape->length < at)
            continue;
        if (escape->start + escape->length > at)
            return TextEscape{start + escape->start, escape->length, escape->byte};
        justAfter = TextEscape{start + escape->start, escape->length, escape->byte};
    }
    return justAfter;
}

// The record bytes of the editor's text go to the sink in pieces of about
// this size, so that saving holds little more than the text.
constexpr qsizetype encodedPiece = 1 << 20;

void encodeRecords(const EditorText &text, const ByteSink &sink)
{
    RecordEncoder encoder;
    QByteArray bytes;
    bytes.reserve(RecordEncoder::MaxBytesOf(encodedPiece));
    for (QByteArrayView part : {text.beforeGap, text.afterGap}) {
        for (qsizetype at = 0; at < part.size(); at += encodedPiece) {
            encoder.encode(part.sliced(at, std::min(encodedPiece, part.size() - at)), bytes);
            sink(bytes);
            bytes.resize(0);
        }
    }
    encoder.finish(bytes);
    sink(bytes);
}

FileStamp writeEditorText(QsciScintilla *editor, const QString &path, TextFormat format)
{
    const EditorText text = editorText(editor);
    if (format == TextFormat::PlainText) {
        return ReplaceFileContent(path, text.beforeGap.size() + text.afterGap.size(), [&text](const ByteSink &sink) {
            sink(text.beforeGap);
            sink(text.afterGap);
        });
    }
    RecordMeasurer measurer;
    measurer.add(text.beforeGap);
    measurer.add(text.afterGap);
    return ReplaceFileContent(path, measurer.finish(), [&text](const ByteSink &sink) { encodeRecords(text, sink); });
}

} // namespace

TfrmViewForm::TfrmViewForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::frmViewForm>())
{
    ui->setupUi(this);
    escapeMarks = new EscapeMarks(ui->Memo1);
    connect(ui->Memo1, &QsciScintillaBase::SCN_UPDATEUI, this, &TfrmViewForm::placeChanged);
    connect(ui->Memo1, &QsciScintilla::modificationChanged, this, &TfrmViewForm::placeChanged);
    // Form files store fonts by point size only.
    QFont storedFont = font();
    storedFont.setPixelSize(11);
    setFont(storedFont);
    ApplyFontToEditor();
}

TfrmViewForm::~TfrmViewForm() = default;

QsciScintilla *TfrmViewForm::Memo1() const
{
    return ui->Memo1;
}

TextFormat TfrmViewForm::Format() const
{
    return IsRecordFile(fileName) ? TextFormat::Records : TextFormat::PlainText;
}

bool TfrmViewForm::IsLoaded() const
{
    return loadState == LoadState::Loaded || loadState == LoadState::NewFile;
}

void TfrmViewForm::LoadFile(const QString &path, const LoadOptions &options)
{
    load(path, path, options);
}

// The file on disk is as it was when the copy's content was shown: saving
// over it asks nothing unless it changes after that.
void TfrmViewForm::RestoreFile(const QString &path, const CrashCopy &copy, const LoadOptions &options)
{
    const FileStamp onDisk = StampOf(path);
    load(path, copy.path, options);
    if (loadState != LoadState::Loaded)
        return;
    diskStamp = onDisk;
    markTextUnsaved(ui->Memo1);
    crashCopyToRemove = copy;
}

void TfrmViewForm::RemoveWhenSaved(const CrashCopy &copy)
{
    crashCopyToRemove = copy;
}

// Loads the text of `source` as the text of the file at path.
void TfrmViewForm::load(const QString &path, const QString &source, const LoadOptions &options)
{
    fileName = path;
    setWindowTitle(DisplayPath(path));
    diskStamp = {};
    cancelRequested = false;
    crashCopyToRemove.reset();
    loadState = LoadState::Loading;
    ui->Memo1->setReadOnly(false);
    const auto afterLoad = qScopeGuard([this] {
        ui->Memo1->setReadOnly(!IsLoaded());
        escapeMarks->setShown(Format() == TextFormat::Records);
        checkWhetherReadOnly();
    });
    try {
        diskStamp = loadFileIntoEditor(ui->Memo1, source, Format(),
                                       [this](int percent) { return ReportLoadProgress(percent); }, options);
        loadState = LoadState::Loaded;
    } catch (const LoadCancelled &) {
        loadState = LoadState::NotLoaded;
    } catch (...) {
        // Only a file that is really not there is one the user may start:
        // saving creates it. One that could not be looked at may be there.
        loadState = source == path && IsAbsent(path) ? LoadState::NewFile : LoadState::NotLoaded;
        throw;
    }
}

void TfrmViewForm::checkWhetherReadOnly()
{
    readOnly = IsLoaded() && !MayWrite(fileName);
    emit placeChanged();
}

bool TfrmViewForm::ReportLoadProgress(int percent)
{
    emit loadProgress(percent);
    return !cancelRequested;
}

void TfrmViewForm::CancelLoad()
{
    cancelRequested = true;
}

bool TfrmViewForm::SaveFile()
{
    if (!IsLoaded())
        throw FileError(QStringLiteral("Cannot save file %1: it was not loaded").arg(DisplayPath(fileName)).toStdString());
    if (!MayOverwrite())
        return false;
    const auto afterSave = qScopeGuard([this] { checkWhetherReadOnly(); });
    diskStamp = writeEditorText(ui->Memo1, fileName, Format());
    if (crashCopyToRemove) {
        RemoveCrashCopy(*crashCopyToRemove);
        crashCopyToRemove.reset();
    }
    return true;
}

// A file that is gone is simply written again.
bool TfrmViewForm::MayOverwrite()
{
    const FileStamp onDisk = StampOf(fileName);
    if (!onDisk.exists() || onDisk == diskStamp)
        return true;
    BringToFront();
    return askYesNo(window(),
                    QLatin1Char('\'') + DisplayPath(fileName) +
                        QStringLiteral("' has been changed on disk since it was opened.\r\nDo you wish to overwrite it?"),
                    QMessageBox::No);
}

long TfrmViewForm::LineCount() const
{
    const long rows = ui->Memo1->SendScintilla(Sci::SCI_GETLINECOUNT);
    const bool lastRowEmpty =
        ui->Memo1->SendScintilla(Sci::SCI_POSITIONFROMLINE, rows - 1) == ui->Memo1->SendScintilla(Sci::SCI_GETLENGTH);
    return lastRowEmpty ? rows - 1 : rows;
}

QByteArrayList TfrmViewForm::Lines() const
{
    const auto *text = static_cast<const char *>(ui->Memo1->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    const long count = LineCount();
    QByteArrayList lines;
    lines.reserve(count);
    for (long line = 0; line < count; ++line) {
        const long start = ui->Memo1->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
        const long end = ui->Memo1->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
        lines.append(QByteArray::fromRawData(text + start, end - start));
    }
    return lines;
}

CaretPlace TfrmViewForm::Place() const
{
    const long caret = ui->Memo1->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = ui->Memo1->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    CaretPlace place;
    place.row = line + 1;
    place.rows = LineCount();
    place.column = caret - ui->Memo1->SendScintilla(Sci::SCI_POSITIONFROMLINE, line) + 1;
    if (Format() == TextFormat::Records)
        place.escape = escapeAtCaret(ui->Memo1, caret);
    return place;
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
    // A window is not taken away from under its own load.
    if (loadState == LoadState::Loading) {
        CancelLoad();
        event->ignore();
        return;
    }
    bool mayClose = false;
    RunReportingErrors(window(), [&] { mayClose = FormClose(); });
    event->setAccepted(mayClose);
}

// A save that fails or that the user declines keeps the window open with its
// text.
bool TfrmViewForm::FormClose()
{
    if (!ui->Memo1->isModified())
        return true;
    BringToFront();
    return !AskToSave() || SaveFile();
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
    return askYesNo(window(),
                    QLatin1Char('\'') + DisplayPath(fileName) + QStringLiteral("' has been changed.\r\nDo you wish to save it?"),
                    QMessageBox::Yes);
}

void TfrmViewForm::changeEvent(QEvent *event)
{
    // The stored font arrives before the editor and its marks exist.
    const bool fontChange = event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange;
    if (fontChange && escapeMarks)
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
    escapeMarks->setColor(palette().color(QPalette::WindowText));
    followDocument(ui->Memo1);
}
