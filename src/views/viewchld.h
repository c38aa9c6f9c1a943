// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "biofile.h"
#include "filedocument.h"
#include "fileerror.h"
#include "filestatus.h"
#include "sidefiles.h"
#include "outsidechange.h"

#include <QByteArrayList>
#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class EscapeMarks;
class EscapeUnits;
class QsciScintilla;
namespace Ui {
class frmViewForm;
}

// Where the caret stands.
struct CaretPlace
{
    // The caret's row, from 1, and how many records or lines the text
    // holds: a last empty row after a final line break is none.
    long row = 1;
    long rows = 0;
    // From 1, in characters of the line as shown.
    long column = 1;
    // In a record file, the escape that the caret is on or just after.
    std::optional<TextEscape> escape;
};

// The two operations of a view window that may take long.
enum class FileOperation { Load, Save };

// The window of one open file, shown as an MDI child: a view over the file's
// document (FileDocument), whose text its editor holds. Files named "bio.dat"
// are edited as record files, every other file as plain text, whose bytes
// stay as they are, line breaks included. Saving writes a file that was not
// edited back as it was. Loading and saving throw FileError; the caller
// reports it.
class TfrmViewForm : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmViewForm(QWidget *parent = nullptr);
    ~TfrmViewForm() override;

    QsciScintilla *Memo1() const;

    // The window's file as its document tells (filedocument.h). A window
    // whose file could not be read stays empty and read-only, and never
    // writes to its file.
    QString FileName() const { return document.path(); }
    TextFormat format() const { return document.format(); }
    TextKind kind() const { return document.kind(); }
    bool isLoaded() const { return document.isLoaded(); }
    bool isLoading() const { return document.loadState() == FileDocument::LoadState::Loading; }
    QString notLoadedReason() const { return document.notLoadedReason(); }
    bool isModified() const { return document.isModified(); }
    bool hasUnsavedChanges() const { return document.hasUnsavedChanges(); }
    bool isReadOnly() const { return document.isReadOnly(); }

    // The path is held exactly (pathbytes.h); the caption shows it as the
    // user reads it.
    void LoadFile(const QString &path, const LoadOptions &options = {});
    // Shows the old content that a crash copy of the file at path holds, as
    // unsaved text: the file itself is not read. The copy is removed once
    // the file is saved.
    void restoreFile(const QString &path, const CrashCopy &copy, const LoadOptions &options = {});
    // The crash copy is removed once the file is saved.
    void removeWhenSaved(const CrashCopy &copy);
    // Tells whether the file was written: a file that another program
    // changed since this window read or wrote it is written only if the
    // user agrees. The text cannot be changed while it is written.
    bool SaveFile();
    // Ends a load under way as a load that failed.
    void cancelLoad();

    // Asks whether to read the file again when another program changed it
    // since this window read or wrote it, once for each change: nothing
    // watches the file, its window calls this as it becomes active. A file
    // that is gone is not asked about; isRemovedOnDisk() tells of it until
    // it is there again.
    void followFileOnDisk(const LoadOptions &options = {});
    bool isRemovedOnDisk() const { return outsideChange.removed(); }
    // Reads the file again in place of the text, the caret on its row and
    // the view scrolled as before, as far as the new text has them. A load
    // that fails or is cancelled leaves the text as it was.
    void reloadFile(const LoadOptions &options = {});

    // The editor's lines, a last empty row after a final line break not
    // counted. They point into the editor's text and are valid until it changes.
    QByteArrayList lines() const;
    CaretPlace place() const;

    // How large the text shows in percent of the window's font: the user
    // zooms each window from the keyboard or with Ctrl and the mouse wheel.
    int zoomPercent() const;

    // The colour of the text, which the window's text colour is until one
    // is set. It is the editor's alone: the scroll bars keep theirs.
    QColor textColor() const;
    void setTextColor(const QColor &color);

    void selectAll();
    void cut();
    void copy();
    void paste();
    void undo();
    void redo();

signals:
    // A load or a save begins; it tells how far it is, in percent, and then
    // ends, also when it fails.
    void operationStarted(FileOperation operation);
    void operationProgress(int percent);
    void operationFinished();
    // The caret moved, the text or its modified state changed, a file began
    // or ended loading, the view was zoomed or the file was found removed.
    void placeChanged();
    // Typed or pasted text was refused; the message says why.
    void inputRefused(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void load(const QString &path, const std::function<FileDocument::OpenResult(TextSink &sink)> &open);
    bool FormClose();
    void bringToFront();
    bool askToSave();
    // The version of the file that a save may replace: the one on disk, if
    // it is the one this window read or wrote, is gone, or the user agrees
    // to overwrite it; none when the user does not.
    std::optional<FileStamp> mayOverwrite(const FileStamp &onDisk);
    LoadProgress loadProgressReport();
    void followLoadedText();
    void followModified(bool modified);
    void runOperation(FileOperation operation, const std::function<void()> &work);
    long lineCount() const;
    void applyFontToEditor();

    std::unique_ptr<Ui::frmViewForm> ui;
    EscapeMarks *escapeMarks = nullptr;
    EscapeUnits *escapeUnits = nullptr;
    FileDocument document{[this] { emit placeChanged(); }};
    std::optional<FileOperation> runningOperation;
    bool cancelRequested = false;
    OutsideChange outsideChange;
    QColor chosenTextColor;
};
