// A cube turning one face away and the next one in: flat (both faces squeezed to fill the frame)
// or seen in perspective (faces foreshortened, the cube drawing back while it turns).
#include "media/transitions/MotionDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace velmora::motion {

namespace {

constexpr double quarter = std::numbers::pi / 2;

unsigned faceShade(double angle) {
    return unsigned(std::lround(256 * (0.45 + 0.55 * std::cos(angle))));
}

class FlatCube : public MotionDrawer {
public:
    FlatCube(Direction from, QSize size) : from_(from), w_(size.width()), h_(size.height()) {}

protected:
    void drawBetween(const QImage& from, const QImage& to, double t, QImage& out) override {
        const double phi = t * quarter;
        const double share = std::sin(phi) / (std::sin(phi) + std::cos(phi)); // of the end face
        const QRect all(0, 0, w_, h_);
        const double W = w_, H = h_;
        const unsigned inShade = faceShade(quarter - phi), outShade = faceShade(phi);
        if (from_.dx < 0) {
            DrawScaled(to, all, QRectF(0, 0, share * W, H), out, inShade);
            DrawScaled(from, all, QRectF(share * W, 0, (1 - share) * W, H), out, outShade);
        } else if (from_.dx > 0) {
            DrawScaled(from, all, QRectF(0, 0, (1 - share) * W, H), out, outShade);
            DrawScaled(to, all, QRectF((1 - share) * W, 0, share * W, H), out, inShade);
        } else if (from_.dy < 0) {
            DrawScaled(to, all, QRectF(0, 0, W, share * H), out, inShade);
            DrawScaled(from, all, QRectF(0, share * H, W, (1 - share) * H), out, outShade);
        } else {
            DrawScaled(from, all, QRectF(0, 0, W, (1 - share) * H), out, outShade);
            DrawScaled(to, all, QRectF(0, (1 - share) * H, W, share * H), out, inShade);
        }
    }

private:
    Direction from_;
    int w_, h_;
};

// Worked out along the turning axis ("along": x for left/right, y for top/bottom): for each line
// across it, which face shows, which line of that face and how much it is shrunk by distance.
class PerspectiveCube : public MotionDrawer {
public:
    PerspectiveCube(Direction from, QSize size)
        : from_(from), w_(size.width()), h_(size.height()), along_(from.dx ? w_ : h_),
          across_(from.dx ? h_ : w_) {
        focal_ = 1.5 * std::max(w_, h_);
        lines_.resize(std::size_t(along_));
        cursor_.resize(std::size_t(along_));
        step_.resize(std::size_t(along_));
        column_.resize(std::size_t(along_));
        direct_.resize(std::size_t(along_));
        pitch_.resize(std::size_t(along_));
    }

protected:
    void drawBetween(const QImage& from, const QImage& to, double t, QImage& out) override {
        layOut(t);
        if (from_.dx)
            drawColumns(from, to, out);
        else
            drawRows(from, to, out);
    }

private:
    struct Line {
        signed char face = -1; // -1 none, 0 start frame, 1 end frame
        int source = 0;        // line of that face
        double inverse = 1.0;  // across-axis source step per output pixel
        unsigned shade = 0;    // 0 where no face shows
    };

    void layOut(double t) {
        const double L = along_, half = L / 2;
        const double phi = t * quarter;
        const double sigma = (from_.dx ? from_.dx : from_.dy) < 0 ? 1.0 : -1.0; // end face from the low side
        const double c = std::cos(sigma * phi), s = std::sin(sigma * phi);
        const double depth = focal_ + half + 0.35 * L * std::sin(t * std::numbers::pi);
        auto turn = [&](double X, double Z) { return std::pair{X * c - Z * s, X * s + Z * c}; };
        // Each face from its texture's first line to its last.
        struct Face {
            std::pair<double, double> p0, p1;
            unsigned shade;
        };
        const Face faces[2] = {
            {turn(-half, -half), turn(half, -half), faceShade(phi)},
            {sigma > 0 ? turn(-half, half) : turn(half, -half),
             sigma > 0 ? turn(-half, -half) : turn(half, half), faceShade(quarter - phi)},
        };
        for (int i = 0; i < along_; ++i) {
            Line line;
            const double a = i + 0.5 - half;
            for (int f = 0; f < 2; ++f) {
                const auto [X0, Z0] = faces[f].p0;
                const auto [X1, Z1] = faces[f].p1;
                const double a0 = focal_ * X0 / (Z0 + depth), a1 = focal_ * X1 / (Z1 + depth);
                if (!(a1 > a0) || a < a0 || a >= a1) continue; // turned away, or not on this line
                const double dX = X1 - X0, dZ = Z1 - Z0;
                const double u = (a * (Z0 + depth) - focal_ * X0) / (focal_ * dX - a * dZ);
                const double z = Z0 + u * dZ + depth;
                line.face = static_cast<signed char>(f);
                line.source = std::clamp(int(std::floor(u * L)), 0, along_ - 1);
                line.inverse = z / focal_;
                line.shade = faces[f].shade;
                break;
            }
            lines_[std::size_t(i)] = line;
        }
    }

    // Left/right: one face column per output column, its rows stretched about the middle. While
    // the columns are stretched nearly alike an output row reads nearly one source row, so until
    // the faces are turned (below) such frames are drawn row by row. Otherwise a column's pixels lie a whole
    // row apart and most reads would miss the cache; so the faces are turned on their side
    // (columns become rows) a few blocks of columns per frame, from the first frame on, and
    // turned columns are read in sequence.
    void drawColumns(const QImage& from, const QImage& to, QImage& out) {
        constexpr double one = 65536.0;
        const double mid = across_ / 2.0;
        const QImage* faces[2] = {&from, &to};
        for (int f = 0; f < 2; ++f) {
            if (turned_[f].key != faces[f]->cacheKey() || !turned_[f].pixels) {
                turned_[f].key = faces[f]->cacheKey();
                if (!turned_[f].pixels) turned_[f].pixels.reset(new QRgb[std::size_t(w_) * std::size_t(h_)]);
                turned_[f].ready.assign(std::size_t((w_ + block - 1) / block), false);
            }
        }
        int first = along_, last = 0;
        int budget = 3; // blocks turned per frame: about what one frame can spare
        double lowest = 1e9, highest = 0;
        bool allTurned = true;
        for (int x = 0; x < along_; ++x) {
            const std::size_t i = std::size_t(x);
            const Line& l = lines_[i];
            if (l.face < 0) {
                column_[i] = direct_[i] = nullptr;
                cursor_[i] = step_[i] = 0;
                continue;
            }
            first = std::min(first, x);
            last = x + 1;
            Turned& face = turned_[l.face];
            const std::size_t b = std::size_t(l.source / block);
            if (!face.ready[b] && budget > 0) {
                turnBlock(*faces[l.face], face, int(b));
                --budget;
            }
            if (face.ready[b]) {
                column_[i] = face.pixels.get() + std::size_t(l.source) * std::size_t(h_);
                pitch_[i] = 1;
            } else {
                column_[i] = reinterpret_cast<const QRgb*>(faces[l.face]->constBits()) + l.source;
                pitch_[i] = faces[l.face]->bytesPerLine() / 4;
                allTurned = false;
            }
            direct_[i] = reinterpret_cast<const QRgb*>(faces[l.face]->constBits()) + l.source;
            cursor_[i] = std::int32_t(std::lround((mid + (0.5 - mid) * l.inverse) * one));
            step_[i] = std::int32_t(std::lround(l.inverse * one));
            lowest = std::min(lowest, l.inverse);
            highest = std::max(highest, l.inverse);
        }
        if (!allTurned && highest - lowest < 0.08) {
            drawRowsInPlace(first, last, from.bytesPerLine() / 4, out);
            return;
        }
        for (int y = 0; y < h_; ++y) {
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            std::fill(o, o + std::min(first, w_), 0xff000000u);
            if (last > 0) std::fill(o + last, o + w_, 0xff000000u);
        }
        // Column by column down narrow strips: the strip's output rows stay in the cache while
        // its columns are written.
        uchar* bits = out.bits();
        const qsizetype stride = out.bytesPerLine();
        constexpr int strip = 32;
        for (int x0 = first; x0 < last; x0 += strip) {
            const int x1 = std::min(last, x0 + strip);
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = std::size_t(x);
                const std::int64_t c0 = cursor_[i], step = step_[i];
                const unsigned k = lines_[i].shade;
                // Rows whose source row lies inside the face; black above and below.
                int y0 = h_, y1 = h_;
                if (k && step > 0) {
                    const std::int64_t end = std::int64_t(h_) << 16;
                    y0 = int(std::clamp<std::int64_t>(c0 >= 0 ? 0 : (-c0 + step - 1) / step, 0, h_));
                    y1 = int(std::clamp<std::int64_t>(c0 >= end ? 0 : (end - c0 + step - 1) / step, y0, h_));
                }
                uchar* o = bits + qsizetype(x) * 4;
                const QRgb* col = column_[i];
                const qsizetype pitch = pitch_[i];
                int y = 0;
                for (; y < y0; ++y)
                    *reinterpret_cast<QRgb*>(o + y * stride) = 0xff000000u;
                std::int64_t cur = c0 + std::int64_t(y0) * step;
                for (; y < y1; ++y, cur += step)
                    *reinterpret_cast<QRgb*>(o + y * stride) = Shade(col[(cur >> 16) * pitch], k);
                for (; y < h_; ++y)
                    *reinterpret_cast<QRgb*>(o + y * stride) = 0xff000000u;
            }
        }
    }

    void drawRowsInPlace(int first, int last, qsizetype pitch, QImage& out) {
        for (int y = 0; y < h_; ++y) {
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            std::fill(o, o + std::min(first, w_), 0xff000000u);
            if (last > 0) std::fill(o + last, o + w_, 0xff000000u);
            for (int x = first; x < last; ++x) {
                const std::size_t i = std::size_t(x);
                const int sy = int((std::int64_t(cursor_[i]) + std::int64_t(y) * step_[i]) >> 16);
                const unsigned k = lines_[i].shade;
                o[x] = unsigned(sy) < unsigned(h_) && k ? Shade(direct_[i][sy * pitch], k) : 0xff000000u;
            }
        }
    }

    // A picture's columns as rows, filled a block of columns at a time.
    struct Turned {
        qint64 key = 0;
        std::unique_ptr<QRgb[]> pixels; // not cleared: every block is written before it is read
        std::vector<bool> ready;
    };
    static constexpr int block = 64;

    void turnBlock(const QImage& src, Turned& t, int b) const {
        if (t.ready[std::size_t(b)]) return;
        t.ready[std::size_t(b)] = true;
        const int x0 = b * block, x1 = std::min(w_, x0 + block);
        const PixelRows rows(src);
        // Sixteen rows at a time, so each turned row gets whole cache lines.
        for (int y0 = 0; y0 < h_; y0 += 16) {
            const int y1 = std::min(h_, y0 + 16);
            for (int x = x0; x < x1; ++x) {
                QRgb* d = t.pixels.get() + std::size_t(x) * std::size_t(h_);
                for (int y = y0; y < y1; ++y)
                    d[y] = rows.at(x, y);
            }
        }
    }

    // Top/bottom: one face row per output row, its pixels stretched about the middle.
    void drawRows(const QImage& from, const QImage& to, QImage& out) {
        constexpr double one = 65536.0;
        const double mid = across_ / 2.0;
        const QImage* src[2] = {&from, &to};
        for (int y = 0; y < h_; ++y) {
            const Line& l = lines_[std::size_t(y)];
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            if (l.face < 0) {
                std::fill(o, o + w_, 0xff000000u);
                continue;
            }
            const auto* s = reinterpret_cast<const QRgb*>(src[l.face]->constScanLine(l.source));
            auto sx = std::int64_t(std::llround((mid + (0.5 - mid) * l.inverse) * one));
            const auto step = std::int64_t(std::llround(l.inverse * one));
            for (int x = 0; x < w_; ++x, sx += step) {
                const int ix = int(sx >> 16);
                o[x] = ix < 0 || ix >= w_ ? 0xff000000u : Shade(s[ix], l.shade);
            }
        }
    }

    Direction from_;
    int w_, h_, along_, across_;
    double focal_;
    std::vector<Line> lines_;
    std::vector<std::int32_t> cursor_, step_;
    std::vector<const QRgb*> column_, direct_;
    std::vector<qsizetype> pitch_; // of a column's pixels: 1 when turned, else a row
    Turned turned_[2];
};

} // namespace

std::unique_ptr<EffectDrawer> MakeCube(Direction from, bool perspective, QSize size) {
    if (perspective) return std::make_unique<PerspectiveCube>(from, size);
    return std::make_unique<FlatCube>(from, size);
}

} // namespace velmora::motion
