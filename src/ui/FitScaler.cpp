/*
 * Resizes RGB32 pictures with weights that are worked out once for a pair of sizes. setSizes comes
 * first: for each target column and row it stores a run of source pixels and their integer
 * weights. scale and scaleInBands check the pictures against those sizes and leave the work to
 * scaleRect, which blends across into 16-bit rows and then down into the target. affected answers
 * the reverse question, which target pixels a changed source area touches. The scratch buffers
 * belong to the object and are reused, so one object must not run two scalings at the same time.
 */
#include "ui/FitScaler.h"

#include "engine/Parallel.h"

#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

// Fixed-point 1.0 for the weights. The two passes together multiply by 256 * 256 = 65536, which
// the shift by 16 in scaleRect takes out again.
constexpr int One = 256;

// Quantises weights by rounding their running sum: they sum to exactly One and none goes negative.
void appendWeights(const std::vector<double>& real, std::vector<uint16_t>& out) {
    double total = 0;
    for (double w : real)
        total += w;
    double running = 0;
    int previous = 0;
    for (double w : real) {
        running += w;
        // Three equal weights reach 85, 171 and 256 and are stored as 85, 86 and 85. Rounded one
        // by one they would be 85 each, 255 in all, and the picture would darken slightly.
        const int reached = int(std::nearbyint(running / total * One));
        out.push_back(uint16_t(reached - previous));
        previous = reached;
    }
}

} // namespace

FitScaler::Axis FitScaler::buildAxis(int sourceLength, int targetLength) {
    Axis axis;
    axis.taps.resize(size_t(targetLength));
    // Source pixels per target pixel. From 1 upwards each target pixel averages the span it
    // covers; below 1 it blends two neighbours.
    const double step = double(sourceLength) / targetLength;
    std::vector<double> real;
    for (int t = 0; t < targetLength; ++t) {
        real.clear();
        Taps& taps = axis.taps[size_t(t)];
        taps.offset = int(axis.weights.size());
        if (step >= 1.0) {
            // Area: the source span [t * step, (t + 1) * step) in parts of whole pixels.
            const double from = t * step, to = std::min<double>(sourceLength, (t + 1) * step);
            // Shrinking 5 pixels to 2 has a step of 2.5. Target pixel 1 covers 2.5 to 5: half of
            // pixel 2 and all of 3 and 4, so the weights are 0.2, 0.4 and 0.4.
            taps.first = int(std::floor(from));
            for (int s = taps.first; s < sourceLength && s < to; ++s)
                real.push_back((std::min<double>(s + 1, to) - std::max<double>(s, from)) / step);
        } else {
            // The halves line up pixel centres, and the clamp holds the ends on the edge pixels.
            // Enlarging 2 to 4 gives -0.25, 0.25, 0.75 and 1.25, clamped to 0, 0.25, 0.75 and 1.
            const double centre = std::clamp((t + 0.5) * step - 0.5, 0.0, double(sourceLength - 1));
            taps.first = int(std::floor(centre));
            const double f = centre - taps.first;
            real.push_back(1.0 - f);
            // On the last source pixel the clamp has made f 0, so the single weight of 1 is
            // complete without a neighbour.
            if (taps.first + 1 < sourceLength) real.push_back(f);
        }
        taps.count = int(real.size());
        appendWeights(real, axis.weights);
    }
    return axis;
}

void FitScaler::setSizes(QSize source, QSize target) {
    source_ = source;
    target_ = target;
    x_ = {};
    y_ = {};
    // Leaves both axes without taps and keeps a zero target length out of the division in
    // buildAxis.
    if (isEmpty()) return;
    x_ = buildAxis(source.width(), target.width());
    y_ = buildAxis(source.height(), target.height());
}

std::pair<int, int> FitScaler::affectedRange(const Axis& axis, int from, int to) {
    // Taps only move forward along the axis, so the range is one run.
    int lo = -1, hi = -2;
    for (int t = 0; t < int(axis.taps.size()); ++t) {
        const Taps& taps = axis.taps[size_t(t)];
        if (taps.first + taps.count - 1 < from) continue;
        if (taps.first > to) break;
        if (lo < 0) lo = t;
        hi = t;
    }
    // Both ends are inclusive. A lower end of -1 means that no target pixel uses the range, which
    // affected tests for.
    return {lo, hi};
}

// The result can be wider than plain scaling of the rectangle suggests: when 5 pixels shrink to 2,
// source pixel 2 feeds both target pixels.
QRect FitScaler::affected(const QRect& sourceRect) const {
    const QRect r = sourceRect.intersected(QRect(QPoint(), source_));
    if (isEmpty() || r.isEmpty()) return {};
    const auto [x0, x1] = affectedRange(x_, r.left(), r.right());
    const auto [y0, y1] = affectedRange(y_, r.top(), r.bottom());
    if (x0 < 0 || y0 < 0) return {};
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

void FitScaler::check(const QImage& source, const QImage& target) const {
    if (source.size() != source_ || target.size() != target_ || source.format() != QImage::Format_RGB32 ||
        target.format() != QImage::Format_RGB32)
        throw std::logic_error("FitScaler: pictures differ from the prepared sizes");
}

void FitScaler::scale(const QImage& source, QImage& target, const QRect& targetRect) const {
    check(source, target);
    if (scratch_.empty()) scratch_.resize(1);
    scaleRect(source, target.bits(), target.bytesPerLine(), targetRect, scratch_[0]);
}

void FitScaler::scaleInBands(const QImage& source, QImage& target, int bands, QThreadPool* pool) const {
    check(source, target);
    if (isEmpty()) return;
    // At most one band per target row, so no band is empty.
    bands = std::clamp(bands, 1, target_.height());
    // Grown before the jobs start, because resizing while they run would move the buffers they are
    // using.
    if (int(scratch_.size()) < bands) scratch_.resize(size_t(bands));
    // Row addresses are taken here once: scanLine() on several threads would race in its detach.
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();

    // A busy pool only means this thread does more of the bands.
    ShareJobs(bands, pool, [&](int b) {
        // Each band ends where the next begins: 10 rows in 3 bands give 0 to 3, 3 to 6 and 6 to
        // 10. The 64-bit product cannot overflow.
        const int top = int(qint64(target_.height()) * b / bands);
        const int bottom = int(qint64(target_.height()) * (b + 1) / bands);
        scaleRect(source, bits, stride, QRect(0, top, target_.width(), bottom - top), scratch_[size_t(b)]);
    });
}

void FitScaler::scaleRect(const QImage& source, uchar* target, qsizetype stride, const QRect& targetRect,
                          Scratch& scratch) const {
    const QRect r = targetRect.intersected(QRect(QPoint(), target_));
    if (r.isEmpty()) return;
    std::vector<uint16_t>& rows = scratch.rows;
    std::vector<uint32_t>& acc = scratch.acc;

    // Only the source rows that this rectangle needs are blended; row 0 of the buffer is source
    // row rowFirst.
    const int rowFirst = y_.taps[size_t(r.top())].first;
    const Taps& lastRow = y_.taps[size_t(r.bottom())];
    const int rowCount = lastRow.first + lastRow.count - rowFirst;
    const int w = r.width();
    rows.resize(size_t(rowCount) * size_t(w) * 3);

    // Horizontal pass; sums stay below 256 x 255 and fit 16 bits without rounding.
    for (int sy = 0; sy < rowCount; ++sy) {
        const auto* in = reinterpret_cast<const uint32_t*>(source.constScanLine(rowFirst + sy));
        uint16_t* out = rows.data() + size_t(sy) * size_t(w) * 3;
        for (int i = 0; i < w; ++i) {
            const Taps& taps = x_.taps[size_t(r.left() + i)];
            const uint16_t* wt = x_.weights.data() + taps.offset;
            const uint32_t* px = in + taps.first;
            uint32_t b = 0, g = 0, rd = 0;
            for (int k = 0; k < taps.count; ++k) {
                b += wt[k] * (px[k] & 0xff);
                g += wt[k] * ((px[k] >> 8) & 0xff);
                rd += wt[k] * ((px[k] >> 16) & 0xff);
            }
            out[3 * i] = uint16_t(b);
            out[3 * i + 1] = uint16_t(g);
            out[3 * i + 2] = uint16_t(rd);
        }
    }
    acc.resize(size_t(w) * 3);
    for (int ty = r.top(); ty <= r.bottom(); ++ty) {
        const Taps& taps = y_.taps[size_t(ty)];
        const uint16_t* wt = y_.weights.data() + taps.offset;
        // Starts each sum at half of 65536, so that the shift below rounds to nearest instead of
        // cutting off. Full white gives 255 * 65536 + 32768, which still shifts down to 255.
        std::fill(acc.begin(), acc.end(), 1u << 15);
        for (int k = 0; k < taps.count; ++k) {
            const uint16_t* h = rows.data() + size_t(taps.first - rowFirst + k) * size_t(w) * 3;
            const uint32_t weight = wt[k];
            for (size_t i = 0; i < acc.size(); ++i)
                acc[i] += weight * h[i];
        }
        auto* out = reinterpret_cast<uint32_t*>(target + ty * stride) + r.left();
        for (int i = 0; i < w; ++i)
            out[i] = 0xff000000u | ((acc[3 * i + 2] >> 16) << 16) | ((acc[3 * i + 1] >> 16) << 8) |
                     (acc[3 * i] >> 16);
    }
}

QImage FitScaler::scaled(const QImage& source) const {
    QImage target(target_, QImage::Format_RGB32);
    if (!isEmpty()) scale(source, target, target.rect());
    return target;
}

} // namespace velmora
