#include "ui/ReducedTile.h"

#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace velmora {

void ReducedTile::setTile(const QImage& tile) {
    tile_ = tile;
    reduced_ = QImage();
    // A reduction under way for the tile before finishes on its own; its copy is not taken.
    pending_ = QFuture<QImage>();
    reducing_ = false;
}

const QImage& ReducedTile::forSize(QSizeF onScreen) {
    if (onScreen.width() * 2 >= tile_.width() || onScreen.height() * 2 >= tile_.height()) return tile_;
    const QSize want(qMax(1, int(std::ceil(onScreen.width()))), qMax(1, int(std::ceil(onScreen.height()))));
    if (reducing_ && pending_.isFinished()) {
        reduced_ = pending_.result();
        pending_ = QFuture<QImage>();
        reducing_ = false;
    }
    // A growing tile outgrows its copy.
    if (!reduced_.isNull() && (reduced_.width() < want.width() || reduced_.height() < want.height()))
        reduced_ = QImage();
    const QImage& best = reduced_.isNull() ? tile_ : reduced_;
    if (!reducing_ && (2 * best.width() > 3 * want.width() || 2 * best.height() > 3 * want.height())) {
        pending_ = QtConcurrent::run([from = best, want] {
            return from.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        });
        reducing_ = true;
    }
    return best;
}

} // namespace velmora
