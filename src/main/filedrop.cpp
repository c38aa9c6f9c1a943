// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedrop.h"

#include "pathbytes.h"
#include "pathresolve.h"

#include <QApplication>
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

// The application's filter sees a drag before any widget under it that takes
// drops; the target takes them too, for the parts of it that do not.
TFileDrop::TFileDrop(QWidget *target, Opener open) : QObject(target), target(target), open(std::move(open))
{
    target->setAcceptDrops(true);
    qApp->installEventFilter(this);
}

bool TFileDrop::landsOnTarget(QObject *watched) const
{
    const auto *widget = qobject_cast<QWidget *>(watched);
    return widget && widget->window() == target;
}

// Files are only ever copied: a drag that would move them away leaves them to
// their source. They are opened once the drop has returned to the source, so
// that an error box does not hold the file manager up.
bool TFileDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (!isDragOrDrop(event) || !landsOnTarget(watched))
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList files = droppedFiles(drop->mimeData());
    if (files.isEmpty() || !(drop->possibleActions() & Qt::CopyAction))
        return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop)
        QMetaObject::invokeMethod(this, [this, files] { open(files); }, Qt::QueuedConnection);
    return true;
}
