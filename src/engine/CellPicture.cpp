/*
 * Turns a library file into the pixels of one grid cell and keeps the result for reuse.
 * LoadCellPicture builds a key from the file's state on disk and the cell geometry, asks the
 * cache, and on a miss decodes, cuts, resizes and stores. The cache pairs a hash of entries with a
 * list in order of use; each entry holds the iterator of its list node, so the two must change
 * together under the mutex.
 */
#include "CellPicture.h"

#include "Crop.h"
#include "JpegDecode.h"
#include "MosaicModel.h"
#include "Resample.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace velmora {

QImage CellPictureFromDecoded(const QImage& decoded, int cellWidth, int cellHeight, float cellAspect) {
    if (decoded.isNull()) return QImage();
    return ResizePicture(CropToAspect(decoded, cellAspect), cellWidth, cellHeight, LinearFilter);
}

size_t qHash(const CellPictureKey& key, size_t seed) {
    return qHashMulti(seed, key.path, key.size, key.modified, key.cellWidth, key.cellHeight, key.cellAspect);
}

QImage CellPictureCache::find(const CellPictureKey& key) {
    QMutexLocker lock(&mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return QImage();
    // splice relinks the node without invalidating iterators, so the stored place stays right
    // after the move to the front.
    recent_.splice(recent_.begin(), recent_, it->place);
    return it->picture;
}

void CellPictureCache::insert(const CellPictureKey& key, const QImage& picture) {
    if (capacity_ < 1 || picture.isNull()) return;
    QMutexLocker lock(&mutex_);
    auto it = entries_.find(key);
    // Decoding happens outside the lock, so two callers can miss the same key; the later one
    // replaces the picture and adds no second list node.
    if (it != entries_.end()) {
        it->picture = picture;
        recent_.splice(recent_.begin(), recent_, it->place);
        return;
    }
    while (entries_.size() >= capacity_) {
        // The hash entry goes first because the list's back node supplies its key.
        entries_.remove(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(key);
    entries_.insert(key, Entry{picture, recent_.begin()});
}

int CellPictureCache::count() const {
    QMutexLocker lock(&mutex_);
    return int(entries_.size());
}

void CellPictureCache::clear() {
    QMutexLocker lock(&mutex_);
    entries_.clear();
    recent_.clear();
}

bool CellPictureKeyFor(const QString& path, const MosaicGrid& grid, CellPictureKey* key) {
    const QFileInfo info(path);
    if (!info.exists()) return false;
    key->path = info.absoluteFilePath();
    key->size = info.size();
    key->modified = info.lastModified().toMSecsSinceEpoch();
    key->cellWidth = grid.cellWidth;
    key->cellHeight = grid.cellHeight;
    key->cellAspect = grid.cellAspect;
    return true;
}

QImage LoadCellPicture(const QString& path, const MosaicGrid& grid, CellPictureCache* cache, QString* error) {
    CellPictureKey key;
    // A missing file gets no key but still goes on to the decoder, which is handed `error`.
    const bool keyed = cache && CellPictureKeyFor(path, grid, &key);
    if (keyed) {
        QImage hit = cache->find(key);
        if (!hit.isNull()) return hit;
    }
    // Decoding at least the cell size keeps enough pixels for the cut and the linear resize.
    const QImage decoded = DecodeJpegAtLeast(path, grid.cellWidth, grid.cellHeight, error);
    if (decoded.isNull()) return QImage();
    QImage cell = CellPictureFromDecoded(decoded, grid.cellWidth, grid.cellHeight, grid.cellAspect);
    if (keyed) cache->insert(key, cell);
    return cell;
}

} // namespace velmora
