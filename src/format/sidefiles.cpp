#include "sidefiles.h"

#include "contentchecksum.h"
#include "fileaccess.h"
#include "filelock.h"
#include "filelog.h"
#include "pathbytes.h"
#include "pathresolve.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

const char NewFileMark[] = ".new-";
const char CrashCopyMark[] = ".crash-copy-";
// As long as CrashCopyMark, so that a copy's note fits wherever it does.
const char NoteMark[] = ".crash-note-";
static_assert(sizeof NoteMark == sizeof CrashCopyMark);
constexpr qsizetype UniqueSuffixLength = 6;
constexpr qsizetype HashLength = 16;
const char SuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// What follows a stem in any side file's name, at its longest.
constexpr qsizetype LongestEnding = qsizetype(sizeof CrashCopyMark - 1) + UniqueSuffixLength;

QByteArray uniqueSuffix()
{
    QByteArray suffix(UniqueSuffixLength, Qt::Uninitialized);
    for (char &letter : suffix)
        letter = SuffixLetters[QRandomGenerator::global()->bounded(int(sizeof SuffixLetters) - 1)];
    return suffix;
}

bool isUniqueSuffix(QByteArrayView text)
{
    if (text.size() != UniqueSuffixLength)
        return false;
    for (char letter : text)
        if (!QByteArrayView(SuffixLetters).contains(letter))
            return false;
    return true;
}

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

QByteArray hashOf(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(HashLength);
}

// At most `room` bytes: the text, or its start, cut between characters, and
// a hash of the whole.
QByteArray keepingStart(const QByteArray &text, qsizetype room)
{
    if (text.size() <= room)
        return text;
    qsizetype kept = room - HashLength - 1;
    while (kept > 0 && isContinuation(text[kept]))
        --kept;
    return text.left(kept) + '~' + hashOf(text);
}

// The same, keeping the end of the text.
QByteArray keepingEnd(const QByteArray &text, qsizetype room)
{
    if (text.size() <= room)
        return text;
    qsizetype start = text.size() - (room - HashLength - 1);
    while (start < text.size() && isContinuation(text[start]))
        ++start;
    return hashOf(text) + '~' + text.mid(start);
}

// The longest name that the folder's file system takes, in bytes.
qsizetype nameLimitOf(const QByteArray &folder)
{
    const long limit = pathconf(folder.constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX);
}

// Where the side files of a file go, and what their names start with.
struct Place
{
    QByteArray folder;
    QByteArray stem;
};

Place besideFile(const QByteArray &target)
{
    const QByteArray folder = FolderOf(target);
    return {folder, '.' + keepingStart(NameOf(target), nameLimitOf(folder) - 1 - LongestEnding)};
}

QByteArray homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return home;
    const passwd *user = getpwuid(getuid());
    return user ? QByteArray(user->pw_dir) : QByteArray("/");
}

// The program's folder in the user's cache folder, made if missing and
// asked for.
QByteArray cacheFolder(bool make)
{
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // The XDG base directories are absolute; any other value is ignored.
    if (!cache.startsWith('/'))
        cache = homeFolder() + "/.cache";
    const QByteArray folder = cache + "/bioedit";
    if (make) {
        // A folder that cannot be made leaves the copy nowhere to go, which
        // the save that wants it tells.
        for (const QByteArray &made : {cache, folder})
            if (mkdir(made.constData(), 0700) != 0 && errno != EEXIST)
                qCInfo(fileLog) << "cannot make the cache folder" << made << std::strerror(errno);
    }
    return folder;
}

// The text of a path in the cache folder's names: each "/" made "%".
QByteArray spelledWithPercents(const QByteArray &canonical)
{
    QByteArray spelled = canonical;
    return spelled.replace('/', '%');
}

// Named after the file's full path, each "/" made "%", after a hash of the
// path's own bytes: "%" in a name and "/" read the same, the hash tells them
// apart. The start of the path gives way where the name would be too long.
Place inCacheFolder(const QByteArray &target, bool make)
{
    const QByteArray folder = cacheFolder(make);
    const QByteArray canonical = CanonicalFolderPath(target);
    const qsizetype room = nameLimitOf(folder) - LongestEnding - HashLength - 1;
    QByteArray spelled = spelledWithPercents(canonical);
    qsizetype start = std::max<qsizetype>(0, spelled.size() - room);
    while (start < spelled.size() && isContinuation(spelled[start]))
        ++start;
    return {folder, hashOf(canonical) + '~' + spelled.mid(start)};
}

// The name that copies in the cache folder had before: the path with each
// "/" made "%" alone, which a path that has "%" where another has "/" shares.
Place inCacheFolderAsBefore(const QByteArray &target)
{
    const QByteArray folder = cacheFolder(false);
    return {folder, keepingEnd(spelledWithPercents(CanonicalFolderPath(target)), nameLimitOf(folder) - LongestEnding)};
}

bool isFolder(const QByteArray &path)
{
    struct stat status;
    return lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// How many files there are, up to two, whose path reads as `folder`, "/",
// `name` and `rest` once each "%" in rest is taken as "%" or as "/".
int filesSpelled(const QByteArray &folder, QByteArray name, QByteArrayView rest)
{
    const qsizetype percent = rest.indexOf('%');
    if (percent < 0) {
        struct stat status;
        return lstat((folder + '/' + name + rest.toByteArray()).constData(), &status) == 0 ? 1 : 0;
    }
    name += rest.first(percent).toByteArray();
    rest = rest.sliced(percent + 1);
    int found = 0;
    if (!name.isEmpty() && isFolder(folder + '/' + name))
        found = filesSpelled(folder + '/' + name, {}, rest);
    if (found < 2)
        found += filesSpelled(folder, name + '%', rest);
    return std::min(found, 2);
}

// Whether no other file than `target` has its name of before: a copy under
// that name is then its own.
bool aloneInNameAsBefore(const QByteArray &target)
{
    const QByteArray canonical = CanonicalFolderPath(target);
    return canonical.startsWith('/') && filesSpelled({}, {}, spelledWithPercents(canonical).sliced(1)) == 1;
}

// A side file's name: its stem, its mark and its unique suffix.
struct SideName
{
    QByteArray stem;
    QByteArray suffix;
};

std::optional<SideName> sideNameOf(QByteArrayView name, QByteArrayView mark)
{
    const qsizetype stemSize = name.size() - mark.size() - UniqueSuffixLength;
    if (stemSize <= 0 || name.sliced(stemSize, mark.size()) != mark || !isUniqueSuffix(name.sliced(stemSize + mark.size())))
        return std::nullopt;
    return SideName{name.first(stemSize).toByteArray(), name.last(UniqueSuffixLength).toByteArray()};
}

// The names in the folder that are a stem that `wanted` takes, `mark` and
// a unique suffix.
template <typename Wanted>
QByteArrayList namesIn(int folder, QByteArrayView mark, const Wanted &wanted)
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
        if (const std::optional<SideName> side = sideNameOf(name, mark); side && wanted(side->stem))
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
    if (!file.valid() || TryLock(file.get()) != LockResult::Taken || fstat(file.get(), &opened) != 0 ||
        !S_ISREG(opened.st_mode) || fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return std::nullopt;
    return SideFileFound{name, opened, std::move(file)};
}

// The regular files in the folder that are a stem `wanted` takes, `mark`
// and a unique suffix, and that no save holds, each opened for `use` while
// it is still locked.
template <typename Wanted, typename Use>
void forEachUnheld(const QByteArray &folderPath, const char *mark, const Wanted &wanted, const Use &use)
{
    const Descriptor folder(open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return;
    for (const QByteArray &name : namesIn(folder.get(), mark, wanted))
        if (std::optional<SideFileFound> found = openUnheld(folder.get(), name))
            use(folder.get(), *found);
}

template <typename Use>
void forEachUnheld(const Place &place, const char *mark, const Use &use)
{
    forEachUnheld(place.folder, mark, [&](const QByteArray &stem) { return stem == place.stem; }, use);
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

// Which file a copy is of: its device and inode and, where the file system
// tells it, when the file was made, since a removed file's inode is given
// to the next new one.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray born;

    bool isOf(const FileIdentity &file) const
    {
        return device == file.device && inode == file.inode && (born.isEmpty() || file.born.isEmpty() || born == file.born);
    }
};

// The identity of the file with this status that statx finds as `at`,
// `path` and `flags` say.
FileIdentity identityOf(const struct stat &status, int at, const char *path = "", int flags = AT_EMPTY_PATH)
{
    FileIdentity identity{quint64(status.st_dev), quint64(status.st_ino), {}};
    struct statx made;
    if (statx(at, path, flags, STATX_BTIME, &made) == 0 && (made.stx_mask & STATX_BTIME))
        identity.born = QByteArray::number(qint64(made.stx_btime.tv_sec)) + '.' + QByteArray::number(made.stx_btime.tv_nsec);
    return identity;
}

// A note holds lines of a word and its value:
//   file DEVICE INODE BORN   (BORN "-" where it is not known)
//   size SIZE                (of the new content)
//   checksum HEX             (of the new content, once it is written)
struct Note
{
    FileIdentity file;
    qint64 newSize = -1;
    std::optional<quint64> checksum;
};

QByteArray textOf(const Note &note)
{
    QByteArray text = "file " + QByteArray::number(note.file.device) + ' ' + QByteArray::number(note.file.inode) + ' ' +
                      (note.file.born.isEmpty() ? QByteArray("-") : note.file.born) + "\nsize " +
                      QByteArray::number(note.newSize) + '\n';
    if (note.checksum)
        text += "checksum " + QByteArray::number(*note.checksum, 16) + '\n';
    return text;
}

std::optional<Note> noteFrom(const QByteArray &text)
{
    Note note;
    bool named = false;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArrayList words = line.split(' ');
        bool valid = true;
        if (words.size() == 4 && words[0] == "file") {
            bool inode = false;
            note.file = {words[1].toULongLong(&valid), words[2].toULongLong(&inode), words[3] == "-" ? QByteArray() : words[3]};
            named = valid && inode;
        } else if (words.size() == 2 && words[0] == "size") {
            note.newSize = words[1].toLongLong(&valid);
        } else if (words.size() == 2 && words[0] == "checksum") {
            note.checksum = words[1].toULongLong(&valid, 16);
        }
        if (!valid)
            return std::nullopt;
    }
    return named ? std::optional<Note>(note) : std::nullopt;
}

QByteArray noteNameOf(const QByteArray &copyName)
{
    const std::optional<SideName> side = sideNameOf(copyName, CrashCopyMark);
    return side ? side->stem + NoteMark + side->suffix : QByteArray();
}

// Written as a new file that replaces the note of that name at once.
std::optional<TemporaryFile> writeNote(const QByteArray &folder, const QByteArray &stem, const QByteArray &name,
                                       const QByteArray &text)
{
    std::optional<TemporaryFile> note = TemporaryFile::create(folder, stem + NewFileMark, 0600);
    if (note && fchmod(note->descriptor(), 0600) == 0 && writeAt(note->descriptor(), text, 0) && note->takeName(name))
        return note;
    return std::nullopt;
}

// The note beside a copy, if it is the saver's own and no save holds it.
std::optional<Note> readNote(int folder, const QByteArray &copyName)
{
    std::optional<SideFileFound> found = openUnheld(folder, noteNameOf(copyName));
    if (!found || !isOwn(found->status))
        return std::nullopt;
    QByteArray text(4096, Qt::Uninitialized);
    const qsizetype count = readAt(found->file.get(), text.data(), text.size(), 0);
    if (count < 0 || count == text.size())
        return std::nullopt;
    text.truncate(count);
    return noteFrom(text);
}

// Whether the file holds the new content that the note tells of.
bool holdsNewContent(const QByteArray &target, const FileIdentity &identity, const Note &note)
{
    if (!note.checksum)
        return false;
    const Descriptor file(open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (!file.valid() || fstat(file.get(), &status) != 0 || !identityOf(status, file.get()).isOf(identity) ||
        status.st_size != note.newSize)
        return false;
    std::vector<char> buffer(CopyPieceSize);
    ContentChecksum checksum;
    for (qint64 at = 0; at < note.newSize;) {
        const qsizetype count = readAt(file.get(), buffer.data(), qsizetype(std::min<qint64>(CopyPieceSize, note.newSize - at)), at);
        if (count <= 0)
            return false;
        checksum.add(QByteArrayView(buffer.data(), count));
        at += count;
    }
    return checksum.value() == *note.checksum;
}

// ---------------------------------------------------------------------------
// Making a copy

std::optional<CrashCopyFiles> copyInto(const Place &place, int file, const struct stat &status, qint64 newSize,
                                       char *buffer, int &error)
{
    std::optional<TemporaryFile> copy = TemporaryFile::create(place.folder, place.stem + NewFileMark, 0600);
    if (!copy || fchmod(copy->descriptor(), 0600) != 0 || !copyContent(file, copy->descriptor(), status.st_size, buffer) ||
        !copy->rename(place.stem + CrashCopyMark)) {
        error = errno;
        return std::nullopt;
    }
    const Note note{identityOf(status, file), newSize, std::nullopt};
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
        if (TryLock(file.get()) == LockResult::Busy || fstat(file.get(), &status) != 0 || status.st_nlink == 0)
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

bool TemporaryFile::replace(const QByteArray &target)
{
    if (!takeName(target))
        return false;
    kept = true;
    return true;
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

std::optional<TemporaryFile> NewFileBeside(const QByteArray &target, mode_t mode)
{
    const Place place = besideFile(target);
    return TemporaryFile::create(place.folder, place.stem + NewFileMark, mode);
}

void CrashCopyFiles::noteNewContent(quint64 checksum)
{
    const QByteArray text = noteText + "checksum " + QByteArray::number(checksum, 16) + '\n';
    std::optional<TemporaryFile> noted = writeNote(folder, stem, note.name(), text);
    if (!noted) {
        qCInfo(fileLog, "The note of crash copy %s could not be completed: %s", copy.name().constData(),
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

std::optional<CrashCopyFiles> MakeCrashCopy(int file, const struct stat &status, qint64 newSize,
                                            const QByteArray &target, char *buffer, NoCrashCopy &failure)
{
    if (std::optional<CrashCopyFiles> copy =
            copyInto(besideFile(target), file, status, newSize, buffer, failure.besideError)) {
        qCInfo(fileLog) << "crash copy beside" << target;
        return copy;
    }
    const Place cache = inCacheFolder(target, true);
    failure.cacheFolder = cache.folder;
    std::optional<CrashCopyFiles> copy = copyInto(cache, file, status, newSize, buffer, failure.cacheError);
    qCInfo(fileLog) << (copy ? "crash copy in the cache folder for" : "no crash copy could be made for") << target;
    return copy;
}

// A note whose copy is gone is left by a save that ended after removing the
// copy, or by a user who removed the copy.
void RemoveStaleFiles(const QByteArray &target)
{
    for (const Place &place : {besideFile(target), inCacheFolder(target, false)}) {
        forEachUnheld(place, NewFileMark,
                      [](int folder, const SideFileFound &found) {
                          // One left behind is tried again at the next load or save.
                          if (unlinkat(folder, found.name.constData(), 0) != 0)
                              qCInfo(fileLog) << "cannot remove the stale file" << found.name << std::strerror(errno);
                      });
        forEachUnheld(place, NoteMark, [&](int folder, const SideFileFound &found) {
            const std::optional<SideName> side = sideNameOf(found.name, NoteMark);
            struct stat copy;
            if (side && isOwn(found.status) &&
                fstatat(folder, (side->stem + CrashCopyMark + side->suffix).constData(), &copy, AT_SYMLINK_NOFOLLOW) != 0 &&
                errno == ENOENT)
                unlinkat(folder, found.name.constData(), 0);
        });
    }
}

// A copy is the file's when its note names the file, whichever of the
// file's names the save was given. A copy without a note (made before
// copies had notes, or by a save cut short before it wrote its note) is the
// file's when its name is: beside the file, or in the cache folder under
// the name of now or under the name of before, while no other file shares
// that one.
std::optional<CrashCopy> FindCrashCopy(const QString &path)
{
    const std::optional<QByteArray> bytes = BytesOfPath(path);
    const std::optional<Target> target = bytes ? FollowLinks(*bytes) : std::nullopt;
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
        forEachUnheld(folderPath, CrashCopyMark, hidden, [&](int folder, const SideFileFound &found) {
            const QByteArray stem = sideNameOf(found.name, CrashCopyMark)->stem;
            const std::optional<Note> note = readNote(folder, found.name);
            const bool files = note ? note->file.isOf(identity)
                                    : inCache ? stem == cache.stem || namedAsBefore(stem) : stem == beside.stem;
            const QByteArray copyPath = folderPath + '/' + found.name;
            if (!files)
                return;
            if (!isOwn(found.status)) {
                qCInfo(fileLog, "Ignored %s as a crash copy of %s: it is not the user's own with mode 0600",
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
                newest = CrashCopy{PathFromBytes(copyPath), modified};
        });
    };
    lookIn(beside.folder, false);
    lookIn(cache.folder, true);
    return newest;
}

bool RemoveCrashCopy(const CrashCopy &copy)
{
    const std::optional<QByteArray> bytes = BytesOfPath(copy.path);
    if (!bytes || unlink(bytes->constData()) != 0)
        return false;
    if (const QByteArray note = noteNameOf(NameOf(*bytes)); !note.isEmpty())
        unlink((FolderOf(*bytes) + '/' + note).constData());
    return true;
}
