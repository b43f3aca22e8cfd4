#pragma once
// A library picture as a cell shows it: decoded (scaled down by the decoder where it can), cut to
// the cell's aspect and resized to the cell with the linear filter. A cache keeps the results so
// that a second mosaic with the same files and cell geometry decodes nothing.

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <list>

namespace velmora {

struct MosaicGrid;

// Cuts and sizes an already decoded picture for a cell of the grid.
QImage CellPictureFromDecoded(const QImage& decoded, int cellWidth, int cellHeight, float cellAspect);

struct CellPictureKey {
    QString path;
    qint64 size = 0;
    qint64 modified = 0; // ms since the epoch
    int cellWidth = 0;
    int cellHeight = 0;
    float cellAspect = 0;
    bool operator==(const CellPictureKey&) const = default;
};
size_t qHash(const CellPictureKey& key, size_t seed = 0);

// Thread-safe; holds at most `capacity` pictures, dropping the least recently used.
class CellPictureCache {
public:
    explicit CellPictureCache(int capacity = 5000) : capacity_(capacity) {}
    QImage find(const CellPictureKey& key);
    void insert(const CellPictureKey& key, const QImage& picture);
    int count() const;
    void clear();

private:
    mutable QMutex mutex_;
    int capacity_;
    std::list<CellPictureKey> recent_; // front = most recently used
    struct Entry {
        QImage picture;
        std::list<CellPictureKey>::iterator place;
    };
    QHash<CellPictureKey, Entry> entries_;
};

// The key of a file as it is on disk now; false when it does not exist.
bool CellPictureKeyFor(const QString& path, const MosaicGrid& grid, CellPictureKey* key);

// Reads `path` as a cell picture of the grid, through the cache when one is given. A null image
// with a reason in *error when the file cannot be read.
QImage LoadCellPicture(const QString& path, const MosaicGrid& grid, CellPictureCache* cache, QString* error);

} // namespace velmora
