// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedrop.h"

#include "pathbytes.h"
#include "pathresolve.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <sys/stat.h>

namespace {

bool isDragOrDrop(const QEvent *event)
{
    return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop;
}

// The path of a file on this machine, exactly: a URL carries the bytes of a
// name that is not UTF-8 percent-encoded, which decoding it as text would
// lose. None for another machine's file, or a name that no file has (it
// holds a 0 byte).
std::optional<QByteArray> localPath(const QUrl &url)
{
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/') || path.contains('\0'))
        return std::nullopt;
    return withoutDots(path);
}

bool isFolder(const QByteArray &path)
{
    struct stat status;
    return stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The files among what is dragged: the local files of its URLs, folders left
// out; none when any URL is not a local file.
QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls()) {
        const std::optional<QByteArray> path = localPath(url);
        if (!path)
            return {};
        if (!isFolder(*path))
            files.append(pathFromBytes(*path));
    }
    return files;
}

} // namespace

TFileDrop::TFileDrop(Opener open, QObject *parent) : QObject(parent), open(std::move(open)) {}

void TFileDrop::takeFrom(QWidget *widget)
{
    widget->setAcceptDrops(true);
    watch(widget);
    for (QWidget *part : widget->findChildren<QWidget *>())
        if (part->acceptDrops())
            watch(part);
}

void TFileDrop::watch(QWidget *widget)
{
    if (watched.contains(widget))
        return;
    watched.insert(widget);
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this](QObject *gone) { watched.remove(gone); });
}

bool TFileDrop::takes(const QObject *watched, const QEvent *event) const
{
    return !filesTaken(watched, event).isEmpty();
}

// Files are only ever copied: a drag that would move them away leaves them to
// their source.
QStringList TFileDrop::filesTaken(const QObject *watched, const QEvent *event) const
{
    if (!isDragOrDrop(event) || !this->watched.contains(watched))
        return {};
    const auto *drop = static_cast<const QDropEvent *>(event);
    if (!(drop->possibleActions() & Qt::CopyAction))
        return {};
    return droppedFiles(drop->mimeData());
}

// The files are opened once the drop has returned to the source, so that an
// error box does not hold the file manager up.
bool TFileDrop::eventFilter(QObject *watched, QEvent *event)
{
    const QStringList files = filesTaken(watched, event);
    if (files.isEmpty())
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Queued; an open that comes while a task runs waits (longtaskguard.h).
    if (event->type() == QEvent::Drop)
        QMetaObject::invokeMethod(this, [this, files] { open(files); }, Qt::QueuedConnection);
    return true;
}
