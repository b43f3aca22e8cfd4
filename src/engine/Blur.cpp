#include "Blur.h"

#include "Parallel.h"
#include "RowWindow.h"
#include "WorkerPump.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace velmora {

namespace {

std::vector<double> GaussianWeights(int radius) {
    const double sigma = radius / 3.0;
    std::vector<double> w(2 * radius + 1);
    for (int k = -radius; k <= radius; ++k)
        w[k + radius] = std::exp(-(k * k) / (2.0 * sigma * sigma));
    return w;
}

// Sum of the weights that fall inside [0, size) around position i.
double InsideSum(const std::vector<double>& w, int radius, int i, int size) {
    double s = 0;
    for (int k = std::max(-radius, -i); k <= std::min(radius, size - 1 - i); ++k)
        s += w[k + radius];
    return s;
}

// Rows y0..y1 - 1 of the blur of a W x H picture of C interleaved channels. sourceRow(y, scratch)
// gives row y of the input. Kept in double; each channel is rounded once, after the vertical
// pass, so the result does not depend on C or on how the rows are split.
template <int C, typename SourceRow>
void BlurBand(int y0, int y1, int W, int H, int radius, const std::vector<double>& w, SourceRow&& sourceRow,
              uchar* bits, qsizetype bytesPerLine) {
    const std::size_t stride = std::size_t(W) * C;
    std::vector<uchar> scratch(stride);
    auto horizontal = [&](int y, double* m) {
        const uchar* in = sourceRow(y, scratch.data());
        for (int x = 0; x < W; ++x) {
            const int k0 = std::max(-radius, -x), k1 = std::min(radius, W - 1 - x);
            double acc[C] = {}, sum = 0;
            for (int k = k0; k <= k1; ++k) {
                const double wk = w[k + radius];
                const uchar* p = in + C * (x + k);
                for (int c = 0; c < C; ++c)
                    acc[c] += wk * p[c];
                sum += wk;
            }
            for (int c = 0; c < C; ++c)
                m[C * x + c] = acc[c] / sum;
        }
    };
    RowWindow window(2 * radius + 1, stride);
    std::vector<double> acc(stride);
    for (int y = y0; y < y1; ++y) {
        const int k0 = std::max(-radius, -y), k1 = std::min(radius, H - 1 - y);
        window.cover(y + k0, y + k1, horizontal);
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int k = k0; k <= k1; ++k) {
            const double wk = w[k + radius];
            const double* m = window.row(y + k);
            for (std::size_t i = 0; i < stride; ++i)
                acc[i] += wk * m[i];
        }
        const double sum = InsideSum(w, radius, y, H);
        uchar* o = bits + y * bytesPerLine;
        for (std::size_t i = 0; i < stride; ++i)
            o[i] = uchar(std::clamp(std::nearbyint(acc[i] / sum), 0.0, 255.0));
    }
}

// Rows per band of the pumped blur: each band recomputes 2 x radius rows of the horizontal pass,
// so bands stay long enough for that to cost little.
constexpr int PumpedBandRows = 128;

} // namespace

QImage GaussianBlur(const QImage& picture, int radius) {
    QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    if (src.isNull() || radius < 1) return src;
    const int W = src.width(), H = src.height();
    const auto w = GaussianWeights(radius);
    QImage out(W, H, QImage::Format_ARGB32);
    uchar* bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    ParallelRanges(H, 32, [&](int y0, int y1) {
        BlurBand<4>(
            y0, y1, W, H, radius, w, [&](int y, uchar*) { return src.constScanLine(y); }, bits, bytesPerLine);
    });
    return out;
}

QImage GaussianBlurRgb(const QImage& picture, int radius, const EngineHooks& hooks, int threads) {
    if (picture.isNull()) return QImage();
    if (radius < 1) return picture.convertToFormat(QImage::Format_RGB888);
    const int W = picture.width(), H = picture.height();
    const auto w = GaussianWeights(radius);
    const QImage::Format format = picture.format();
    // Rows are read as ARGB32 would give them, a row at a time on the workers, so the calling
    // thread never converts the whole picture.
    auto sourceRow = [&](int y, uchar* scratch) -> const uchar* {
        if (format == QImage::Format_RGB888) return picture.constScanLine(y);
        QImage converted;
        const uchar* bgra = nullptr;
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32) {
            bgra = picture.constScanLine(y);
        } else {
            converted = picture.copy(0, y, W, 1).convertToFormat(QImage::Format_ARGB32);
            bgra = converted.constScanLine(0);
        }
        const QRgb* px = reinterpret_cast<const QRgb*>(bgra);
        for (int x = 0; x < W; ++x) {
            scratch[3 * x] = uchar(qRed(px[x]));
            scratch[3 * x + 1] = uchar(qGreen(px[x]));
            scratch[3 * x + 2] = uchar(qBlue(px[x]));
        }
        return scratch;
    };
    QImage out(W, H, QImage::Format_RGB888);
    uchar* bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    const int bands = (H + PumpedBandRows - 1) / PumpedBandRows;
    const int workers = std::clamp(threads > 0 ? threads : int(std::thread::hardware_concurrency()), 1, 64);
    EngineHooks pumpOnly; // the progress gauge belongs to the steps around the blur
    pumpOnly.processEvents = hooks.processEvents;
    RunOnWorkers(bands, workers, 1, pumpOnly, [&](int band, int) {
        const int y0 = (band - 1) * PumpedBandRows;
        BlurBand<3>(y0, std::min(H, y0 + PumpedBandRows), W, H, radius, w, sourceRow, bits, bytesPerLine);
    });
    return out;
}

} // namespace velmora
