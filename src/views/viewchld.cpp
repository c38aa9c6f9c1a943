// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewchld.h"
#include "ui_viewchld.h"

#include "editoraccess.h"
#include "editorcharacters.h"
#include "errorbox.h"
#include "escapemarks.h"
#include "escapeunits.h"
#include "loading.h"
#include "memo.h"
#include "memodocument.h"
#include "pathbytes.h"
#include "questionbox.h"
#include "reloading.h"
#include "textlayout.h"

#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

TfrmViewForm::TfrmViewForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::frmViewForm>())
{
    ui->setupUi(this);
    escapeMarks = new EscapeMarks(ui->Memo1);
    escapeUnits = new EscapeUnits(ui->Memo1);
    connect(ui->Memo1, &MemoEditor::inputRefused, this, &TfrmViewForm::inputRefused);
    connect(ui->Memo1, &QsciScintillaBase::SCN_UPDATEUI, this, &TfrmViewForm::placeChanged);
    connect(ui->Memo1, &QsciScintilla::modificationChanged, this, &TfrmViewForm::followModified);
    connect(ui->Memo1, &QsciScintillaBase::SCN_ZOOM, this, &TfrmViewForm::placeChanged);
    // Form files store fonts by point size only.
    QFont storedFont = font();
    storedFont.setPixelSize(11);
    setFont(storedFont);
    applyFontToEditor();
}

TfrmViewForm::~TfrmViewForm() = default;

QsciScintilla *TfrmViewForm::Memo1() const
{
    return ui->Memo1;
}

void TfrmViewForm::LoadFile(const QString &path, const LoadOptions &options)
{
    load(path, [&](TextSink &sink) { return document.open(path, sink, loadProgressReport(), options); });
}

void TfrmViewForm::restoreFile(const QString &path, const CrashCopy &copy, const LoadOptions &options)
{
    load(path, [&](TextSink &sink) { return document.restore(path, copy, sink, loadProgressReport(), options); });
    if (document.loadState() == FileDocument::LoadState::Loaded)
        markTextUnsaved(ui->Memo1);
}

void TfrmViewForm::removeWhenSaved(const CrashCopy &copy)
{
    document.removeWhenSaved(copy);
}

// The document tells what the load found; a failure goes on to the caller,
// who shows it, once the editor follows what the load left.
void TfrmViewForm::load(const QString &path, const std::function<FileDocument::OpenResult(TextSink &sink)> &open)
{
    setWindowTitle(displayPath(path));
    outsideChange.forget();
    cancelRequested = false;
    ui->Memo1->setReadOnly(false);
    const auto afterLoad = qScopeGuard([this] { followLoadedText(); });
    runOperation(FileOperation::Load, [&] {
        EditorSink sink(ui->Memo1);
        if (const std::exception_ptr failure = open(sink).failure)
            std::rethrow_exception(failure);
    });
}

// The editor follows the kind of the text that a load gave it, or left it.
void TfrmViewForm::followLoadedText()
{
    ui->Memo1->setReadOnly(!isLoaded());
    setTextKind(ui->Memo1, kind());
    const bool records = kind().format == TextFormat::Records;
    escapeMarks->setShown(records);
    escapeUnits->setActive(records);
    ui->Memo1->setRecordText(records);
    emit placeChanged();
}

// Every change of the text reaches the document this one way (see
// MemoEditor::textChanging), whichever edit made it.
void TfrmViewForm::followModified(bool modified)
{
    document.setUnsavedChanges(modified);
    emit placeChanged();
}

LoadProgress TfrmViewForm::loadProgressReport()
{
    return [this](int percent) {
        emit operationProgress(percent);
        return !cancelRequested;
    };
}

// The operation's end is told before its failure goes on to the caller, who
// shows it.
void TfrmViewForm::runOperation(FileOperation operation, const std::function<void()> &work)
{
    runningOperation = operation;
    emit operationStarted(operation);
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    runningOperation.reset();
    emit operationFinished();
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmViewForm::cancelLoad()
{
    cancelRequested = true;
}

// A window that never read nor wrote its file has no version of it to
// compare with.
void TfrmViewForm::followFileOnDisk(const LoadOptions &options)
{
    if (runningOperation || !document.diskStamp().exists())
        return;
    const bool wasRemoved = outsideChange.removed();
    const bool changed = outsideChange.isNew(FileName(), document.diskStamp());
    if (outsideChange.removed() != wasRemoved)
        emit placeChanged();
    if (changed && OutsideChange::askToReload(window(), FileName(), hasUnsavedChanges()))
        reloadFile(options);
}

// The reload runs as a load does, with its progress, its Cancel and the
// file's lock.
void TfrmViewForm::reloadFile(const LoadOptions &options)
{
    cancelRequested = false;
    ui->Memo1->setReadOnly(true);
    const auto afterReload = qScopeGuard([this] { followLoadedText(); });
    runOperation(FileOperation::Load, [&] {
        const FileDocument::ReloadResult result =
            reloadIntoEditor(ui->Memo1, document, loadProgressReport(), options);
        if (result.failure)
            std::rethrow_exception(result.failure);
        if (result.outcome == FileDocument::ReloadResult::Outcome::Reloaded)
            outsideChange.forget();
    });
}

// Another save or program may change the file after the first look and
// before this save holds it: the save then finds another version than the
// one it may replace, and the same question is asked of that one.
bool TfrmViewForm::SaveFile()
{
    if (!isLoaded())
        throw FileError(tr("Cannot save file %1: it was not loaded").arg(displayPath(FileName())));
    std::optional<FileStamp> replaced = mayOverwrite(stampOf(FileName()));
    if (!replaced)
        return false;
    // The text is read where it lies while it is written.
    ui->Memo1->setReadOnly(true);
    const auto writable = qScopeGuard([this] { ui->Memo1->setReadOnly(false); });
    for (;;) {
        FileDocument::SaveResult result;
        runOperation(FileOperation::Save, [&] {
            result = document.save(editorText(ui->Memo1), *replaced,
                                   [this](int percent) { emit operationProgress(percent); });
            if (result.failure)
                std::rethrow_exception(result.failure);
        });
        if (result.outcome == FileDocument::SaveResult::Outcome::Saved)
            break;
        if (!(replaced = mayOverwrite(result.stamp)))
            return false;
    }
    outsideChange.forget();
    ui->Memo1->setModified(false);
    return true;
}

// A file that is gone is simply written again.
std::optional<FileStamp> TfrmViewForm::mayOverwrite(const FileStamp &onDisk)
{
    if (document.isOwnVersion(onDisk))
        return onDisk;
    bringToFront();
    const bool overwrite =
        askYesNo(window(),
                 tr("'%1' has been changed on disk since it was opened.\r\nDo you wish to overwrite it?")
                     .arg(displayPath(FileName())),
                 QMessageBox::No);
    return overwrite ? std::optional<FileStamp>(onDisk) : std::nullopt;
}

long TfrmViewForm::lineCount() const
{
    const long rows = ui->Memo1->SendScintilla(Sci::SCI_GETLINECOUNT);
    const bool lastRowEmpty =
        ui->Memo1->SendScintilla(Sci::SCI_POSITIONFROMLINE, rows - 1) == ui->Memo1->SendScintilla(Sci::SCI_GETLENGTH);
    return lastRowEmpty ? rows - 1 : rows;
}

QByteArrayList TfrmViewForm::lines() const
{
    const auto *text = static_cast<const char *>(ui->Memo1->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    const long count = lineCount();
    QByteArrayList lines;
    lines.reserve(count);
    for (long line = 0; line < count; ++line) {
        const long start = ui->Memo1->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
        const long end = ui->Memo1->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
        lines.append(QByteArray::fromRawData(text + start, end - start));
    }
    return lines;
}

CaretPlace TfrmViewForm::place() const
{
    const long caret = ui->Memo1->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = ui->Memo1->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    CaretPlace place;
    place.row = line + 1;
    place.rows = lineCount();
    place.column = charactersBetween(ui->Memo1, ui->Memo1->SendScintilla(Sci::SCI_POSITIONFROMLINE, line), caret) + 1;
    if (format() == TextFormat::Records)
        place.escape = escapeAtCaret(ui->Memo1, caret);
    return place;
}

void TfrmViewForm::selectAll()
{
    ui->Memo1->selectAll();
}

void TfrmViewForm::cut()
{
    ui->Memo1->cut();
}

void TfrmViewForm::copy()
{
    ui->Memo1->copy();
}

void TfrmViewForm::paste()
{
    ui->Memo1->paste();
}

void TfrmViewForm::undo()
{
    ui->Memo1->undo();
}

void TfrmViewForm::redo()
{
    ui->Memo1->redo();
}

void TfrmViewForm::closeEvent(QCloseEvent *event)
{
    // A window is not taken away from under its own load or save; a load
    // is cancelled instead.
    if (runningOperation) {
        if (runningOperation == FileOperation::Load)
            cancelLoad();
        event->ignore();
        return;
    }
    bool mayClose = false;
    runReportingErrors(window(), [&] { mayClose = FormClose(); });
    event->setAccepted(mayClose);
}

// A save that fails or that the user declines keeps the window open with its
// text.
bool TfrmViewForm::FormClose()
{
    if (!isModified())
        return true;
    bringToFront();
    return !askToSave() || SaveFile();
}

void TfrmViewForm::bringToFront()
{
    auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!subWindow || !subWindow->mdiArea())
        return;
    if (subWindow->isMinimized())
        subWindow->showNormal();
    subWindow->mdiArea()->setActiveSubWindow(subWindow);
    subWindow->raise();
}

bool TfrmViewForm::askToSave()
{
    return askYesNo(window(), tr("'%1' has been changed.\r\nDo you wish to save it?").arg(displayPath(FileName())),
                    QMessageBox::Yes);
}

void TfrmViewForm::changeEvent(QEvent *event)
{
    // The stored font arrives before the editor and its marks exist. An
    // editor that finds no memory for the new font's layout keeps the old
    // one: the failure goes no further into the toolkit's frames.
    const bool fontChange = event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange;
    if (fontChange && escapeMarks) {
        try {
            applyFontToEditor();
        } catch (const std::bad_alloc &) {
        }
    }
    QWidget::changeEvent(event);
}

// The editor adds its zoom to the font's size in points, and shows no font
// smaller than two points.
int TfrmViewForm::zoomPercent() const
{
    const double points = ui->Memo1->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_DEFAULT) / 100.0;
    const double zoomed = std::max(2.0, points + ui->Memo1->SendScintilla(Sci::SCI_GETZOOM));
    return points > 0 ? qRound(100 * zoomed / points) : 100;
}

QColor TfrmViewForm::textColor() const
{
    return chosenTextColor.isValid() ? chosenTextColor : palette().color(QPalette::WindowText);
}

void TfrmViewForm::setTextColor(const QColor &color)
{
    chosenTextColor = color;
    applyFontToEditor();
}

// The editor shows the window's font in the text colour. Scintilla takes
// sizes in points only.
void TfrmViewForm::applyFontToEditor()
{
    QFont editorFont = font();
    editorFont.setPointSizeF(QFontInfo(font()).pointSizeF());
    ui->Memo1->setFont(editorFont);
    ui->Memo1->setColor(textColor());
    escapeMarks->setColor(textColor());
    followDocument(ui->Memo1);
}
