// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Test code that must run as an ordinary user, since root may write into any
// folder and any file. When the test runs as root, the code runs in a child
// process as the user nobody, with the group users beside its own group
// nogroup, and files that it is to own are handed to it first. Otherwise it
// runs in a child process as the test's own user. A child process either
// way, so that the code may also end its process midway, as a crash would.

inline bool runningAsRoot()
{
    return geteuid() == 0;
}

struct OrdinaryUser
{
    uid_t uid;
    gid_t group;
    // A group that the user is in beside its own, if any.
    std::optional<gid_t> otherGroup;
};

inline OrdinaryUser ordinaryUser()
{
    // nobody, nogroup and users on Debian.
    if (runningAsRoot())
        return {65534, 65534, gid_t(100)};
    gid_t groups[NGROUPS_MAX];
    const int count = getgroups(NGROUPS_MAX, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != getegid())
            return {geteuid(), getegid(), groups[i]};
    return {geteuid(), getegid(), std::nullopt};
}

// Makes the ordinary user the owner of a file or folder the test made.
inline bool handToOrdinaryUser(const QString &path)
{
    const OrdinaryUser user = ordinaryUser();
    return lchown(QFile::encodeName(path).constData(), user.uid, user.group) == 0;
}

// Lets the ordinary user search a folder the test made, such as its
// temporary folder, to reach what is in it.
inline bool letOrdinaryUserIn(const QString &folder)
{
    struct stat status;
    const QByteArray name = QFile::encodeName(folder);
    return stat(name.constData(), &status) == 0 && chmod(name.constData(), (status.st_mode & 07777) | 0055) == 0;
}

// Drops root for good: the child cannot take it back.
inline bool becomeOrdinaryUser()
{
    if (!runningAsRoot())
        return true;
    const OrdinaryUser user = ordinaryUser();
    const gid_t otherGroup = *user.otherGroup;
    return setgroups(1, &otherGroup) == 0 && setgid(user.group) == 0 && setuid(user.uid) == 0 && setuid(0) != 0;
}

// A child process that runs code as the ordinary user, started at once; its
// outcome is read when it has ended: "<no error>", the message of the
// exception it threw, "<exit N>" or "<signal N>" when it ended the process.
class ChildAsOrdinaryUser
{
public:
    explicit ChildAsOrdinaryUser(const std::function<void()> &code)
    {
        int messages[2];
        if (pipe2(messages, O_CLOEXEC) != 0)
            return;
        child = fork();
        if (child == 0) {
            close(messages[0]);
            std::string message = "<no error>";
            if (!becomeOrdinaryUser()) {
                message = "<privileges not dropped>";
            } else {
                try {
                    code();
                } catch (const std::exception &error) {
                    message = error.what();
                }
            }
            const bool told = write(messages[1], message.data(), message.size()) == ssize_t(message.size());
            _exit(told ? 0 : 1);
        }
        close(messages[1]);
        if (child < 0)
            close(messages[0]);
        else
            reading = messages[0];
    }
    ChildAsOrdinaryUser(const ChildAsOrdinaryUser &) = delete;
    ChildAsOrdinaryUser &operator=(const ChildAsOrdinaryUser &) = delete;
    ~ChildAsOrdinaryUser()
    {
        kill();
    }

    // Ends the child at once, as a crash would.
    QString kill()
    {
        if (child > 0 && !ended)
            ::kill(child, SIGKILL);
        return outcome();
    }

    QString outcome()
    {
        if (child <= 0)
            return QStringLiteral("<no child process>");
        if (ended)
            return result;
        QByteArray message;
        char buffer[4096];
        for (ssize_t count; (count = read(reading, buffer, sizeof buffer)) != 0;) {
            if (count > 0)
                message.append(buffer, count);
            else if (errno != EINTR)
                break;
        }
        close(reading);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ended = true;
        if (WIFSIGNALED(status))
            result = QStringLiteral("<signal %1>").arg(WTERMSIG(status));
        else if (WEXITSTATUS(status) != 0)
            result = QStringLiteral("<exit %1>").arg(WEXITSTATUS(status));
        else
            result = QString::fromUtf8(message);
        return result;
    }

private:
    pid_t child = -1;
    int reading = -1;
    bool ended = false;
    QString result;
};

// The same, waited for.
inline QString outcomeAsOrdinaryUser(const std::function<void()> &code)
{
    return ChildAsOrdinaryUser(code).outcome();
}

// While it lives, the test process itself acts as the ordinary user in every
// file access (its effective ids), for code that cannot run in a child, such
// as widgets; root's ids come back afterwards. The code runs as the test's
// own user when the test does not run as root.
class ActingAsOrdinaryUser
{
public:
    ActingAsOrdinaryUser() : wasRoot(runningAsRoot())
    {
        if (!wasRoot)
            return;
        const OrdinaryUser user = ordinaryUser();
        savedGroups.resize(size_t(getgroups(0, nullptr)));
        savedGroups.resize(size_t(std::max(getgroups(int(savedGroups.size()), savedGroups.data()), 0)));
        const gid_t group = user.group;
        switched = setgroups(1, &group) == 0 && setegid(user.group) == 0 && seteuid(user.uid) == 0;
    }
    ActingAsOrdinaryUser(const ActingAsOrdinaryUser &) = delete;
    ActingAsOrdinaryUser &operator=(const ActingAsOrdinaryUser &) = delete;
    ~ActingAsOrdinaryUser()
    {
        if (!wasRoot)
            return;
        if (seteuid(0) == 0 && setegid(0) == 0)
            setgroups(savedGroups.size(), savedGroups.data());
    }

    // Whether file access is now the ordinary user's.
    bool acting() const { return switched || !wasRoot; }

private:
    const bool wasRoot;
    std::vector<gid_t> savedGroups;
    bool switched = false;
};
