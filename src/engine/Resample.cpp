/*
 * Resizes pictures by nearest pixel or by weighted filters, either whole or as a band of rows from
 * the full-size result. The public functions settle null pictures and bad sizes and convert to
 * three bytes per pixel where the loops need it, then hand over to ResizeDraft or ResizeFiltered.
 * The filtered path computes weights for both axes, blends source rows horizontally into a sliding
 * window and combines those rows vertically. Positions are derived from the full target size,
 * never from the band, so bands made separately fit together without a seam.
 */
#include "Resample.h"

#include "Parallel.h"
#include "RowWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace velmora {

namespace {

struct Contributors {
    // The weights are not normalised; users divide by sum, which keeps the brightness right where
    // the kernel is cut off at the picture's border.
    int first = 0;
    std::vector<double> weights; // weights for source pixels first, first + 1, ...
    double sum = 1.0;
};

// Half open, so a source pixel exactly on the border between two output pixels counts for one of
// them, not both.
double BoxKernel(double t) {
    return (t >= -0.5 && t < 0.5) ? 1.0 : 0.0;
}

double TriangleKernel(double t) {
    t = std::fabs(t);
    return t < 1.0 ? 1.0 - t : 0.0;
}

double Sinc(double t) {
    // The limit at zero, where the formula below would divide 0 by 0.
    if (t == 0.0) return 1.0;
    const double a = std::numbers::pi * t;
    return std::sin(a) / a;
}

double LanczosKernel(double t) {
    return (t > -3.0 && t < 3.0) ? Sinc(t) * Sinc(t / 3.0) : 0.0;
}

// Cubic convolution (a = -0.5): what picture tools call "bicubic"; only ResizeBicubic uses it.
constexpr int CubicFilter = 5;

// The two pieces meet at 0 for t = 1 and the second reaches 0 at t = 2; between them the weight is
// negative, which sharpens edges.
double CubicKernel(double t) {
    t = std::fabs(t);
    if (t < 1.0) return (1.5 * t - 2.5) * t * t + 1.0;
    if (t < 2.0) return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    return 0.0;
}

// Has to match the range where Kernel is non-zero for the same filter: too small a radius would
// cut off contributing pixels.
double KernelRadius(int filter) {
    return filter == BoxFilter ? 0.5 : filter == LinearFilter ? 1.0 : filter == CubicFilter ? 2.0 : 3.0;
}

double Kernel(int filter, double t) {
    switch (filter) {
    case BoxFilter:
        return BoxKernel(t);
    case LinearFilter:
        return TriangleKernel(t);
    case CubicFilter:
        return CubicKernel(t);
    default:
        return LanczosKernel(t);
    }
}

// Weights of every output position along one axis; a reduction widens the kernel by the scale so
// that every source pixel contributes.
std::vector<Contributors> AxisWeights(int sourceSize, int targetSize, int filter) {
    // Halving 4 pixels to 2 with the box filter gives scale 2 and support 1. Output 0 has its
    // centre at 1.0, pixels 0 and 1 get weight 1 each, pixel 2 gets 0 and is dropped, and sum is
    // 2.
    const double scale = double(sourceSize) / targetSize;
    const double widen = std::max(1.0, scale);
    const double support = KernelRadius(filter) * widen;
    std::vector<Contributors> axis(targetSize);
    for (int x = 0; x < targetSize; ++x) {
        const double centre = (x + 0.5) * scale;
        const int lo = std::max(0, int(std::floor(centre - support)));
        const int hi = std::min(sourceSize - 1, int(std::ceil(centre + support)));
        Contributors& c = axis[x];
        double sum = 0.0;
        int first = -1;
        for (int i = lo; i <= hi; ++i) {
            const double w = Kernel(filter, (i + 0.5 - centre) / widen);
            // Only leading zeros are skipped. A zero between other weights must stay, because
            // weights[k] belongs to pixel first + k.
            if (w == 0.0 && first < 0) continue;
            if (first < 0) first = i;
            c.weights.push_back(w);
            sum += w;
        }
        while (!c.weights.empty() && c.weights.back() == 0.0)
            c.weights.pop_back();
        if (first < 0 || sum == 0.0) {
            // Only reachable through rounding at the kernel's edge: fall back to the nearest pixel.
            c.first = std::clamp(int(centre), 0, sourceSize - 1);
            c.weights.assign(1, 1.0);
            c.sum = 1.0;
        } else {
            c.first = first;
            c.sum = sum;
        }
    }
    return axis;
}

// The clamp is needed because the negative weights of the cubic and Lanczos kernels can push a
// result below 0 or above 255.
uchar ToByte(double v) {
    return uchar(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// Takes the source pixel under each output pixel's centre, in integers: from 5 columns to 2, the
// picks are 5 / 4 = 1 and 15 / 4 = 3. The 64-bit products keep large sizes from overflowing.
QImage ResizeDraft(const QImage& src, int width, int height, int firstRow, int rowCount) {
    QImage out(width, rowCount, QImage::Format_RGB888);
    const int sw = src.width(), sh = src.height();
    std::vector<int> columns(width);
    for (int x = 0; x < width; ++x)
        columns[x] = int(std::min<qint64>(sw - 1, (2LL * x + 1) * sw / (2LL * width)));
    for (int y = firstRow; y < firstRow + rowCount; ++y) {
        const int sy = int(std::min<qint64>(sh - 1, (2LL * y + 1) * sh / (2LL * height)));
        const uchar* in = src.constScanLine(sy);
        uchar* o = out.scanLine(y - firstRow);
        for (int x = 0; x < width; ++x) {
            const uchar* p = in + 3 * columns[x];
            o[3 * x] = p[0];
            o[3 * x + 1] = p[1];
            o[3 * x + 2] = p[2];
        }
    }
    return out;
}

QImage ResizeFiltered(const QImage& src, int width, int height, int filter, int firstRow, int rowCount) {
    const int sw = src.width(), sh = src.height();
    const auto across = AxisWeights(sw, width, filter);
    const auto down = AxisWeights(sh, height, filter);

    // Kept in double so that the picture is rounded once, at the end.
    auto horizontal = [&](int y, double* m) {
        const uchar* in = src.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const Contributors& c = across[x];
            const uchar* p = in + 3 * c.first;
            double r = 0, g = 0, b = 0;
            const std::size_t n = c.weights.size();
            for (std::size_t k = 0; k < n; ++k, p += 3) {
                const double w = c.weights[k];
                r += w * p[0];
                g += w * p[1];
                b += w * p[2];
            }
            m[3 * x] = r / c.sum;
            m[3 * x + 1] = g / c.sum;
            m[3 * x + 2] = b / c.sum;
        }
    };
    // The largest number of source rows that one output row blends sets the size of the row
    // window.
    std::size_t taps = 1;
    for (const Contributors& c : down)
        taps = std::max(taps, c.weights.size());

    QImage out(width, rowCount, QImage::Format_RGB888);
    // Fetched once before the rows are shared out, since bits() may detach the image; each range
    // then writes only its own rows.
    uchar* bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    const std::size_t stride = std::size_t(width) * 3;
    ParallelRanges(rowCount, 64, [&](int y0, int y1) {
        // Window and accumulator belong to one range, so ranges share nothing they write to except
        // separate rows of the output.
        RowWindow window(int(taps), stride);
        std::vector<double> acc(stride);
        for (int y = y0; y < y1; ++y) {
            // Row y of the band is row firstRow + y of the full-size picture, and the weights are
            // indexed by the latter.
            const Contributors& c = down[firstRow + y];
            const int n = int(c.weights.size());
            // Has to come before the row() calls below, which read the blended source rows
            // requested here.
            window.cover(c.first, c.first + n - 1, horizontal);
            std::fill(acc.begin(), acc.end(), 0.0);
            for (int k = 0; k < n; ++k) {
                const double w = c.weights[k];
                const double* m = window.row(c.first + k);
                for (std::size_t i = 0; i < stride; ++i)
                    acc[i] += w * m[i];
            }
            uchar* o = bits + y * bytesPerLine;
            for (std::size_t i = 0; i < stride; ++i)
                o[i] = ToByte(acc[i] / c.sum);
        }
    });
    return out;
}

} // namespace

QImage ResizePicture(const QImage& picture, int width, int height, int filter) {
    return ResizeRows(picture, width, height, filter, 0, height);
}

// A filter outside the range throws even for a null picture, since it is tested first. A null
// picture or an empty size gives a null image, while a band outside the target height throws.
QImage ResizeRows(const QImage& picture, int width, int height, int filter, int firstRow, int rowCount) {
    if (filter < DraftFilter || filter > LanczosFilter)
        throw std::invalid_argument("ResizePicture: filter must be 1..4");
    if (picture.isNull() || width < 1 || height < 1) return QImage();
    if (firstRow < 0 || rowCount < 1 || firstRow + rowCount > height)
        throw std::invalid_argument("ResizeRows: the rows lie outside the picture");
    const QImage src =
        picture.format() == QImage::Format_RGB888 ? picture : picture.convertToFormat(QImage::Format_RGB888);
    if (filter == DraftFilter) return ResizeDraft(src, width, height, firstRow, rowCount);
    return ResizeFiltered(src, width, height, filter, firstRow, rowCount);
}

// Calls ResizeFiltered directly because ResizeRows refuses CubicFilter, which lies outside its
// permitted range.
QImage ResizeBicubic(const QImage& picture, int width, int height) {
    if (picture.isNull() || width < 1 || height < 1) return QImage();
    const QImage src =
        picture.format() == QImage::Format_RGB888 ? picture : picture.convertToFormat(QImage::Format_RGB888);
    return ResizeFiltered(src, width, height, CubicFilter, 0, height);
}

// Keeps the picture's pixel format, and at an unchanged size returns the picture itself, sharing
// its pixels.
QImage StretchNearest(const QImage& picture, int width, int height) {
    if (picture.isNull() || width < 1 || height < 1) return QImage();
    if (picture.width() == width && picture.height() == height) return picture;
    const int sw = picture.width(), sh = picture.height();
    const int bpp = picture.depth() / 8;
    // Pixels smaller than a byte cannot be copied bytewise, so such pictures come back as RGB888
    // instead of their own format.
    if (bpp < 1) return ResizeDraft(picture.convertToFormat(QImage::Format_RGB888), width, height, 0, height);
    QImage out(width, height, picture.format());
    // Indexed formats copy palette indices, which mean nothing without the source's colour table.
    out.setColorTable(picture.colorTable());
    std::vector<int> columns(width);
    for (int x = 0; x < width; ++x)
        columns[x] = int(std::min<qint64>(sw - 1, (2LL * x + 1) * sw / (2LL * width)));
    for (int y = 0; y < height; ++y) {
        const int sy = int(std::min<qint64>(sh - 1, (2LL * y + 1) * sh / (2LL * height)));
        const uchar* in = picture.constScanLine(sy);
        uchar* o = out.scanLine(y);
        for (int x = 0; x < width; ++x)
            std::copy_n(in + bpp * columns[x], bpp, o + bpp * x);
    }
    return out;
}

} // namespace velmora
