// Paper-like transitions: a roll unrolling the end frame and a page turned over.
#include "media/transitions/MotionDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace velmora::motion {

namespace {

constexpr QRgb paper = 0xffece8e0u;

class Unroll : public MotionDrawer {
public:
    Unroll(Direction from, QSize size)
        : from_(from), w_(size.width()), h_(size.height()),
          radius_(std::max(4.0, std::min(size.width(), size.height()) / 9.0)) {
        const int length = from.dx ? w_ : h_;
        kind_.resize(std::size_t(length));
        shade_.resize(std::size_t(length));
    }

protected:
    void drawBetween(const QImage& from, const QImage& to, double t, QImage& out) override {
        // Lay out one line along the roll's path: unrolled end frame, the roll, its shadow on the
        // start frame, the start frame. Position a counts from the edge the roll starts at.
        const int length = int(kind_.size());
        const double r = radius_;
        const double pos = -2 * r + t * (length + 2 * r);
        const bool reversed = (from_.dx ? from_.dx : from_.dy) > 0;
        for (int a = 0; a < length; ++a) {
            const double c = a + 0.5;
            Kind k = Kind::From;
            double s = 1.0;
            if (c < pos) {
                k = Kind::To;
            } else if (c < pos + 2 * r) {
                // Lit from the front: the middle of the roll bright, its flanks dark.
                const double u = (c - pos - r) / r;
                k = Kind::Roll;
                s = 0.35 + 0.65 * std::sqrt(std::max(0.0, 1.0 - u * u));
            } else if (c < pos + 2.6 * r) {
                s = 0.55 + 0.45 * (c - pos - 2 * r) / (0.6 * r);
            }
            const std::size_t i = std::size_t(reversed ? length - 1 - a : a);
            kind_[i] = k;
            shade_[i] = unsigned(std::lround(s * 256));
        }
        for (int y = 0; y < h_; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(from.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(to.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            if (from_.dx) {
                for (int x = 0; x < w_; ++x)
                    o[x] = pixel(kind_[std::size_t(x)], shade_[std::size_t(x)], a[x], b[x]);
            } else {
                const Kind k = kind_[std::size_t(y)];
                const unsigned s = shade_[std::size_t(y)];
                for (int x = 0; x < w_; ++x)
                    o[x] = pixel(k, s, a[x], b[x]);
            }
        }
    }

private:
    enum class Kind : unsigned char { From, To, Roll };

    static QRgb pixel(Kind k, unsigned s, QRgb a, QRgb b) {
        switch (k) {
        case Kind::To:
            return b;
        case Kind::Roll: // the back of the paper, the picture faintly showing through
            return Shade(Mix(b, paper, 210), s);
        default:
            return s >= 256 ? a : Shade(a, s);
        }
    }

    Direction from_;
    int w_, h_;
    double radius_;
    std::vector<Kind> kind_;
    std::vector<unsigned> shade_;
};

// The start frame is folded back along a line that sweeps across it: beyond the line the end
// frame shows, before it the folded flap shows the back of the page over the start frame.
class PageFlip : public MotionDrawer {
public:
    PageFlip(bool reverse, bool corner, QSize size) : w_(size.width()), h_(size.height()) {
        const double a = corner ? 35.0 * std::numbers::pi / 180.0 : 0.0;
        nx_ = (reverse ? -1.0 : 1.0) * std::cos(a);
        ny_ = std::sin(a);
        const double xs[] = {0.0, double(w_)}, ys[] = {0.0, double(h_)};
        lo_ = hi_ = 0.0;
        for (double x : xs)
            for (double y : ys) {
                lo_ = std::min(lo_, nx_ * x + ny_ * y);
                hi_ = std::max(hi_, nx_ * x + ny_ * y);
            }
        shadow_ = 0.05 * std::hypot(w_, h_);
    }

protected:
    void drawBetween(const QImage& from, const QImage& to, double t, QImage& out) override {
        const double d = hi_ - t * (hi_ - lo_);
        if (ny_ == 0.0) {
            drawEdgeFold(from, to, d, out);
            return;
        }
        const double S = shadow_;
        const PixelRows page(from);
        // Each row is walked from the side the page lifts off (i = 0 there is x = 0 for a page
        // lifted at the right, x = w - 1 for one lifted at the left): end frame, its shadow band,
        // the fold, the flap back to where it ends, then the start frame.
        const bool rightward = nx_ > 0;
        const double ax = std::abs(nx_);
        auto X = [&](int i) { return rightward ? i : w_ - 1 - i; };
        auto copySpan = [&](QRgb* o, const QRgb* src, int i0, int i1) { // i in [i0, i1)
            if (i1 <= i0) return;
            const int x0 = rightward ? i0 : w_ - i1;
            std::memcpy(o + x0, src + x0, std::size_t(i1 - i0) * 4);
        };
        for (int y = 0; y < h_; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(from.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(to.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            const double qy = y + 0.5;
            // s(i) = ax * (i + 0.5) + c is the distance past the fold, > 0 where the page is lifted.
            const double c = ny_ * qy - d + (rightward ? 0.0 : nx_ * w_);
            const double fold = std::clamp(-c / ax - 0.5, -2.0, w_ + 1.0);
            const int lifted = std::clamp(FloorToInt(fold) + 1, 0, w_);
            const int clear = std::clamp(FloorToInt(std::min(fold + S / ax, w_ + 1.0)) + 1, lifted, w_);
            for (int i = lifted; i < clear; ++i) {
                const double s = ax * (i + 0.5) + c;
                o[X(i)] = Shade(b[X(i)], unsigned(std::clamp(140 + 116 * s / S, 140.0, 256.0)));
            }
            copySpan(o, b, clear, w_);
            // The flap meets the fold where the fold crosses this row; in a row the fold misses
            // (tall frames) it may begin further in.
            bool onFlap = lifted < w_;
            int i = lifted - 1;
            for (; i >= 0; --i) {
                const int x = X(i);
                const double s = ax * (i + 0.5) + c;
                const int px = FloorToInt(x + 0.5 - 2 * s * nx_);
                const int py = FloorToInt(qy - 2 * s * ny_);
                if (px < 0 || px >= w_ || py < 0 || py >= h_) {
                    if (onFlap) break; // past the flap's far edge
                    o[x] = a[x];
                    continue;
                }
                onFlap = true;
                const double near = std::min(1.0, -s / (2 * S));
                o[x] = Shade(Mix(page.at(px, py), paper, 170), unsigned(200 + 56 * near));
            }
            copySpan(o, a, 0, i + 1);
        }
    }

private:
    // A fold parallel to the sides is the same in every row: its columns are worked out once
    // per frame, and each row only looks them up.
    void drawEdgeFold(const QImage& from, const QImage& to, double d, QImage& out) {
        const double S = shadow_;
        const bool rightward = nx_ > 0;
        const double c = -d + (rightward ? 0.0 : nx_ * w_);
        auto X = [&](int i) { return rightward ? i : w_ - 1 - i; };
        const double fold = std::clamp(-c - 0.5, -2.0, w_ + 1.0);
        const int lifted = std::clamp(FloorToInt(fold) + 1, 0, w_);
        const int clear = std::clamp(FloorToInt(std::min(fold + S, w_ + 1.0)) + 1, lifted, w_);
        columns_.resize(std::size_t(w_));
        for (int i = lifted; i < clear; ++i)
            columns_[std::size_t(i)].shade =
                unsigned(std::clamp(140 + 116 * (i + 0.5 + c) / S, 140.0, 256.0));
        int flapEnd = lifted; // the flap covers [flapEnd, lifted)
        for (int i = lifted - 1; i >= 0; --i) {
            const double s = i + 0.5 + c;
            const int px = FloorToInt(X(i) + 0.5 - 2 * s * nx_);
            if (px < 0 || px >= w_) break;
            // The back of the page: the picture mixed with paper, darker near the fold.
            const unsigned k = unsigned(200 + 56 * std::min(1.0, -s / (2 * S)));
            columns_[std::size_t(i)] = {px, (86 * k) >> 8, Shade(paper, (170 * k) >> 8) & 0xffffffu};
            flapEnd = i;
        }
        auto copySpan = [&](QRgb* o, const QRgb* src, int i0, int i1) {
            if (i1 <= i0) return;
            const int x0 = rightward ? i0 : w_ - i1;
            std::memcpy(o + x0, src + x0, std::size_t(i1 - i0) * 4);
        };
        for (int y = 0; y < h_; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(from.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(to.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int i = lifted; i < clear; ++i)
                o[X(i)] = Shade(b[X(i)], columns_[std::size_t(i)].shade);
            copySpan(o, b, clear, w_);
            for (int i = flapEnd; i < lifted; ++i) {
                const Column& col = columns_[std::size_t(i)];
                o[X(i)] = Shade(a[col.source], col.shade) + col.paper;
            }
            copySpan(o, a, 0, flapEnd);
        }
    }

    struct Column {
        int source = 0;     // flap: the start frame's column seen from behind
        unsigned shade = 0; // its weight, or the shadow's on the end frame
        QRgb paper = 0;     // flap: the paper's share, added
    };

    int w_, h_;
    double nx_, ny_, lo_, hi_, shadow_;
    std::vector<Column> columns_;
};

} // namespace

std::unique_ptr<EffectDrawer> MakeUnroll(Direction from, QSize size) {
    return std::make_unique<Unroll>(from, size);
}

std::unique_ptr<EffectDrawer> MakePageFlip(bool reverse, bool corner, QSize size) {
    return std::make_unique<PageFlip>(reverse, corner, size);
}

} // namespace velmora::motion
