#pragma once
// Gaussian blur of every channel, alpha included. The kernel spans `radius` pixels each side with
// a standard deviation of radius / 3; pixels outside the picture take no part (the weights of
// those inside are renormalised).

#include <QImage>

namespace velmora {

inline constexpr int SourceBlurRadius = 10;

// Returns Format_ARGB32 (not premultiplied). A radius below 1 returns the picture converted.
QImage GaussianBlur(const QImage& picture, int radius = SourceBlurRadius);

} // namespace velmora
