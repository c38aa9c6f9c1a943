// SPDX-License-Identifier: GPL-3.0-or-later
#include "sidefiles.h"

#include "crashnotes.h"
#include "filelock.h"
#include "filelog.h"
#include "pathbytes.h"
#include "pathresolve.h"
#include "sidenames.h"

#include <QByteArrayList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Marks = std::initializer_list<const char *>;

// The names in the folder that are a stem that `wanted` takes, one of the
// marks and a unique suffix, found in one listing.
template <typename Wanted>
QByteArrayList namesIn(int folder, Marks marks, const Wanted &wanted)
{
    QByteArrayList names;
    const int listed = dup(folder);
    DIR *listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            close(listed);
        return names;
    }
    while (const dirent *entry = readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        const auto isWanted = [&](const char *mark) {
            const std::optional<SideName> side = sideNameOf(name, mark);
            return side && wanted(side->stem);
        };
        if (std::any_of(marks.begin(), marks.end(), isWanted))
            names.append(name.toByteArray());
    }
    closedir(listing);
    return names;
}

struct SideFileFound
{
    QByteArray name;
    struct stat status;
    Descriptor file;
};

// The side file of that name in the folder, opened while no save holds it.
std::optional<SideFileFound> openUnheld(int folder, const QByteArray &name)
{
    Descriptor file(openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened, named;
    if (!file.valid() || tryLock(file.get()) != LockResult::Taken || fstat(file.get(), &opened) != 0 ||
        !S_ISREG(opened.st_mode) || fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return std::nullopt;
    return SideFileFound{name, opened, std::move(file)};
}

// The regular files in the folder that are a stem `wanted` takes, one of the
// marks and a unique suffix, and that no save holds, each opened for `use`
// while it is still locked.
template <typename Wanted, typename Use>
void forEachUnheld(const QByteArray &folderPath, Marks marks, const Wanted &wanted, const Use &use)
{
    const Descriptor folder(open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return;
    for (const QByteArray &name : namesIn(folder.get(), marks, wanted))
        if (std::optional<SideFileFound> found = openUnheld(folder.get(), name))
            use(folder.get(), *found);
}

template <typename Use>
void forEachUnheld(const Place &place, Marks marks, const Use &use)
{
    forEachUnheld(place.folder, marks, [&](const QByteArray &stem) { return stem == place.stem; }, use);
}

// Only the saver's own side files are taken: another user who may write in
// a shared folder could plant one there. A save makes its copies and notes
// with mode 0600 and one name.
bool isOwn(const struct stat &status)
{
    return status.st_uid == geteuid() && (status.st_mode & 07777) == 0600 && status.st_nlink == 1;
}

// ---------------------------------------------------------------------------
// Notes

// Written as a new file that replaces the note of that name at once.
std::optional<TemporaryFile> writeNote(const QByteArray &folder, const QByteArray &stem, const QByteArray &name,
                                       const QByteArray &text)
{
    std::optional<TemporaryFile> note = TemporaryFile::create(folder, stem + newFileMark, 0600);
    if (note && fchmod(note->descriptor(), 0600) == 0 && writeAt(note->descriptor(), text, 0) && note->takeName(name))
        return note;
    return std::nullopt;
}

// The note beside a copy, if it is the saver's own and no save holds it.
std::optional<CrashNote> readNote(int folder, const QByteArray &copyName)
{
    std::optional<SideFileFound> found = openUnheld(folder, noteNameOf(copyName));
    if (!found || !isOwn(found->status))
        return std::nullopt;
    QByteArray text(4096, Qt::Uninitialized);
    const qsizetype count = readAt(found->file.get(), text.data(), text.size(), 0);
    if (count < 0 || count == text.size())
        return std::nullopt;
    text.truncate(count);
    return crashNoteFrom(text);
}

// ---------------------------------------------------------------------------
// Making a copy

std::optional<CrashCopyFiles> copyInto(const Place &place, int file, const struct stat &status, qint64 newSize,
                                       char *buffer, int &error)
{
    std::optional<TemporaryFile> copy = TemporaryFile::create(place.folder, place.stem + newFileMark, 0600);
    if (!copy || fchmod(copy->descriptor(), 0600) != 0 || !copyContent(file, copy->descriptor(), status.st_size, buffer) ||
        !copy->rename(place.stem + crashCopyMark)) {
        error = errno;
        return std::nullopt;
    }
    const CrashNote note{identityOf(status, file), newSize, std::nullopt};
    std::optional<TemporaryFile> noted = writeNote(place.folder, place.stem, noteNameOf(copy->name()), textOf(note));
    if (!noted) {
        error = errno;
        return std::nullopt;
    }
    return CrashCopyFiles(place.folder, place.stem, textOf(note), std::move(*noted), std::move(*copy));
}

} // namespace

// A save that is under way holds the lock from the moment the file is made;
// one that a cleaner locked for a stale file before that, or has removed, is
// left to it.
std::optional<TemporaryFile> TemporaryFile::create(const QByteArray &folderPath, const QByteArray &prefix, mode_t mode)
{
    Descriptor folder(open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return std::nullopt;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = prefix + uniqueSuffix();
        Descriptor file(openat(folder.get(), name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!file.valid()) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        struct stat status;
        if (tryLock(file.get()) == LockResult::Busy || fstat(file.get(), &status) != 0 || status.st_nlink == 0)
            continue;
        return TemporaryFile(std::move(folder), name, std::move(file));
    }
    return std::nullopt;
}

TemporaryFile::TemporaryFile(Descriptor folder, QByteArray name, Descriptor file)
    : folder(std::move(folder)), name_(std::move(name)), file(std::move(file))
{
}

TemporaryFile::TemporaryFile(TemporaryFile &&other) noexcept
    : folder(std::move(other.folder)), name_(std::move(other.name_)), file(std::move(other.file)),
      kept(std::exchange(other.kept, true))
{
}

TemporaryFile &TemporaryFile::operator=(TemporaryFile &&other) noexcept
{
    std::swap(folder, other.folder);
    std::swap(name_, other.name_);
    std::swap(file, other.file);
    std::swap(kept, other.kept);
    return *this;
}

TemporaryFile::~TemporaryFile()
{
    if (!kept)
        unlinkat(folder.get(), name_.constData(), 0);
}

// Once renamed, the file is the target for good, whether the folder could
// be synced or not.
bool TemporaryFile::replace(const QByteArray &target)
{
    const bool taken = takeName(target);
    if (name_ == target)
        kept = true;
    return taken;
}

bool TemporaryFile::takeName(const QByteArray &target)
{
    if (fsync(file.get()) != 0 || renameat(folder.get(), name_.constData(), folder.get(), target.constData()) != 0)
        return false;
    name_ = target;
    return fsync(folder.get()) == 0;
}

// Where the file system cannot rename without replacing, a name that no
// file had a moment ago is taken all the same: the suffixes make it unique.
bool TemporaryFile::rename(const QByteArray &prefix)
{
    if (fsync(file.get()) != 0)
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray newName = prefix + uniqueSuffix();
        int result = renameat2(folder.get(), name_.constData(), folder.get(), newName.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat status;
            if (fstatat(folder.get(), newName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            result = renameat(folder.get(), name_.constData(), folder.get(), newName.constData());
        }
        if (result == 0) {
            name_ = newName;
            return fsync(folder.get()) == 0;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::optional<TemporaryFile> newFileBeside(const QByteArray &target, mode_t mode)
{
    const Place place = besideFile(target);
    return TemporaryFile::create(place.folder, place.stem + newFileMark, mode);
}

void CrashCopyFiles::noteNewContent(quint64 checksum)
{
    const QByteArray text = noteText + "checksum " + QByteArray::number(checksum, 16) + '\n';
    std::optional<TemporaryFile> noted = writeNote(folder, stem, note.name(), text);
    if (!noted) {
        qCWarning(fileLog, "The note of crash copy %s could not be completed: %s", copy.name().constData(),
                  std::strerror(errno));
        return;
    }
    // The old note's name is the new one's now.
    note.keep();
    note = std::move(*noted);
}

// The file size limit (ulimit -f) counts as a disk that is full for this
// process.
bool NoCrashCopy::noRoom() const
{
    for (const int error : {besideError, cacheError})
        if (error == ENOSPC || error == EDQUOT || error == EFBIG)
            return true;
    return false;
}

std::optional<CrashCopyFiles> makeCrashCopy(int file, const struct stat &status, qint64 newSize,
                                            const QByteArray &target, char *buffer, NoCrashCopy &failure)
{
    if (std::optional<CrashCopyFiles> copy =
            copyInto(besideFile(target), file, status, newSize, buffer, failure.besideError)) {
        qCInfo(fileLog) << "crash copy beside" << target;
        return copy;
    }
    int makeError = 0;
    const Place cache = inCacheFolder(target, true, &makeError);
    failure.cacheFolder = cache.folder;
    std::optional<CrashCopyFiles> copy = copyInto(cache, file, status, newSize, buffer, failure.cacheError);
    // A folder that could not be made is missing, which says less than why.
    if (!copy && failure.cacheError == ENOENT && makeError != 0)
        failure.cacheError = makeError;
    qCInfo(fileLog) << (copy ? "crash copy in the cache folder for" : "no crash copy could be made for") << target;
    return copy;
}

// A note whose copy is gone is left by a save that ended after removing the
// copy, or by a user who removed the copy.
void removeStaleFiles(const QByteArray &target)
{
    for (const Place &place : {besideFile(target), inCacheFolder(target, false)}) {
        forEachUnheld(place, {newFileMark, noteMark}, [&](int folder, const SideFileFound &found) {
            const std::optional<SideName> note = sideNameOf(found.name, noteMark);
            struct stat copy;
            const bool stale = !note || (isOwn(found.status) &&
                                         fstatat(folder, (note->stem + crashCopyMark + note->suffix).constData(), &copy,
                                                 AT_SYMLINK_NOFOLLOW) != 0 &&
                                         errno == ENOENT);
            // One left behind is tried again at the next load or save.
            if (stale && unlinkat(folder, found.name.constData(), 0) != 0)
                qCInfo(fileLog) << "cannot remove the stale file" << found.name << std::strerror(errno);
        });
    }
}

// A copy is the file's when its note names the file, whichever of the
// file's names the save was given. A copy without a note (made before
// copies had notes, or by a save cut short before it wrote its note) is the
// file's when its name is: beside the file, or in the cache folder under
// the name of now or under the name of before, while no other file shares
// that one.
std::optional<CrashCopy> findCrashCopy(const QString &path)
{
    const std::optional<QByteArray> bytes = bytesOfPath(path);
    const std::optional<Target> target = bytes ? followLinks(*bytes) : std::nullopt;
    if (!target || !target->status)
        return std::nullopt;
    const FileIdentity identity = identityOf(*target->status, AT_FDCWD, target->path.constData(), AT_SYMLINK_NOFOLLOW);
    const Place beside = besideFile(target->path);
    const Place cache = inCacheFolder(target->path, false);
    const Place before = inCacheFolderAsBefore(target->path);
    std::optional<bool> alone;
    const auto namedAsBefore = [&](const QByteArray &stem) {
        if (stem != before.stem)
            return false;
        if (!alone)
            alone = aloneInNameAsBefore(target->path);
        return *alone;
    };
    std::optional<CrashCopy> newest;
    const auto lookIn = [&](const QByteArray &folderPath, bool inCache) {
        const auto hidden = [inCache](const QByteArray &stem) { return inCache || stem.startsWith('.'); };
        forEachUnheld(folderPath, {crashCopyMark}, hidden, [&](int folder, const SideFileFound &found) {
            const QByteArray stem = sideNameOf(found.name, crashCopyMark)->stem;
            const std::optional<CrashNote> note = readNote(folder, found.name);
            const bool belongs = note ? note->file.isOf(identity)
                                      : inCache ? stem == cache.stem || namedAsBefore(stem) : stem == beside.stem;
            const QByteArray copyPath = folderPath + '/' + found.name;
            if (!belongs)
                return;
            if (!isOwn(found.status)) {
                qCInfo(fileLog, "Ignored %s as a crash copy of %s: it is not the user's own with mode 0600 and one name",
                          copyPath.constData(), target->path.constData());
                return;
            }
            if (note && holdsNewContent(target->path, identity, *note)) {
                unlinkat(folder, found.name.constData(), 0);
                unlinkat(folder, noteNameOf(found.name).constData(), 0);
                qCInfo(fileLog, "Removed crash copy %s: the save of %s that made it completed", copyPath.constData(),
                       target->path.constData());
                return;
            }
            const qint64 modified = qint64(found.status.st_mtim.tv_sec) * 1000000000 + found.status.st_mtim.tv_nsec;
            if (!newest || modified > newest->modifiedNs)
                newest = CrashCopy{pathFromBytes(copyPath), modified};
        });
    };
    lookIn(beside.folder, false);
    lookIn(cache.folder, true);
    return newest;
}

bool removeCrashCopy(const CrashCopy &copy)
{
    const std::optional<QByteArray> bytes = bytesOfPath(copy.path);
    if (!bytes || unlink(bytes->constData()) != 0)
        return false;
    if (const QByteArray note = noteNameOf(nameOf(*bytes)); !note.isEmpty())
        unlink((folderOf(*bytes) + '/' + note).constData());
    return true;
}
