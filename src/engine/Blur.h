#pragma once
// Gaussian blur of every channel, alpha included. The kernel spans `radius` pixels each side with
// a standard deviation of radius / 3; pixels outside the picture take no part (the weights of
// those inside are renormalised).

#include "EngineHooks.h"

#include <QImage>

namespace velmora {

inline constexpr int SourceBlurRadius = 10;

// Returns Format_ARGB32 (not premultiplied). A radius below 1 returns the picture converted.
QImage GaussianBlur(const QImage& picture, int radius = SourceBlurRadius);

// The same blur of red, green and blue alone (the picture read as ARGB32 would be), run in bands
// of rows on `threads` worker threads (0: every core) while the calling thread keeps the window
// alive through the hooks. Returns Format_RGB888 whose channels equal GaussianBlur's.
QImage GaussianBlurRgb(const QImage& picture, int radius, const EngineHooks& hooks, int threads = 0);

} // namespace velmora
