// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewchld.h"
#include "memodocument.h"
#include "ui_viewchld.h"

#include "editorcharacters.h"
#include "errorbox.h"
#include "escapemarks.h"
#include "escapeunits.h"
#include "filemessages.h"
#include "loading.h"
#include "memo.h"
#include "pathbytes.h"
#include "questionbox.h"
#include "reloading.h"
#include "saving.h"
#include "textlayout.h"
#include "viewlog.h"
#include "viewmessages.h"

#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

#include <new>

TfrmViewForm::TfrmViewForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::frmViewForm>())
{
    ui->setupUi(this);
    escapeMarks = new EscapeMarks(ui->Memo1);
    escapeUnits = new EscapeUnits(ui->Memo1);
    connect(ui->Memo1, &MemoEditor::inputRefused, this, &TfrmViewForm::inputRefused);
    connect(ui->Memo1, &QsciScintillaBase::SCN_UPDATEUI, this, &TfrmViewForm::placeChanged);
    connect(ui->Memo1, &QsciScintilla::modificationChanged, this, &TfrmViewForm::placeChanged);
    connect(ui->Memo1, &QsciScintillaBase::SCN_ZOOM, this, &TfrmViewForm::placeChanged);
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
    return isRecordFile(fileName) ? TextFormat::Records : TextFormat::PlainText;
}

bool TfrmViewForm::IsLoaded() const
{
    return loadState == LoadState::Loaded || loadState == LoadState::NewFile;
}

bool TfrmViewForm::Modified() const
{
    return HasUnsavedChanges() || editedBeforeSave;
}

bool TfrmViewForm::HasUnsavedChanges() const
{
    return ui->Memo1->isModified();
}

void TfrmViewForm::LoadFile(const QString &path, const LoadOptions &options)
{
    load(path, path, options);
}

// The file on disk is as it was when the copy's content was shown: saving
// over it asks nothing unless it changes after that.
void TfrmViewForm::RestoreFile(const QString &path, const CrashCopy &copy, const LoadOptions &options)
{
    const FileStamp onDisk = stampOf(path);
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
    setWindowTitle(displayPath(path));
    diskStamp = {};
    outsideChange.forget();
    kind = newTextKind(Format());
    cancelRequested = false;
    editedBeforeSave = false;
    crashCopyToRemove.reset();
    loadState = LoadState::Loading;
    notLoadedReason.clear();
    ui->Memo1->setReadOnly(false);
    emit placeChanged();
    const auto afterLoad = qScopeGuard([this] { FollowLoadedText(); });
    RunOperation(FileOperation::Load, [&] { LoadIntoEditor(source, options); });
}

// The editor follows the kind of the text that a load gave it, or left it.
void TfrmViewForm::FollowLoadedText()
{
    ui->Memo1->setReadOnly(!IsLoaded());
    setTextKind(ui->Memo1, kind);
    const bool records = kind.format == TextFormat::Records;
    escapeMarks->setShown(records);
    escapeUnits->setActive(records);
    ui->Memo1->setRecordText(records);
    checkWhetherReadOnly();
}

LoadProgress TfrmViewForm::LoadProgressReport()
{
    return [this](int percent) {
        emit operationProgress(percent);
        return !cancelRequested;
    };
}

void TfrmViewForm::LoadIntoEditor(const QString &source, const LoadOptions &options)
{
    try {
        const LoadedFile loaded = loadFileIntoEditor(ui->Memo1, source, Format(), LoadProgressReport(), options);
        diskStamp = loaded.stamp;
        kind = loaded.kind;
        loadState = LoadState::Loaded;
    } catch (const LoadCancelled &) {
        SetNotLoaded(tr("cancelled"), source);
    } catch (const FileError &error) {
        SetNotLoaded(error.reason(), source);
        throw;
    } catch (const std::bad_alloc &) {
        SetNotLoaded(FileMessages::notEnoughMemory(), source);
        throw;
    } catch (...) {
        SetNotLoaded(QString(), source);
        throw;
    }
}

void TfrmViewForm::checkWhetherReadOnly()
{
    readOnly = IsLoaded() && !mayWrite(fileName);
    emit placeChanged();
}

// Only a file that is really not there is one the user may start: saving
// creates it. One that could not be looked at may be there.
void TfrmViewForm::SetNotLoaded(const QString &reason, const QString &source)
{
    if (source == fileName && isAbsent(fileName)) {
        loadState = LoadState::NewFile;
        return;
    }
    loadState = LoadState::NotLoaded;
    notLoadedReason = reason.isEmpty() ? tr("the file could not be read") : reason;
}

// The operation's end is told before its failure goes on to the caller, who
// shows it.
void TfrmViewForm::RunOperation(FileOperation operation, const std::function<void()> &work)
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

void TfrmViewForm::CancelLoad()
{
    cancelRequested = true;
}

// A window that never read nor wrote its file has no version of it to
// compare with.
void TfrmViewForm::FollowFileOnDisk(const LoadOptions &options)
{
    if (runningOperation || !diskStamp.exists())
        return;
    const bool wasRemoved = outsideChange.removed();
    const bool changed = outsideChange.isNew(fileName, diskStamp);
    if (outsideChange.removed() != wasRemoved)
        emit placeChanged();
    if (changed && OutsideChange::askToReload(window(), fileName, HasUnsavedChanges()))
        ReloadFile(options);
}

// The reload runs as a load does, with its progress, its Cancel and the
// file's lock. Once the new text is in, the edits made before a save and a
// crash copy to remove belong to a text that is gone.
void TfrmViewForm::ReloadFile(const LoadOptions &options)
{
    cancelRequested = false;
    const LoadState before = loadState;
    loadState = LoadState::Loading;
    ui->Memo1->setReadOnly(true);
    emit placeChanged();
    const auto afterReload = qScopeGuard([this, before] {
        if (loadState == LoadState::Loading)
            loadState = before;
        FollowLoadedText();
    });
    RunOperation(FileOperation::Load, [&] {
        try {
            const LoadedFile loaded =
                reloadFileIntoEditor(ui->Memo1, fileName, Format(), LoadProgressReport(), options);
            diskStamp = loaded.stamp;
            kind = loaded.kind;
        } catch (const LoadCancelled &) {
            return;
        }
        loadState = LoadState::Loaded;
        outsideChange.forget();
        editedBeforeSave = false;
        crashCopyToRemove.reset();
    });
}


// Another save or program may change the file after the first look and
// before this save holds it: the save then finds another version than the
// one it may replace, and the same question is asked of that one.
bool TfrmViewForm::SaveFile()
{
    if (!IsLoaded())
        throw FileError(tr("Cannot save file %1: it was not loaded").arg(displayPath(fileName)));
    std::optional<FileStamp> replaced = MayOverwrite(stampOf(fileName));
    if (!replaced)
        return false;
    const auto afterSave = qScopeGuard([this] { checkWhetherReadOnly(); });
    const bool edited = HasUnsavedChanges();
    // The text is read where it lies while it is written.
    ui->Memo1->setReadOnly(true);
    const auto writable = qScopeGuard([this] { ui->Memo1->setReadOnly(false); });
    for (;;) {
        try {
            RunOperation(FileOperation::Save, [&] {
                diskStamp = saveEditorText(ui->Memo1, fileName, kind, *replaced,
                                           [this](int percent) { emit operationProgress(percent); });
            });
            break;
        } catch (const FileChangedError &changed) {
            if (!(replaced = MayOverwrite(changed.found())))
                return false;
        }
    }
    editedBeforeSave = editedBeforeSave || edited;
    outsideChange.forget();
    ui->Memo1->setModified(false);
    if (crashCopyToRemove) {
        // One left behind is offered again at the next open, as any other.
        if (!removeCrashCopy(*crashCopyToRemove))
            qCInfo(viewLog) << "cannot remove the crash copy" << crashCopyToRemove->path;
        crashCopyToRemove.reset();
    }
    return true;
}

// A file that is gone is simply written again.
std::optional<FileStamp> TfrmViewForm::MayOverwrite(const FileStamp &onDisk)
{
    if (!onDisk.exists() || onDisk == diskStamp)
        return onDisk;
    BringToFront();
    const bool overwrite =
        askYesNo(window(),
                 tr("'%1' has been changed on disk since it was opened.\r\nDo you wish to overwrite it?")
                     .arg(displayPath(fileName)),
                 QMessageBox::No);
    return overwrite ? std::optional<FileStamp>(onDisk) : std::nullopt;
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

void TfrmViewForm::Undo()
{
    ui->Memo1->undo();
}

void TfrmViewForm::Redo()
{
    ui->Memo1->redo();
}

void TfrmViewForm::closeEvent(QCloseEvent *event)
{
    // A window is not taken away from under its own load or save; a load
    // is cancelled instead.
    if (runningOperation) {
        if (runningOperation == FileOperation::Load)
            CancelLoad();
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
    if (!Modified())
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
    return askYesNo(window(), tr("'%1' has been changed.\r\nDo you wish to save it?").arg(displayPath(fileName)),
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
            ApplyFontToEditor();
        } catch (const std::bad_alloc &) {
        }
    }
    QWidget::changeEvent(event);
}

// The editor adds its zoom to the font's size in points, and shows no font
// smaller than two points.
int TfrmViewForm::ZoomPercent() const
{
    const double points = ui->Memo1->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_DEFAULT) / 100.0;
    const double zoomed = std::max(2.0, points + ui->Memo1->SendScintilla(Sci::SCI_GETZOOM));
    return points > 0 ? qRound(100 * zoomed / points) : 100;
}

QColor TfrmViewForm::TextColor() const
{
    return textColor.isValid() ? textColor : palette().color(QPalette::WindowText);
}

void TfrmViewForm::SetTextColor(const QColor &color)
{
    textColor = color;
    ApplyFontToEditor();
}

// The editor shows the window's font in the text colour. Scintilla takes
// sizes in points only.
void TfrmViewForm::ApplyFontToEditor()
{
    QFont editorFont = font();
    editorFont.setPointSizeF(QFontInfo(font()).pointSizeF());
    ui->Memo1->setFont(editorFont);
    ui->Memo1->setColor(TextColor());
    escapeMarks->setColor(TextColor());
    followDocument(ui->Memo1);
}
