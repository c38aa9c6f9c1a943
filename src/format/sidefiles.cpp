#include "sidefiles.h"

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
#include <utility>

namespace {

const char NewFileMark[] = ".new-";
const char CrashCopyMark[] = ".crash-copy-";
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

// Named after the file's full path with each "/" made "%".
Place inCacheFolder(const QByteArray &target, bool make)
{
    const QByteArray folder = cacheFolder(make);
    QByteArray named = CanonicalFolderPath(target);
    return {folder, keepingEnd(named.replace('/', '%'), nameLimitOf(folder) - LongestEnding)};
}

// The names in the folder that are `prefix` and a unique suffix.
QByteArrayList namesIn(int folder, const QByteArray &prefix)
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
        if (name.startsWith(prefix) && isUniqueSuffix(name.sliced(prefix.size())))
            names.append(name.toByteArray());
    }
    closedir(listing);
    return names;
}

struct SideFileFound
{
    QByteArray name;
    struct stat status;
};

// The regular files in the folder that are `prefix` and a unique suffix and
// that no save holds, each opened for `use` while it is still locked.
template <typename Use>
void forEachUnheld(const Place &place, const char *mark, const Use &use)
{
    const Descriptor folder(open(place.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return;
    for (const QByteArray &name : namesIn(folder.get(), place.stem + mark)) {
        const Descriptor file(openat(folder.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened, named;
        if (!file.valid() || TryLock(file.get()) != LockResult::Taken || fstat(file.get(), &opened) != 0 ||
            !S_ISREG(opened.st_mode) || fstatat(folder.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
            continue;
        use(folder.get(), SideFileFound{name, opened});
    }
}

std::optional<TemporaryFile> copyInto(const Place &place, int file, qint64 size, char *buffer)
{
    std::optional<TemporaryFile> copy = TemporaryFile::create(place.folder, place.stem + NewFileMark, 0600);
    if (copy && copyContent(file, copy->descriptor(), size, buffer) && copy->rename(place.stem + CrashCopyMark))
        return copy;
    return std::nullopt;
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
    : folder(std::move(folder)), name(std::move(name)), file(std::move(file))
{
}

TemporaryFile::TemporaryFile(TemporaryFile &&other) noexcept
    : folder(std::move(other.folder)), name(std::move(other.name)), file(std::move(other.file)),
      kept(std::exchange(other.kept, true))
{
}

TemporaryFile &TemporaryFile::operator=(TemporaryFile &&other) noexcept
{
    std::swap(folder, other.folder);
    std::swap(name, other.name);
    std::swap(file, other.file);
    std::swap(kept, other.kept);
    return *this;
}

TemporaryFile::~TemporaryFile()
{
    if (!kept)
        unlinkat(folder.get(), name.constData(), 0);
}

bool TemporaryFile::replace(const QByteArray &target)
{
    if (fsync(file.get()) != 0 || renameat(folder.get(), name.constData(), folder.get(), target.constData()) != 0)
        return false;
    kept = true;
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
        int result = renameat2(folder.get(), name.constData(), folder.get(), newName.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat status;
            if (fstatat(folder.get(), newName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            result = renameat(folder.get(), name.constData(), folder.get(), newName.constData());
        }
        if (result == 0) {
            name = newName;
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

std::optional<TemporaryFile> MakeCrashCopy(int file, qint64 size, const QByteArray &target, char *buffer)
{
    if (std::optional<TemporaryFile> copy = copyInto(besideFile(target), file, size, buffer)) {
        qCInfo(fileLog) << "crash copy beside" << target;
        return copy;
    }
    std::optional<TemporaryFile> copy = copyInto(inCacheFolder(target, true), file, size, buffer);
    qCInfo(fileLog) << (copy ? "crash copy in the cache folder for" : "no crash copy could be made for") << target;
    return copy;
}

void RemoveStaleFiles(const QByteArray &target)
{
    for (const Place &place : {besideFile(target), inCacheFolder(target, false)})
        forEachUnheld(place, NewFileMark,
                      [](int folder, const SideFileFound &found) {
                          // One left behind is tried again at the next load or save.
                          if (unlinkat(folder, found.name.constData(), 0) != 0)
                              qCInfo(fileLog) << "cannot remove the stale file" << found.name << std::strerror(errno);
                      });
}

std::optional<CrashCopy> FindCrashCopy(const QString &path)
{
    const std::optional<QByteArray> bytes = BytesOfPath(path);
    const std::optional<Target> target = bytes ? FollowLinks(*bytes) : std::nullopt;
    if (!target || !target->status)
        return std::nullopt;
    std::optional<CrashCopy> newest;
    for (const Place &place : {besideFile(target->path), inCacheFolder(target->path, false)}) {
        forEachUnheld(place, CrashCopyMark, [&](int, const SideFileFound &found) {
            const qint64 modified = qint64(found.status.st_mtim.tv_sec) * 1000000000 + found.status.st_mtim.tv_nsec;
            if (!newest || modified > newest->modifiedNs)
                newest = CrashCopy{PathFromBytes(place.folder + '/' + found.name), modified};
        });
    }
    return newest;
}

bool RemoveCrashCopy(const CrashCopy &copy)
{
    const std::optional<QByteArray> bytes = BytesOfPath(copy.path);
    return bytes && unlink(bytes->constData()) == 0;
}
