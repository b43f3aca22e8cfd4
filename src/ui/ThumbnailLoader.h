#pragma once
// Fills the icons of a thumbnail list off the UI thread: every item gets a placeholder at once
// and its own thumbnail when a worker has made it (or read it from the disk cache).

#include "ui/ThumbnailCache.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>

class QListWidget;

namespace velmora {

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // True on an item once its own thumbnail has arrived.
    static constexpr int ReadyRole = Qt::UserRole + 1;

    ThumbnailLoader(const QString& cacheFolder, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Item i of list shows paths[i]; a later call for the same list drops what is still owed.
    void load(QListWidget* list, const QStringList& paths);
    int pending() const;
    const ThumbnailCache& cache() const { return *cache_; }

    static const QIcon& placeholder();

signals:
    void thumbnailArrived(QListWidget* list, int row);

private:
    struct Job {
        QPointer<QListWidget> list;
        std::shared_ptr<std::atomic_bool> cancelled;
        int pending = 0;
    };
    void deliver(quint64 job, int row, const QImage& thumbnail);

    std::shared_ptr<ThumbnailCache> cache_;
    QThreadPool pool_;
    QHash<quint64, Job> jobs_;
    quint64 nextJob_ = 1;
};

} // namespace velmora
