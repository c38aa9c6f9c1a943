// SPDX-License-Identifier: GPL-3.0-or-later
#include "pathresolve.h"

#include "pathbytes.h"

#include <QByteArrayList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// Works out on raw bytes which file a path leads to. absolutePath joins a relative path to the
// working folder, withoutDots removes dot parts and asks the disk only where one occurs or the
// path ends in "/", and resolvedPath chains the two for text. followLinks goes link by link, so it
// can also name a file that does not exist yet.
bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The folder the program is in, as the system names it.
QByteArray systemWorkingFolder()
{
    QByteArray folder(PATH_MAX, Qt::Uninitialized);
    while (!getcwd(folder.data(), size_t(folder.size()))) {
        if (errno != ERANGE)
            return QByteArray("/");
        // ERANGE says only that the buffer was too small, so the call is repeated with twice the
        // room.
        folder.resize(folder.size() * 2);
    }
    folder.truncate(qstrlen(folder.constData()));
    return folder;
}

bool hasDotParts(const QByteArray &path)
{
    for (const QByteArray &part : path.split('/'))
        if (part == "." || part == "..")
            return true;
    return false;
}

QByteArray workingFolder()
{
    const QByteArray shells = qgetenv("PWD");
    struct stat named, current;
    // $PWD is inherited text and may be out of date, so it counts only if it has the device and
    // inode of ".". stat follows links, which lets a spelling through a link pass.
    if (shells.startsWith('/') && !hasDotParts(shells) && stat(shells.constData(), &named) == 0 &&
        stat(".", &current) == 0 && sameFile(named, current))
        return shells;
    return systemWorkingFolder();
}

QByteArray pathOf(const QByteArrayList &parts)
{
    return '/' + parts.join('/');
}

std::optional<QByteArray> realPathOf(const QByteArray &path)
{
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    const std::unique_ptr<char, decltype(&free)> real(realpath(path.constData(), nullptr), &free);
    if (!real)
        return std::nullopt;
    return QByteArray(real.get());
}

std::optional<QByteArray> linkText(const QByteArray &path)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = readlink(path.constData(), text.data(), size_t(text.size()));
        if (length < 0)
            return std::nullopt;
        // readlink cuts a long text without an error, so a completely filled buffer may hold only
        // part of it.
        if (length < text.size()) {
            text.truncate(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

} // namespace

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "b" gives ".", "/b" gives "/" and "a/b" gives "a".
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray absolutePath(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    const QByteArray folder = workingFolder();
    return path.isEmpty() ? folder : folder + (folder.endsWith('/') ? "" : "/") + path;
}

// Lexically, "A/B/." is "A/B" where B is a folder or a link to one, and
// "A/B/.." is "A" only where B is a folder itself: after a link, the path so
// far is resolved first. An empty part at the end (a path that ends in "/")
// is a "." too.
QByteArray withoutDots(const QByteArray &absolutePath)
{
    const QByteArrayList parts = absolutePath.split('/');
    QByteArrayList kept;
    // An absolute path splits with an empty part before its first "/", so the walk starts at 1.
    for (qsizetype at = 1; at < parts.size(); ++at) {
        const QByteArray &part = parts[at];
        const bool up = part == "..";
        if (!up && part != "." && !(part.isEmpty() && at == parts.size() - 1)) {
            if (!part.isEmpty())
                kept.append(part);
            continue;
        }
        // At the root, ".." stays at the root.
        if (kept.isEmpty())
            continue;
        const QByteArray sofar = pathOf(kept);
        const auto unresolved = [&] { return sofar + '/' + parts.mid(at).join('/'); };
        struct stat status;
        // For ".." a link must be seen as a link, hence lstat; for "." it is enough that it leads
        // to a folder, and its name is kept.
        if ((up ? lstat(sofar.constData(), &status) : stat(sofar.constData(), &status)) != 0)
            return unresolved();
        if (S_ISLNK(status.st_mode)) {
            const std::optional<QByteArray> real = realPathOf(sofar);
            if (!real || stat(real->constData(), &status) != 0)
                return unresolved();
            // With /a/l linking to /x/y, "/a/l/.." continues from x and y, and dropping the last
            // gives "/x". The stat above has replaced the link's status, so the folder test below
            // judges the target.
            kept = real->split('/');
            kept.removeAll(QByteArray());
        }
        if (!S_ISDIR(status.st_mode))
            return unresolved();
        if (up)
            kept.removeLast();
    }
    return pathOf(kept);
}

QString resolvedPath(const QString &path)
{
    const std::optional<QByteArray> bytes = bytesOfPath(path);
    return bytes ? pathFromBytes(withoutDots(absolutePath(*bytes))) : path;
}

std::optional<Target> followLinks(QByteArray path)
{
    // As many links as the kernel follows in one path before it gives ELOOP.
    const int mostLinks = 40;
    for (int links = 0; links <= mostLinks; ++links) {
        struct stat status;
        // ENOENT still yields a path, for a file that may be made there; other errors yield none.
        if (lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? std::optional(Target{path, std::nullopt}) : std::nullopt;
        if (!S_ISLNK(status.st_mode))
            return Target{path, status};
        const std::optional<QByteArray> text = linkText(path);
        if (!text)
            return std::nullopt;
        // A relative link text counts from the link's own folder: "../b" in /a/l becomes
        // "/a/../b".
        path = text->startsWith('/') ? *text : folderOf(path) + '/' + *text;
    }
    return std::nullopt;
}

QByteArray canonicalFolderPath(const QByteArray &path)
{
    const std::optional<QByteArray> folder = realPathOf(folderOf(path));
    if (!folder)
        return absolutePath(path);
    return *folder + (folder->endsWith('/') ? "" : "/") + nameOf(path);
}
