#pragma once
// The cheap passes most effects end in: pick, per pixel, the start or the end frame (or a mix of
// them) by a mask.

#include <QImage>
#include <cstdint>
#include <vector>

namespace velmora {

// A value per pixel, 0..65535, row after row. At progress t a pixel shows `to` once its value is
// below t (scaled to 65536); soft > 0 mixes over a band of that many units behind the edge.
// t = 0 gives from exactly and t = 1 gives to exactly.
struct LumaMap {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> values;
};
void ComposeLuma(const QImage& from, const QImage& to, const LumaMap& map, double t, QImage& out,
                 int soft = 0);

// mask: Format_Grayscale8 or Format_Alpha8 (one byte per pixel, QPainter draws on Alpha8) of the same size; 0
// shows from, 255 shows to, between mixes.
void ComposeMask(const QImage& from, const QImage& to, const QImage& mask, QImage& out);

// The whole frame mixed: weight 0 is from, 256 is to.
void BlendFrames(const QImage& from, const QImage& to, int weight, QImage& out);

} // namespace velmora
