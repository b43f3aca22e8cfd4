#pragma once
// Pixel values of the grey analysis's 32-bit pictures.

#include <QImage>
#include <cstdint>

namespace velmora {

inline constexpr uint32_t GreyRed = 0xFFFF0000u;  // empty place of a bar picture
inline constexpr uint32_t GreyBlue = 0xFF0000FFu; // a source place not yet matched

inline uint32_t OpaqueGrey(int g) {
    return 0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | uint32_t(g);
}

inline uint32_t* GreyRow(QImage& picture, int y) {
    return reinterpret_cast<uint32_t*>(picture.scanLine(y));
}

inline const uint32_t* GreyRow(const QImage& picture, int y) {
    return reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
}

} // namespace velmora
