#pragma once
// Row-loop drawing for the moving transitions: whole pictures or parts of them placed, scaled or
// turned on the output frame with nearest sampling. QPainter's smooth transforms cost more than a
// frame's budget at full HD; these stay within it.

#include <QImage>
#include <QRect>
#include <QRectF>

namespace velmora::motion {

// 256 keeps a pixel as it is, lower darkens it.
inline QRgb Shade(QRgb p, unsigned k) {
    const unsigned rb = ((p & 0xff00ff) * k >> 8) & 0xff00ff;
    const unsigned g = ((p & 0x00ff00) * k >> 8) & 0x00ff00;
    return 0xff000000u | rb | g;
}

// w in 0..256: 0 keeps a, 256 gives b.
inline QRgb Mix(QRgb a, QRgb b, unsigned w) {
    const unsigned iw = 256 - w;
    const unsigned rb = (((a & 0xff00ff) * iw + (b & 0xff00ff) * w) >> 8) & 0xff00ff;
    const unsigned g = (((a & 0x00ff00) * iw + (b & 0x00ff00) * w) >> 8) & 0x00ff00;
    return 0xff000000u | rb | g;
}

// A picture's pixel by row and column without a call per pixel.
class PixelRows {
public:
    explicit PixelRows(const QImage& img) : bits_(img.constBits()), stride_(img.bytesPerLine()) {}
    const QRgb* row(int y) const { return reinterpret_cast<const QRgb*>(bits_ + qsizetype(y) * stride_); }
    QRgb at(int x, int y) const { return row(y)[x]; }

private:
    const uchar* bits_;
    qsizetype stride_;
};

inline int FloorToInt(double v) {
    const int i = int(v);
    return v < i ? i - 1 : i;
}

inline QRgb Mean2(QRgb a, QRgb b) {
    return 0xff000000u | ((a & b) + (((a ^ b) & 0xfefefeu) >> 1));
}

inline QRgb Mean4(QRgb a, QRgb b, QRgb c, QRgb d) {
    const unsigned rb = (a & 0xff00ff) + (b & 0xff00ff) + (c & 0xff00ff) + (d & 0xff00ff);
    const unsigned g = (a & 0x00ff00) + (b & 0x00ff00) + (c & 0x00ff00) + (d & 0x00ff00);
    return 0xff000000u | ((rb >> 2) & 0xff00ff) | ((g >> 2) & 0x00ff00);
}

void CopyFrame(const QImage& src, QImage& out);
void FillBlack(QImage& out, QRect area);

// The part srcRect of src stretched onto the (fractional) rectangle dst of out, clipped to out,
// optionally darkened. A rectangle with no area draws nothing.
void DrawScaled(const QImage& src, QRect srcRect, QRectF dst, QImage& out, unsigned shade = 256);

// The part srcRect of src, scaled by scale and turned by angle radians (clockwise on screen)
// about its centre, with that centre placed at centre on out.
void DrawTurned(const QImage& src, QRect srcRect, QPointF centre, double scale, double angle, QImage& out);

} // namespace velmora::motion
