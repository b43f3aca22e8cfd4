#include "Frames.h"

#include "PictureRead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velmora {

namespace {

constexpr uchar White = 255;
constexpr int FrameWhite = 250; // the three white frames

struct ItemShape {
    int border;
    int whiteFrom; // pixels from the outer edge where the built-in picture turns white; 0 = flat
};
constexpr std::array<ItemShape, 8> Items = {{
    {0, 0},   // no frame
    {16, 15}, // fragile (48 x 48)
    {20, 18}, // normal (60 x 60)
    {24, 21}, // robust (72 x 72)
    {8, 5},   // simple (24 x 24)
    {4, 0},   // simple white
    {9, 0},   // normal white
    {12, 0},  // firm white
}};

uchar Lerp(double from, double to, double t) {
    return uchar(std::clamp(std::nearbyint(from + (to - from) * t), 0.0, 255.0));
}

// Distance of a pixel's centre inside the outline of a size x size square whose corners are
// rounded with radius r; negative outside the rounding.
double InsetDistance(int x, int y, int size, double r) {
    const double px = x + 0.5, py = y + 0.5;
    const double dx = std::min(px, size - px), dy = std::min(py, size - py);
    if (dx < r && dy < r) return r - std::hypot(r - dx, r - dy);
    return std::min(dx, dy);
}

// Softens the rounded outline against the white the frame sits on.
uchar OverWhite(double level, double inset) {
    return Lerp(White, level, std::clamp(inset + 0.5, 0.0, 1.0));
}

void FillGrey(uchar* p, uchar v) {
    p[0] = p[1] = p[2] = v;
}

// Thin dark frame: rings of fixed greys, a soft edge, rounded corners.
QImage ThinFrame(int size, int whiteFrom) {
    static constexpr int rings[] = {88, 82, 70, 126, 217};
    static_assert(std::size(rings) == 5);
    constexpr double radius = 6;
    QImage img(size, size, QImage::Format_RGB888);
    for (int y = 0; y < size; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < size; ++x, p += 3) {
            const double d = InsetDistance(x, y, size, radius);
            const int ring = int(std::floor(std::max(d, 0.0)));
            FillGrey(p, ring >= whiteFrom ? White : OverWhite(rings[std::min(ring, 4)], d));
        }
    }
    return img;
}

// Bevelled frame lit from above: light top, mid-grey left, right and bottom darkening towards the
// outside, mitred at the corners, then a bright rim up to the white inside.
QImage BevelFrame(int size, int whiteFrom) {
    const int rim = std::max(3, whiteFrom / 5);
    const int bevel = whiteFrom - rim;
    constexpr double radius = 3;
    auto face = [&](int side, double t) -> double { // t: 0 at the outer edge, 1 at the rim
        switch (side) {
        case 0:
            return 196 + 10 * t; // top
        case 1:
            return 155 + 10 * t; // left
        case 2:
            return 50 + 50 * t; // right
        default:
            return 30 + 70 * t; // bottom
        }
    };
    QImage img(size, size, QImage::Format_RGB888);
    for (int y = 0; y < size; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < size; ++x, p += 3) {
            const int dist[4] = {y, x, size - 1 - x, size - 1 - y};
            const int m = *std::min_element(dist, dist + 4);
            if (m >= whiteFrom) {
                FillGrey(p, White);
                continue;
            }
            double level;
            if (m >= bevel) {
                level = 230 + 20.0 * (m - bevel) / std::max(1, rim - 1);
            } else {
                const double t = bevel > 1 ? double(m) / (bevel - 1) : 1.0;
                double sum = 0;
                int faces = 0;
                for (int side = 0; side < 4; ++side)
                    if (dist[side] == m) {
                        sum += face(side, t);
                        ++faces;
                    }
                level = sum / faces; // the mitre's diagonal takes the mean of both faces
            }
            FillGrey(p, OverWhite(level, InsetDistance(x, y, size, radius)));
        }
    }
    return img;
}

// Column (or row) of the source for each canvas column: corners 1:1, the middle stretched by the
// nearest pixel. The far corner wins where a canvas narrower than 2c makes the corners overlap.
std::vector<int> SliceMap(int canvas, int c, int size) {
    std::vector<int> map(size_t(std::max(canvas, 0)));
    const int middle = canvas - 2 * c, sourceMiddle = size - 2 * c;
    for (int d = 0; d < canvas; ++d) {
        if (d >= canvas - c)
            map[d] = size - c + (d - (canvas - c));
        else if (d < c)
            map[d] = d;
        else
            map[d] = c + int((2LL * (d - c) + 1) * sourceMiddle / (2LL * middle));
    }
    return map;
}

} // namespace

int BuiltInFrameBorder(int item) {
    return item >= 0 && item < int(Items.size()) ? Items[item].border : 0;
}

QImage BuiltInFramePicture(int item) {
    if (item <= NoFrameItem || item >= int(Items.size())) return {};
    const ItemShape shape = Items[item];
    const int size = 3 * shape.border;
    if (shape.whiteFrom == 0) {
        QImage flat(size, size, QImage::Format_RGB888);
        flat.fill(QColor(FrameWhite, FrameWhite, FrameWhite));
        return flat;
    }
    return item == 4 ? ThinFrame(size, shape.whiteFrom) : BevelFrame(size, shape.whiteFrom);
}

PhotoFrame ReadPhotoFrame(const QImage& png) {
    PhotoFrame frame;
    if (png.isNull()) return frame;
    frame.picture = QImage(png.size(), QImage::Format_RGB888);
    // Straight (not premultiplied) colours: the colour of a transparent pixel is kept as drawn.
    const QImage argb = png.convertToFormat(QImage::Format_ARGB32);
    int leftmost = png.width();
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = frame.picture.scanLine(y);
        for (int x = 0; x < argb.width(); ++x, out += 3) {
            out[0] = uchar(qRed(in[x]));
            out[1] = uchar(qGreen(in[x]));
            out[2] = uchar(qBlue(in[x]));
            if (x < leftmost && qAlpha(in[x]) == 0) leftmost = x;
        }
    }
    frame.border = leftmost + 1;
    const bool hasInside = png.hasAlphaChannel() && leftmost < png.width();
    frame.problem = hasInside && 2 * frame.border < png.width() ? PhotoFrameProblem::None
                                                                : PhotoFrameProblem::NoTransparentInside;
    if (!frame.usable()) frame.border = 0;
    return frame;
}

PhotoFrame LoadPhotoFrame(const QString& path) {
    return ReadPhotoFrame(ReadPictureFile(path));
}

void NineSliceCopy(const QImage& source, int c, int size, QImage& canvas) {
    if (c <= 0 || source.isNull() || canvas.isNull()) return;
    const QImage src = source.convertToFormat(QImage::Format_RGB888);
    if (canvas.format() != QImage::Format_RGB888) canvas = canvas.convertToFormat(QImage::Format_RGB888);
    const int W = canvas.width(), H = canvas.height();
    const std::vector<int> mapX = SliceMap(W, c, size), mapY = SliceMap(H, c, size);
    for (int y = 0; y < H; ++y) {
        const int sy = mapY[y];
        if (sy < 0 || sy >= src.height()) continue;
        const bool centreRow = y >= c && y < H - c;
        const uchar* in = src.constScanLine(sy);
        uchar* out = canvas.scanLine(y);
        for (int x = 0; x < W; ++x) {
            if (centreRow && x >= c && x < W - c) {
                x = W - c - 1; // jump over the centre
                continue;
            }
            const int sx = mapX[x];
            if (sx < 0 || sx >= src.width()) continue;
            std::copy_n(in + 3 * sx, 3, out + 3 * x);
        }
    }
}

CellFrame BuildCellFrame(int item, QSize startTile, const PhotoFrame& photo) {
    CellFrame frame;
    if (startTile.width() <= 0 || startTile.height() <= 0) return frame;
    frame.frameBitmap = QImage(startTile, QImage::Format_RGB888);
    frame.frameBitmap.fill(Qt::white);
    if (item == PhotoFrameItem) {
        frame.problem = photo.problem;
        if (!photo.usable()) return frame;
        frame.frameBorder = photo.border;
        NineSliceCopy(photo.picture, photo.border, photo.picture.width(), frame.frameBitmap);
        return frame;
    }
    const int c = BuiltInFrameBorder(item);
    if (c == 0) return frame;
    frame.frameBorder = c;
    NineSliceCopy(BuiltInFramePicture(item), c, 3 * c, frame.frameBitmap);
    return frame;
}

} // namespace velmora
