// SPDX-License-Identifier: GPL-3.0-or-later
#include "sidenames.h"

#include "pathresolve.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <climits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype hashLength = 16;
const char suffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// What follows a stem in any side file's name, at its longest.
constexpr qsizetype longestEnding = qsizetype(sizeof crashCopyMark - 1) + uniqueSuffixLength;

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

QByteArray hashOf(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(hashLength);
}

// At most `room` bytes: the text, or its start, cut between characters, and
// a hash of the whole.
QByteArray keepingStart(const QByteArray &text, qsizetype room)
{
    if (text.size() <= room)
        return text;
    qsizetype kept = room - hashLength - 1;
    while (kept > 0 && isContinuation(text[kept]))
        --kept;
    return text.left(kept) + '~' + hashOf(text);
}

// The same, keeping the end of the text.
QByteArray keepingEnd(const QByteArray &text, qsizetype room)
{
    if (text.size() <= room)
        return text;
    qsizetype start = text.size() - (room - hashLength - 1);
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

QByteArray homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return home;
    const passwd *user = getpwuid(getuid());
    return user ? QByteArray(user->pw_dir) : QByteArray("/");
}

// The program's folder in the user's cache folder, made if missing and
// asked for; `makeError` tells why it could not be made.
QByteArray cacheFolder(bool make, int *makeError = nullptr)
{
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // The XDG base directories are absolute; any other value is ignored.
    if (!cache.startsWith('/'))
        cache = homeFolder() + "/.cache";
    const QByteArray folder = cache + "/bioedit";
    if (make) {
        for (const QByteArray &made : {cache, folder})
            if (mkdir(made.constData(), 0700) != 0 && errno != EEXIST && makeError && *makeError == 0)
                *makeError = errno;
    }
    return folder;
}

// The text of a path in the cache folder's names: each "/" made "%".
QByteArray spelledWithPercents(const QByteArray &canonical)
{
    QByteArray spelled = canonical;
    return spelled.replace('/', '%');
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

} // namespace

QByteArray uniqueSuffix()
{
    QByteArray suffix(uniqueSuffixLength, Qt::Uninitialized);
    for (char &letter : suffix)
        letter = suffixLetters[QRandomGenerator::global()->bounded(int(sizeof suffixLetters) - 1)];
    return suffix;
}

bool isUniqueSuffix(QByteArrayView text)
{
    if (text.size() != uniqueSuffixLength)
        return false;
    for (char letter : text)
        if (!QByteArrayView(suffixLetters).contains(letter))
            return false;
    return true;
}

Place besideFile(const QByteArray &target)
{
    const QByteArray folder = folderOf(target);
    return {folder, '.' + keepingStart(nameOf(target), nameLimitOf(folder) - 1 - longestEnding)};
}

// Named after the file's full path, each "/" made "%", after a hash of the
// path's own bytes: "%" in a name and "/" read the same, the hash tells them
// apart. The start of the path gives way where the name would be too long.
Place inCacheFolder(const QByteArray &target, bool make, int *makeError)
{
    const QByteArray folder = cacheFolder(make, makeError);
    const QByteArray canonical = canonicalFolderPath(target);
    const qsizetype room = nameLimitOf(folder) - longestEnding - hashLength - 1;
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
    return {folder, keepingEnd(spelledWithPercents(canonicalFolderPath(target)), nameLimitOf(folder) - longestEnding)};
}

bool aloneInNameAsBefore(const QByteArray &target)
{
    const QByteArray canonical = canonicalFolderPath(target);
    return canonical.startsWith('/') && filesSpelled({}, {}, spelledWithPercents(canonical).sliced(1)) == 1;
}

std::optional<SideName> sideNameOf(QByteArrayView name, QByteArrayView mark)
{
    const qsizetype stemSize = name.size() - mark.size() - uniqueSuffixLength;
    if (stemSize <= 0 || name.sliced(stemSize, mark.size()) != mark || !isUniqueSuffix(name.sliced(stemSize + mark.size())))
        return std::nullopt;
    return SideName{name.first(stemSize).toByteArray(), name.last(uniqueSuffixLength).toByteArray()};
}

QByteArray noteNameOf(const QByteArray &copyName)
{
    const std::optional<SideName> side = sideNameOf(copyName, crashCopyMark);
    return side ? side->stem + noteMark + side->suffix : QByteArray();
}

