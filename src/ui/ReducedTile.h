#pragma once
// A flying tile drawn much smaller than it is: sampling all of its pixels at every frame is slow,
// and shimmers. A copy is scaled down on the pool to the size it is drawn at and used while it is
// at most one and a half times that; until a copy is ready, frames draw from the larger picture.

#include <QFuture>
#include <QImage>
#include <QSizeF>

namespace velmora {

class ReducedTile {
public:
    void setTile(const QImage& tile);
    // The tile itself while it is drawn at half its size or more, else the smallest copy at hand
    // that is still at least `onScreen`.
    const QImage& forSize(QSizeF onScreen);

private:
    QImage tile_;
    QImage reduced_;
    QFuture<QImage> pending_;
    bool reducing_ = false;
};

} // namespace velmora
