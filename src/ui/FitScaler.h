#pragma once
// Scales a 32-bit picture to one fixed size: area averaging when shrinking, bilinear when
// enlarging. Every target pixel depends only on its own source taps, so redoing a part of the
// target gives the very pixels a full pass gives; the viewer relies on that for landings.

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

class QThreadPool;

namespace velmora {

class FitScaler {
public:
    // Prepares the tap tables; an empty size on either side leaves the scaler empty.
    void setSizes(QSize source, QSize target);
    QSize sourceSize() const { return source_; }
    QSize targetSize() const { return target_; }
    bool isEmpty() const { return target_.isEmpty() || source_.isEmpty(); }

    // The target pixels that read any pixel of sourceRect.
    QRect affected(const QRect& sourceRect) const;
    // Writes targetRect of `target` from `source` (both Format_RGB32, at the prepared sizes).
    void scale(const QImage& source, QImage& target, const QRect& targetRect) const;
    // The whole of `target`, in horizontal bands shared between the calling thread and `pool`;
    // returns when every band is written. Gives the pixels one scale() over the target gives.
    // One caller at a time: the bands' scratch is kept for the next call.
    void scaleInBands(const QImage& source, QImage& target, int bands, QThreadPool* pool) const;
    // A whole new target picture.
    QImage scaled(const QImage& source) const;

    struct Taps {
        int first = 0;
        int count = 0;
        int offset = 0; // into weights
    };

private:
    struct Axis {
        std::vector<Taps> taps;
        std::vector<uint16_t> weights; // each pixel's weights sum to 256
    };
    // Intermediate rows of one scale() call; bands on other threads each need their own.
    struct Scratch {
        std::vector<uint16_t> rows; // horizontal pass of the source rows in use
        std::vector<uint32_t> acc;
    };
    static Axis buildAxis(int sourceLength, int targetLength);
    void check(const QImage& source, const QImage& target) const;
    void scaleRect(const QImage& source, uchar* target, qsizetype stride, const QRect& targetRect,
                   Scratch& scratch) const;
    static std::pair<int, int> affectedRange(const Axis& axis, int from, int to);

    QSize source_;
    QSize target_;
    Axis x_;
    Axis y_;
    mutable std::vector<Scratch> scratch_; // [0] for scale(), one each for the bands
};

} // namespace velmora
