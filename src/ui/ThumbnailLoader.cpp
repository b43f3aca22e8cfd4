/*
 * Fetches thumbnails on a thread pool but touches the list widgets only in the loader's own
 * thread. load() registers a job under a fresh number and queues one task per path; each task asks
 * the shared cache and posts its result to deliver(), which looks the job up by number. A result
 * whose job was dropped in the meantime finds no entry and is ignored.
 */
#include "ui/ThumbnailLoader.h"

#include <QListWidget>
#include <QPainter>
#include <QThread>

namespace velmora {

// The pool gets one to four threads: one core gives 1, four cores give 3, sixteen give 4.
ThumbnailLoader::ThumbnailLoader(const QString& cacheFolder, QObject* parent)
    : QObject(parent), cache_(std::make_shared<ThumbnailCache>(cacheFolder)) {
    // Leave a core to the window and the engine where there is more than one.
    pool_.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 1, 4));
    pool_.setThreadPriority(QThread::LowPriority);
}

ThumbnailLoader::~ThumbnailLoader() {
    // Tasks that see the flag return before decoding, clear() drops those not yet started, and the
    // wait covers the ones still running, which use this object.
    for (Job& job : jobs_)
        job.cancelled->store(true);
    pool_.clear();
    pool_.waitForDone();
}

const QIcon& ThumbnailLoader::placeholder() {
    static const QIcon icon = [] {
        QPixmap pixmap(ThumbnailCache::Size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(150, 150, 150), 2, Qt::DashLine));
        p.setBrush(QColor(128, 128, 128, 40));
        p.drawRoundedRect(QRectF(pixmap.rect()).adjusted(8, 8, -8, -8), 8, 8);
        return QIcon(pixmap);
    }();
    return icon;
}

void ThumbnailLoader::load(QListWidget* list, const QStringList& paths) {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        // A null pointer means the list widget was destroyed, so its job is dropped along with the
        // one being replaced.
        if (it->list == list || !it->list) {
            it->cancelled->store(true);
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    if (!list) return;
    for (int row = 0; row < list->count(); ++row) {
        list->item(row)->setIcon(placeholder());
        list->item(row)->setData(ReadyRole, false);
    }
    const quint64 id = nextJob_++;
    Job job{list, std::make_shared<std::atomic_bool>(false), int(paths.size())};
    jobs_.insert(id, job);
    for (int row = 0; row < paths.size(); ++row) {
        // The task holds its own references to the cache and the flag, so its job may leave jobs_
        // while it runs.
        pool_.start([this, id, row, path = paths.at(row), cache = cache_, cancelled = job.cancelled] {
            if (cancelled->load()) return;
            const QImage thumbnail = cache->thumbnail(path);
            // The destructor waits for the pool, so this object outlives every task.
            QMetaObject::invokeMethod(
                this, [this, id, row, thumbnail] { deliver(id, row, thumbnail); }, Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::deliver(quint64 id, int row, const QImage& thumbnail) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    QListWidget* list = it->list;
    // Counted before the row is checked, so the job also ends when rows have been removed. The
    // erase invalidates the iterator, which is why the list was copied out first.
    if (--it->pending <= 0) jobs_.erase(it);
    if (!list || row >= list->count()) return;
    QListWidgetItem* item = list->item(row);
    // An unreadable file keeps the placeholder but is still marked ready, since nothing more will
    // arrive for it.
    if (!thumbnail.isNull()) item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    item->setData(ReadyRole, true);
    emit thumbnailArrived(list, row);
}

int ThumbnailLoader::pending() const {
    int n = 0;
    for (const Job& job : jobs_)
        n += job.pending;
    return n;
}

} // namespace velmora
