/*
 * Composes the viewer's picture again only when a cache key, the flight's rectangle or its alpha
 * differs from the last take.
 */
#include "ui/ShownFrame.h"

#include "ui/MosaViewer.h"

namespace velmora {

QImage ShownFrame::take(const MosaViewer& viewer) {
    const State now{viewer.picture().cacheKey(), viewer.screenFrame().cacheKey(), viewer.flyTile().cacheKey(),
                    viewer.flyRect(), viewer.flyAlpha()};
    if (frame_.isNull() || !(now == state_)) {
        frame_ = viewer.composed();
        state_ = now;
    }
    // Returned as a shared copy, so an unchanged state also keeps the same cacheKey.
    return frame_;
}

} // namespace velmora
