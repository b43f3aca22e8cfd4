#pragma once
// Prepares the next queued picture on a worker thread (decode, cut to the cell's shape, correct,
// size to the start size, signature), so the fly-in only takes a ready picture and the animation
// never waits on a 12-megapixel decode.

#include "engine/ColourOps.h"
#include "engine/Signature.h"

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace velmora {

struct PrepareParams {
    float cellAspect = 0.67f;
    QSize startSize;          // StartTileWidth x StartTileHeight
    int reduceAbove = 1200;   // a wider picture is reduced to this longer side
    bool saveReduced = false; // CBCopy: the reduced picture replaces the library file...
    QString originalCopy;     // ...but only when this file holds the original's very bytes
    bool forceGray = false;   // CBForceGray
    // The operator's corrections, when they apply to this picture.
    std::optional<Corrections> correct;
    QImage frame;        // FrameBitmap at the start size; null for "No mask"
    int frameBorder = 0; // FrameBorder
};

// The picture drawn into the frame inside its border; the frame's own size is the tile's.
QImage FramedTile(const QImage& cut, const QImage& frame, int border, QSize size);

struct PreparedPicture {
    QString path;
    bool ok = false;
    QString error;             // why the picture could not be prepared
    QImage landing;            // LandingPicture: the cut picture at the start size, no frame
    QImage tile;               // the flying tile, framed when a frame is given; premultiplied ARGB32
    SignatureResult signature; // of the tile, for the replacement search
    QSize originalSize;
    bool reducedSaved = false;
};

// The whole preparation, on the calling thread.
PreparedPicture PreparePicture(const QString& path, const PrepareParams& params);

class PicturePreparer {
public:
    PicturePreparer() = default;
    PicturePreparer(const PicturePreparer&) = delete;
    PicturePreparer& operator=(const PicturePreparer&) = delete;
    ~PicturePreparer(); // waits for a running preparation, which may be writing a library file

    // Starts preparing in the background; a preparation already running for another picture
    // finishes unseen.
    void prepare(const QString& path, const PrepareParams& params);
    // Forgets the pending result (the settings it was made with changed).
    void discard();

    QString pendingPath() const { return path_; }
    bool isReady() const { return future_.isValid() && future_.isFinished(); }
    QFuture<PreparedPicture> future() const { return future_; }
    // take(path, params) would return at once with the background result.
    bool isReadyFor(const QString& path, const PrepareParams& params) const {
        return isReady() && path_ == path && sameWork(params_, params);
    }

    // The picture for path: the background result when it was prepared for path with the same
    // sizes (waiting for it if need be), else prepared now on the calling thread.
    PreparedPicture take(const QString& path, const PrepareParams& params);

private:
    static bool sameWork(const PrepareParams& a, const PrepareParams& b);

    QFuture<PreparedPicture> future_;
    QString path_;
    PrepareParams params_;
};

} // namespace velmora
