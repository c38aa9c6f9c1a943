#include "viewchld.h"
#include "ui_viewchld.h"

#include "editorcharacters.h"
#include "errorbox.h"
#include "escapemarks.h"
#include "escapeunits.h"
#include "loading.h"
#include "memo.h"
#include "textlayout.h"

#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QFileInfo>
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

// The record bytes of the editor's text go to the sink in pieces of about
// this size, so that saving holds little more than the text.
constexpr qsizetype encodedPiece = 1 << 20;

void encodeRecords(const EditorText &text, RecordEnding ending, const ByteSink &sink)
{
    RecordEncoder encoder(ending);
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

// Plain text is written as the editor holds it, its own line breaks
// included.
FileStamp writeEditorText(QsciScintilla *editor, const QString &path, const TextKind &kind)
{
    const EditorText text = editorText(editor);
    if (kind.format == TextFormat::PlainText) {
        return ReplaceFileContent(path, text.beforeGap.size() + text.afterGap.size(), [&text](const ByteSink &sink) {
            sink(text.beforeGap);
            sink(text.afterGap);
        });
    }
    RecordMeasurer measurer(kind.ending);
    measurer.add(text.beforeGap);
    measurer.add(text.afterGap);
    return ReplaceFileContent(path, measurer.finish(),
                              [&](const ByteSink &sink) { encodeRecords(text, kind.ending, sink); });
}

} // namespace

TfrmViewForm::TfrmViewForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::frmViewForm>())
{
    ui->setupUi(this);
    escapeMarks = new EscapeMarks(ui->Memo1);
    escapeUnits = new EscapeUnits(ui->Memo1);
    connect(ui->Memo1, &MemoEditor::inputRefused, this, &TfrmViewForm::inputRefused);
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
    fileName = path;
    setWindowTitle(path);
    diskStamp = {};
    kind = NewTextKind(Format());
    cancelRequested = false;
    loadState = LoadState::Loading;
    ui->Memo1->setReadOnly(false);
    const auto afterLoad = qScopeGuard([this] {
        ui->Memo1->setReadOnly(!IsLoaded());
        setTextKind(ui->Memo1, kind);
        const bool records = kind.format == TextFormat::Records;
        escapeMarks->setShown(records);
        escapeUnits->setActive(records);
        ui->Memo1->setRecordText(records);
        emit placeChanged();
    });
    try {
        const LoadedFile loaded = loadFileIntoEditor(
            ui->Memo1, path, Format(), [this](int percent) { return ReportLoadProgress(percent); }, options);
        diskStamp = loaded.stamp;
        kind = loaded.kind;
        loadState = LoadState::Loaded;
    } catch (const LoadCancelled &) {
        loadState = LoadState::NotLoaded;
    } catch (...) {
        // A file that is not there is one the user may start: saving
        // creates it.
        loadState = QFileInfo::exists(path) ? LoadState::NotLoaded : LoadState::NewFile;
        throw;
    }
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
        throw FileError(QStringLiteral("Cannot save file %1: it was not loaded").arg(fileName).toStdString());
    if (!MayOverwrite())
        return false;
    diskStamp = writeEditorText(ui->Memo1, fileName, kind);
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
                    QLatin1Char('\'') + fileName +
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
    place.column = charactersBetween(ui->Memo1, ui->Memo1->SendScintilla(Sci::SCI_POSITIONFROMLINE, line), caret) + 1;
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
                    QLatin1Char('\'') + fileName + QStringLiteral("' has been changed.\r\nDo you wish to save it?"),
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
