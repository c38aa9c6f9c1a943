// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedocument.h"

#include "biofile.h"
#include "documentlog.h"
#include "filemessages.h"

#include <new>

FileDocument::FileDocument(std::function<void()> stateChanged) : stateChanged(std::move(stateChanged)) {}

void FileDocument::tell() const
{
    if (stateChanged)
        stateChanged();
}

FileDocument::OpenResult FileDocument::open(const QString &path, TextSink &sink, const LoadProgress &progress,
                                            const LoadOptions &options)
{
    return load(path, path, sink, progress, options);
}

// The file on disk is as it was when the copy's content was shown: saving
// over it asks nothing unless it changes after that.
FileDocument::OpenResult FileDocument::restore(const QString &path, const CrashCopy &copy, TextSink &sink,
                                               const LoadProgress &progress, const LoadOptions &options)
{
    const FileStamp onDisk = stampOf(path);
    const OpenResult result = load(path, copy.path, sink, progress, options);
    if (loadState_ == LoadState::Loaded) {
        diskStamp_ = onDisk;
        crashCopy = copy;
    }
    return result;
}

// Loads the text of `source` as the text of the file at path.
FileDocument::OpenResult FileDocument::load(const QString &path, const QString &source, TextSink &sink,
                                            const LoadProgress &progress, const LoadOptions &options)
{
    path_ = path;
    diskStamp_ = {};
    kind_ = newTextKind(isRecordFile(path) ? TextFormat::Records : TextFormat::PlainText);
    editedBeforeSave = false;
    crashCopy.reset();
    loadState_ = LoadState::Loading;
    notLoadedReason_.clear();
    tell();
    OpenResult result;
    try {
        took(loadText(sink, source, format(), progress, options));
    } catch (const LoadCancelled &) {
        setNotLoaded(tr("cancelled"), source);
    } catch (const FileError &error) {
        setNotLoaded(error.reason(), source);
        result.failure = std::current_exception();
    } catch (const std::bad_alloc &) {
        setNotLoaded(FileMessages::notEnoughMemory(), source);
        result.failure = std::current_exception();
    } catch (...) {
        setNotLoaded(QString(), source);
        result.failure = std::current_exception();
    }
    result.state = loadState_;
    checkWhetherReadOnly();
    return result;
}

void FileDocument::took(const LoadedFile &loaded)
{
    diskStamp_ = loaded.stamp;
    kind_ = loaded.kind;
    loadState_ = LoadState::Loaded;
}

// Only a file that is really not there is one the user may start: saving
// creates it. One that could not be looked at may be there.
void FileDocument::setNotLoaded(const QString &reason, const QString &source)
{
    if (source == path_ && isAbsent(path_)) {
        loadState_ = LoadState::NewFile;
        return;
    }
    loadState_ = LoadState::NotLoaded;
    notLoadedReason_ = reason.isEmpty() ? tr("the file could not be read") : reason;
}

void FileDocument::checkWhetherReadOnly()
{
    readOnly = isLoaded() && !mayWrite(path_);
    tell();
}

// The text cannot change while it is written, so that what counts as
// unsaved now is what the file then holds.
FileDocument::SaveResult FileDocument::save(const SplitText &text, const FileStamp &replaced,
                                            const SaveProgress &progress)
{
    SaveResult result;
    try {
        result.stamp = saveText(text, path_, kind_, replaced, progress);
        result.outcome = SaveResult::Outcome::Saved;
    } catch (const FileChangedError &changed) {
        result.outcome = SaveResult::Outcome::ChangedOnDisk;
        result.stamp = changed.found();
    } catch (...) {
        result.failure = std::current_exception();
    }
    if (result.outcome == SaveResult::Outcome::Saved) {
        diskStamp_ = result.stamp;
        editedBeforeSave = editedBeforeSave || unsaved;
        unsaved = false;
        if (crashCopy) {
            // One left behind is offered again at the next open, as any other.
            if (!removeCrashCopy(*crashCopy))
                qCInfo(documentLog) << "cannot remove the crash copy" << crashCopy->path;
            crashCopy.reset();
        }
    }
    checkWhetherReadOnly();
    return result;
}

FileDocument::ReloadResult FileDocument::reload(TextSink &sink, const LoadProgress &progress,
                                                const LoadOptions &options)
{
    const LoadState before = loadState_;
    loadState_ = LoadState::Loading;
    tell();
    ReloadResult result;
    try {
        took(loadText(sink, path_, format(), progress, options));
        editedBeforeSave = false;
        crashCopy.reset();
        result.outcome = ReloadResult::Outcome::Reloaded;
    } catch (const LoadCancelled &) {
        result.outcome = ReloadResult::Outcome::Cancelled;
    } catch (...) {
        result.failure = std::current_exception();
    }
    if (loadState_ == LoadState::Loading)
        loadState_ = before;
    checkWhetherReadOnly();
    return result;
}
