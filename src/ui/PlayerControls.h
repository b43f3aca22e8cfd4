#pragma once
// The preview player's controls picture (186 x 128, laid over the preview) and its hot zones.

#include <QImage>

namespace velmora {

enum class PlayerZone { None, Stop, Play, Pause };

// Pictures of the image list: 0 idle, 1 stopped, 2 playing, 3 paused.
QImage PlayerControlsPicture(int index);
PlayerZone PlayerZoneAt(int x, int y);

} // namespace velmora
