#include "filedrop.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

bool isDragOrDrop(const QEvent *event)
{
    return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop;
}

// The files among what is dragged: the local files of its URLs, folders left
// out; none when any URL is not a local file.
QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir())
            files.append(path);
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
