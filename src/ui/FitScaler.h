#pragma once
// Scales a 32-bit picture to one fixed size: area averaging when shrinking, bilinear when
// enlarging. Every target pixel depends only on its own source taps, so redoing a part of the
// target gives the very pixels a full pass gives; the viewer relies on that for landings.

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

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
    static Axis buildAxis(int sourceLength, int targetLength);
    static std::pair<int, int> affectedRange(const Axis& axis, int from, int to);

    QSize source_;
    QSize target_;
    Axis x_;
    Axis y_;
    mutable std::vector<uint16_t> rows_; // horizontal pass of the source rows in use
    mutable std::vector<uint32_t> acc_;
};

} // namespace velmora
