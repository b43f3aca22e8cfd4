#pragma once
// The window's looks: Fusion style with a palette each. SkinIndex picks one.

#include <QColor>
#include <QStringList>

namespace velmora {

QStringList SkinNames();
// Out-of-range indexes fall back to the default look.
void ApplySkin(int index);
QColor SkinButtonFace(int index);
inline constexpr int DefaultSkin = 4;

} // namespace velmora
