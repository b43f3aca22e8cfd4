#pragma once
// The frame a recording takes of the viewer. What the viewer shows changes far less often than
// frames are taken (a still show, a pause, flights slower than the recording's rate): the same
// state gives back the same picture, which the writer then neither queues nor encodes again.

#include <QImage>
#include <QRectF>

namespace velmora {

class MosaViewer;

class ShownFrame {
public:
    QImage take(const MosaViewer& viewer);
    void clear() { *this = {}; }

private:
    struct State {
        qint64 picture = 0, screen = 0, tile = 0; // QImage::cacheKey changes with every change
        QRectF rect;
        int alpha = -1;
        bool operator==(const State&) const = default;
    };
    State state_;
    QImage frame_;
};

} // namespace velmora
