#include "Blur.h"

#include "Parallel.h"
#include "RowWindow.h"

#include <algorithm>
#include <cmath>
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

} // namespace

QImage GaussianBlur(const QImage& picture, int radius) {
    QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    if (src.isNull() || radius < 1) return src;
    const int W = src.width(), H = src.height();
    const auto w = GaussianWeights(radius);

    // Kept in double; the picture is rounded once, after the vertical pass.
    auto horizontal = [&](int y, double* m) {
        const uchar* in = src.constScanLine(y);
        for (int x = 0; x < W; ++x) {
            const int k0 = std::max(-radius, -x), k1 = std::min(radius, W - 1 - x);
            double acc[4] = {0, 0, 0, 0}, sum = 0;
            for (int k = k0; k <= k1; ++k) {
                const double wk = w[k + radius];
                const uchar* p = in + 4 * (x + k);
                acc[0] += wk * p[0];
                acc[1] += wk * p[1];
                acc[2] += wk * p[2];
                acc[3] += wk * p[3];
                sum += wk;
            }
            for (int c = 0; c < 4; ++c)
                m[4 * x + c] = acc[c] / sum;
        }
    };

    QImage out(W, H, QImage::Format_ARGB32);
    uchar* bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    const std::size_t stride = std::size_t(W) * 4;
    ParallelRanges(H, 32, [&](int y0, int y1) {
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
    });
    return out;
}

} // namespace velmora
