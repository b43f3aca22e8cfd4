#pragma once
// Photo-like demo tiles. Tile n depends on n alone, so tiles can be made in any order or in
// parallel and a small set is the start of a large one.

#include <QColor>
#include <QImage>
#include <QSize>

namespace velmora {

inline constexpr int DemoTileStyles = 12;

struct DemoTileLook {
    QColor meanColour; // the tile's mean colour before compression
    int style = 0;
    bool portrait = false;
};

// index counts from 0. Mean colours follow low-discrepancy sequences over brightness, hue and
// saturation, so any prefix covers the colour space from near black to near white.
DemoTileLook DemoTileLookFor(int index);

// landscapeSize is the size of a landscape tile; portrait tiles swap it.
QImage MakeDemoTile(int index, QSize landscapeSize);

} // namespace velmora
