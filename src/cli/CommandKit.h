#pragma once
// Pieces the headless commands share: settings given on the command line, and the captions of
// the review pictures a person looks at.

#include <QString>

class QPainter;
class QRect;

namespace velmora {

class IniFile;
struct AppSettings;
struct MosaicSettings;

// "Section.Key=Value": the key may hold blanks and dots; the section ends at the first dot.
bool ApplySetting(const QString& set, IniFile& ini, QString* error);

// The mosaic settings a settings file gives, as the window would take them from its controls.
MosaicSettings MosaicSettingsOf(const AppSettings& settings, bool sourceHasAlpha);

// White text on a dark band along the top of box.
void DrawCaption(QPainter& p, const QRect& box, const QString& text, int pixelSize);

} // namespace velmora
