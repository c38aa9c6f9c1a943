// SPDX-License-Identifier: GPL-3.0-or-later
#include "lowmemory.h"

#include "mainlog.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <memory>

#include <malloc.h>

namespace {

constexpr int mostPaintingThreads = 2;

// A store that was never given a size has no image yet: the window's first
// paint makes it.
bool lostItsImage(QBackingStore *store)
{
    if (!store || store->size().isEmpty())
        return false;
    QPaintDevice *device = store->paintDevice();
    return !device || (device->devType() == QInternal::Image && static_cast<QImage *>(device)->isNull());
}

} // namespace

void allocateFromOneHeap()
{
    if (mallopt(M_ARENA_MAX, 1) != 1)
        qCInfo(mainLog) << "each thread may reserve a heap of its own";
}

// Each task holds its thread until every task has been handed out: a held
// thread is never given the next task, so the pool makes one thread for
// each. Once the tasks end, the threads wait for work without expiring. A
// thread that could not be made even now leaves its task unrun and counts
// as busy for good; the others do the work.
void keepPaintingThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = std::clamp(QThread::idealThreadCount(), 1, mostPaintingThreads);
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(threads);
    const auto handedOut = std::make_shared<QSemaphore>();
    for (int thread = 0; thread < threads; ++thread)
        pool->start([handedOut] { handedOut->acquire(); });
    handedOut->release(threads);
    qCDebug(mainLog) << "painting keeps" << threads << "threads of the pool";
}

// Giving the store its size again makes the image that it lacks. Each widget
// in the window is marked for painting: the window's own update leaves out
// those that Qt holds painted already.
void restoreLostWindowImages()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        QBackingStore *store = window->isVisible() ? window->backingStore() : nullptr;
        if (!lostItsImage(store))
            continue;
        store->resize(store->size());
        window->update();
        for (QWidget *child : window->findChildren<QWidget *>())
            child->update();
        qCInfo(mainLog) << "window image made again:" << window->objectName() << !lostItsImage(store);
    }
}
