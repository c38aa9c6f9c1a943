// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentloading.h"
#include "documentsaving.h"
#include "documenttext.h"
#include "filestatus.h"
#include "sidefiles.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// One open file and what is known of it: its path, held exactly
// (pathbytes.h), the kind of its text, the version on disk it last read or
// wrote, whether it was loaded and why not, whether the user may write it,
// and the crash copy to remove once it is saved. Files named "bio.dat" are
// record files, every other file plain text. The text itself lies elsewhere:
// opening and reloading fill a TextSink, saving reads it where it lies. Each
// operation tells what happened; none asks the user anything, and none
// throws: a failure comes back in the result, for the caller to show.
class FileDocument
{
    Q_DECLARE_TR_FUNCTIONS(FileDocument)

public:
    enum class LoadState { Loaded, NewFile, NotLoaded, Loading };

    struct OpenResult
    {
        // Loaded, NewFile or NotLoaded.
        LoadState state = LoadState::NotLoaded;
        // The failure to tell the user of, also of a missing file that
        // opens as a new one; none for a load that was cancelled.
        std::exception_ptr failure;
    };

    struct SaveResult
    {
        enum class Outcome { Saved, ChangedOnDisk, Failed };
        Outcome outcome = Outcome::Failed;
        // Saved: the file as written. ChangedOnDisk: the version that the
        // save found in place of the one it was to replace.
        FileStamp stamp;
        std::exception_ptr failure;
    };

    struct ReloadResult
    {
        enum class Outcome { Reloaded, Cancelled, Failed };
        Outcome outcome = Outcome::Failed;
        std::exception_ptr failure;
    };

    // Told whenever what the document tells of changes: its load state, its
    // kind, whether it is read-only.
    explicit FileDocument(std::function<void()> stateChanged = {});

    const QString &path() const { return path_; }
    TextFormat format() const { return kind_.format; }
    // Set by loading, and for a file that is not there, the kind of a new file.
    const TextKind &kind() const { return kind_; }
    LoadState loadState() const { return loadState_; }
    // A document whose file exists but could not be read (or whose load was
    // cancelled) never writes to its file. Only a file that is missing from a
    // folder that can be searched opens as a new, empty file that saving
    // makes.
    bool isLoaded() const { return loadState_ == LoadState::Loaded || loadState_ == LoadState::NewFile; }
    // Why the file was not loaded, in a few words ("cancelled", "not a
    // regular file"); empty while it is loaded or loading.
    const QString &notLoadedReason() const { return notLoadedReason_; }
    // Whether the user may not write the file, so that saving it would fail.
    bool isReadOnly() const { return readOnly; }
    // The version of the file on disk that the document last read or wrote;
    // none before it did.
    const FileStamp &diskStamp() const { return diskStamp_; }
    // Whether a save may replace this version of the file without asking:
    // it is the one the document read or wrote, or there is none.
    bool isOwnVersion(const FileStamp &onDisk) const { return !onDisk.exists() || onDisk == diskStamp_; }
    const std::optional<CrashCopy> &crashCopyToRemove() const { return crashCopy; }

    // Whether the text differs from what was last loaded or saved: told by
    // the text's keeper at every change of it.
    bool hasUnsavedChanges() const { return unsaved; }
    void setUnsavedChanges(bool changed) { unsaved = changed; }
    // Changed since loaded, saved or not: closing then asks.
    bool isModified() const { return unsaved || editedBeforeSave; }

    // Loads the file at path into the sink, forgetting all that was known of
    // the file before.
    OpenResult open(const QString &path, TextSink &sink, const LoadProgress &progress = {},
                    const LoadOptions &options = {});
    // Loads the old content that a crash copy of the file at path holds: the
    // file itself is not read, and is taken as it is on disk now. The copy
    // is removed once the file is saved. The text is to count as unsaved.
    OpenResult restore(const QString &path, const CrashCopy &copy, TextSink &sink, const LoadProgress &progress = {},
                       const LoadOptions &options = {});
    void removeWhenSaved(const CrashCopy &copy) { crashCopy = copy; }

    // Writes the text to the file, replacing only the version that
    // `replaced` stamps. The text's changes then count as saved, and as
    // edits made before a save.
    SaveResult save(const SplitText &text, const FileStamp &replaced, const SaveProgress &progress = {});

    // Reads the file again into the sink, which is to take the text's place
    // only once it is whole; a load that fails or is cancelled leaves the
    // document as it was. Once reloaded, the edits made before a save and
    // the crash copy to remove belong to a text that is gone.
    ReloadResult reload(TextSink &sink, const LoadProgress &progress = {}, const LoadOptions &options = {});

private:
    OpenResult load(const QString &path, const QString &source, TextSink &sink, const LoadProgress &progress,
                    const LoadOptions &options);
    // The sink holds the file's text as the load found it.
    void took(const LoadedFile &loaded);
    void setNotLoaded(const QString &reason, const QString &source);
    void checkWhetherReadOnly();
    void tell() const;

    std::function<void()> stateChanged;
    QString path_;
    TextKind kind_;
    LoadState loadState_ = LoadState::NewFile;
    QString notLoadedReason_;
    bool readOnly = false;
    bool unsaved = false;
    bool editedBeforeSave = false;
    FileStamp diskStamp_;
    std::optional<CrashCopy> crashCopy;
};
