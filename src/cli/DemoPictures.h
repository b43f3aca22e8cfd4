#pragma once
// The demo's source pictures and commercial stills: bold shapes that stay recognisable when a
// mosaic of a few thousand cells reproduces them.

#include <QImage>
#include <QSize>

namespace velmora {

QImage MakeSunsetLandscape(QSize size); // sky, sun, sea and hills
QImage MakeHeartGraphic(QSize size);    // a big heart on a colourful gradient
QImage MakeEmblem(QSize size);          // round badge with a star; transparent outside

// Commercial stills. Text is drawn only when drawText is true (a GUI application with fonts);
// otherwise the cards carry shapes alone.
QImage MakeWelcomeCard(QSize size, bool drawText);
QImage MakeSponsorCard(QSize size, bool drawText);

} // namespace velmora
