#pragma once
// The window's looks: Fusion style with a palette each. SkinIndex picks one.

#include <QColor>
#include <QStringList>

namespace velmora {

QStringList SkinNames();
// Out-of-range indexes fall back to the default look.
void ApplySkin(int index);
QColor SkinButtonFace(int index);
// Contrast ratio of two colours, 1 (same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
inline constexpr int DefaultSkin = 4;

} // namespace velmora
