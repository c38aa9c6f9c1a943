#include "fileaccess.h"
#include "fileattributes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void cannotCreate(const QString &path)
{
    throw FileError(QStringLiteral("Cannot create file %1").arg(path).toStdString());
}

[[noreturn]] void writeError()
{
    throw FileError("Stream write error");
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// A name beside the file that says whose it is and stays out of a plain
// listing of the folder.
QByteArray hiddenNameBeside(const QByteArray &path, const char *mark)
{
    return '.' + nameOf(path) + mark;
}

const char NewFileMark[] = ".new-";
const char CrashCopyMark[] = ".crash-copy-";
const int UniqueSuffixLength = 6;

// A file made under a name of its own in a folder: the new content that is to
// take another file's place, or a crash copy. It is removed when it goes out
// of scope, unless it took that place or is kept.
class TemporaryFile
{
public:
    // Made with `mode` as any new file is (less the umask, or as the folder's
    // default ACL says), or none when the folder takes no new file.
    static std::optional<TemporaryFile> create(const QByteArray &folderPath, const QByteArray &prefix, mode_t mode)
    {
        Descriptor folder(open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.valid())
            return std::nullopt;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = prefix + uniqueSuffix();
            Descriptor file(openat(folder.get(), name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (file.valid())
                return TemporaryFile(std::move(folder), name, std::move(file));
            if (errno != EEXIST)
                return std::nullopt;
        }
        return std::nullopt;
    }

    TemporaryFile(TemporaryFile &&other) noexcept
        : folder(std::move(other.folder)), name(std::move(other.name)), file(std::move(other.file)),
          kept(std::exchange(other.kept, true))
    {
    }
    TemporaryFile &operator=(TemporaryFile &&other) noexcept
    {
        std::swap(folder, other.folder);
        std::swap(name, other.name);
        std::swap(file, other.file);
        std::swap(kept, other.kept);
        return *this;
    }
    ~TemporaryFile()
    {
        if (!kept)
            unlinkat(folder.get(), name.constData(), 0);
    }

    int descriptor() const { return file.get(); }
    void keep() { kept = true; }

    // Both the content and the name survive a crash.
    bool sync() const { return fsync(file.get()) == 0 && fsync(folder.get()) == 0; }

    // Takes the place of `target` in the same folder, for good.
    bool replace(const QByteArray &target)
    {
        if (fsync(file.get()) != 0 || renameat(folder.get(), name.constData(), folder.get(), target.constData()) != 0)
            return false;
        kept = true;
        return fsync(folder.get()) == 0;
    }

private:
    TemporaryFile(Descriptor folder, QByteArray name, Descriptor file)
        : folder(std::move(folder)), name(std::move(name)), file(std::move(file))
    {
    }

    static QByteArray uniqueSuffix()
    {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        QByteArray suffix(UniqueSuffixLength, Qt::Uninitialized);
        for (char &letter : suffix)
            letter = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        return suffix;
    }

    Descriptor folder;
    QByteArray name;
    Descriptor file;
    bool kept = false;
};

// ---------------------------------------------------------------------------
// Content

const qsizetype CopyPieceSize = 1 << 20;

// Copies the first `size` bytes of one file over those of another, through
// a buffer of CopyPieceSize bytes.
bool copyContent(int from, int to, qint64 size, char *buffer)
{
    for (qint64 offset = 0; offset < size;) {
        const qsizetype count = readAt(from, buffer, std::min<qint64>(CopyPieceSize, size - offset), offset);
        if (count <= 0 || !writeAt(to, QByteArrayView(buffer, count), offset))
            return false;
        offset += count;
    }
    return true;
}

// Room for the bytes from `from` to `to`, so that a full disk fails before
// one byte is written. It is reserved past the end without growing the file,
// which a crash then leaves as it was. Where the file system cannot reserve,
// a full disk shows while writing instead.
bool reserve(int file, qint64 from, qint64 to)
{
    if (to <= from)
        return true;
    const int result = retryOnInterrupt([&] { return fallocate(file, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(to - from)); });
    return result == 0 || errno == EOPNOTSUPP;
}

// Writes what produce hands over from the start of the file. Fails with
// "Stream write error" when that is not `size` bytes, before writing any
// byte past them.
void writeContent(int file, qint64 size, const std::function<void(const ByteSink &)> &produce)
{
    qint64 written = 0;
    produce([&](QByteArrayView piece) {
        if (piece.size() > size - written || !writeAt(file, piece, written))
            writeError();
        written += piece.size();
    });
    if (written != size)
        writeError();
}

// ---------------------------------------------------------------------------
// Crash copies

QByteArray absolutePath(const QByteArray &path)
{
    return path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
}

// The program's folder in the user's cache folder, made if missing (when
// that fails, so does making a copy in it).
QByteArray cacheFolder()
{
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // The XDG base directories are absolute; any other value is ignored.
    if (!cache.startsWith('/'))
        cache = QFile::encodeName(QDir::homePath()) + "/.cache";
    const QByteArray folder = cache + "/bioedit";
    mkdir(cache.constData(), 0700);
    mkdir(folder.constData(), 0700);
    return folder;
}

// The file's full path with each "/" made "%", its end kept when that is too
// long for a name.
QByteArray cacheNameOf(const QByteArray &path)
{
    const qsizetype room = NAME_MAX - qsizetype(sizeof CrashCopyMark - 1) - UniqueSuffixLength;
    return absolutePath(path).replace('/', '%').right(room) + CrashCopyMark;
}

std::optional<TemporaryFile> copyInto(const QByteArray &folder, const QByteArray &prefix, int file, qint64 size, char *buffer)
{
    std::optional<TemporaryFile> copy = TemporaryFile::create(folder, prefix, 0600);
    if (copy && copyContent(file, copy->descriptor(), size, buffer) && copy->sync())
        return copy;
    return std::nullopt;
}

// A complete copy of the old content where it survives a crash: beside the
// file, or else (a read-only folder, a full disk) in the user's cache folder.
std::optional<TemporaryFile> crashCopyOf(int file, qint64 size, const QByteArray &target, char *buffer)
{
    if (std::optional<TemporaryFile> copy = copyInto(folderOf(target), hiddenNameBeside(target, CrashCopyMark), file, size, buffer))
        return copy;
    return copyInto(cacheFolder(), cacheNameOf(target), file, size, buffer);
}

// ---------------------------------------------------------------------------
// The two ways of replacing the content

// Writes the content into a new file, gives it what it keeps of the original
// (after writing, which clears the setuid and setgid bits and file
// capabilities) and renames it over the target.
void writeAndRename(TemporaryFile &file, const QByteArray &target, const OriginalFile *original, qint64 size,
                    const std::function<void(const ByteSink &)> &produce)
{
    if (!reserve(file.descriptor(), 0, size))
        writeError();
    writeContent(file.descriptor(), size, produce);
    if ((original && !CarryOver(*original, file.descriptor())) || !file.replace(nameOf(target)))
        writeError();
}

// After a failed save in place: puts back the old content from the crash
// copy, if writing began, and the old size, which also frees room reserved
// past the old end. Reserving and writing also cleared the setuid and setgid
// bits and file capabilities and set the times, which go back too. Tells
// whether the old content is on disk again.
bool putBackOldFile(int file, const OriginalFile &original, const TemporaryFile *copy, char *buffer)
{
    const struct stat &old = original.status;
    const bool copiedBack = (!copy || copyContent(copy->descriptor(), file, old.st_size, buffer)) &&
                            ftruncate(file, old.st_size) == 0;
    PutBackWhatWritingCleared(file, original);
    const struct timespec times[] = {old.st_atim, old.st_mtim};
    if (copiedBack)
        futimens(file, times);
    return copiedBack && fsync(file) == 0;
}

// Writes over the file itself, which keeps its inode and with it its other
// names, owner, mode and attributes. Room for a longer content is reserved
// and a crash copy of the old content made before the first byte changes; a
// failure puts the old file back, and the copy is kept only if that fails.
void writeInPlace(int file, const QByteArray &target, const OriginalFile &original, qint64 size,
                  const std::function<void(const ByteSink &)> &produce)
{
    const qint64 oldSize = original.status.st_size;
    // Allocated before the first byte changes, so that putting the old
    // content back cannot run out of memory.
    std::vector<char> buffer(CopyPieceSize);
    std::optional<TemporaryFile> copy;
    if (reserve(file, oldSize, size))
        copy = crashCopyOf(file, oldSize, target, buffer.data());
    if (!copy) {
        putBackOldFile(file, original, nullptr, buffer.data());
        writeError();
    }
    try {
        writeContent(file, size, produce);
        if (ftruncate(file, off_t(size)) != 0)
            writeError();
        PutBackWhatWritingCleared(file, original);
        if (fsync(file) != 0)
            writeError();
    } catch (...) {
        if (!putBackOldFile(file, original, &*copy, buffer.data()))
            copy->keep();
        throw;
    }
}

// A new file beside the original that can take its place with everything but
// the content kept, or none when the content must be written in place: the
// file has other names, which a rename would leave with the old content, the
// folder takes no new file, or the new file cannot be given the original's
// owner, group, mode or an extended attribute.
std::optional<TemporaryFile> replacementFor(const QByteArray &target, const OriginalFile &original)
{
    if (original.status.st_nlink != 1)
        return std::nullopt;
    std::optional<TemporaryFile> file = TemporaryFile::create(folderOf(target), hiddenNameBeside(target, NewFileMark), 0600);
    if (file && !CarryOver(original, file->descriptor()))
        return std::nullopt;
    return file;
}

// ---------------------------------------------------------------------------
// Which file is written

// The file that a path names once every link is followed: its path, which
// ends in no link, and its status, none when there is no such file yet.
struct Target
{
    QByteArray path;
    std::optional<struct stat> status;
};

std::optional<QByteArray> linkText(const QByteArray &path)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = readlink(path.constData(), text.data(), size_t(text.size()));
        if (length < 0)
            return std::nullopt;
        if (length < text.size()) {
            text.truncate(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// None when the path cannot be followed to its end: a link loop, a folder
// that cannot be searched.
std::optional<Target> followLinks(QByteArray path)
{
    // As many links as the kernel follows in one path before it gives ELOOP.
    const int mostLinks = 40;
    for (int links = 0; links <= mostLinks; ++links) {
        struct stat status;
        if (lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? std::optional(Target{path, std::nullopt}) : std::nullopt;
        if (!S_ISLNK(status.st_mode))
            return Target{path, status};
        const std::optional<QByteArray> text = linkText(path);
        if (!text)
            return std::nullopt;
        path = text->startsWith('/') ? *text : folderOf(path) + '/' + *text;
    }
    return std::nullopt;
}

// The target opened for writing, if the saver may write it and it is still
// the file that was looked at: neither a link nor a FIFO that took its place
// since (the open would follow the one and could wait on the other). It is
// opened for reading too where the saver may, for a crash copy.
Descriptor openForWriting(const Target &target)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor file(open(target.path.constData(), O_RDWR | flags));
    if (!file.valid() && errno == EACCES)
        file = Descriptor(open(target.path.constData(), O_WRONLY | flags));
    struct stat status;
    if (!file.valid() || fstat(file.get(), &status) != 0 || status.st_dev != target.status->st_dev ||
        status.st_ino != target.status->st_ino)
        return Descriptor();
    return file;
}

void replaceExisting(const QString &path, const Target &target, qint64 size,
                     const std::function<void(const ByteSink &)> &produce)
{
    const Descriptor file = openForWriting(target);
    if (!file.valid())
        cannotCreate(path);
    const OriginalFile original{*target.status, AttributesOf(file.get())};
    if (std::optional<TemporaryFile> replacement = replacementFor(target.path, original))
        writeAndRename(*replacement, target.path, &original, size, produce);
    else
        writeInPlace(file.get(), target.path, original, size, produce);
}

void createNew(const QString &path, const QByteArray &target, qint64 size,
               const std::function<void(const ByteSink &)> &produce)
{
    std::optional<TemporaryFile> file = TemporaryFile::create(folderOf(target), hiddenNameBeside(target, NewFileMark), 0666);
    if (!file)
        cannotCreate(path);
    writeAndRename(*file, target, nullptr, size, produce);
}

} // namespace

FileStamp ReplaceFileContent(const QString &path, qint64 size, const std::function<void(const ByteSink &)> &produce)
{
    const std::optional<Target> target = followLinks(QFile::encodeName(path));
    if (!target || (target->status && !S_ISREG(target->status->st_mode)))
        cannotCreate(path);
    if (target->status)
        replaceExisting(path, *target, size, produce);
    else
        createNew(path, target->path, size, produce);
    return StampOf(path);
}

FileStamp ReplaceFileContent(const QString &path, QByteArrayView content)
{
    return ReplaceFileContent(path, content.size(), [content](const ByteSink &sink) { sink(content); });
}
