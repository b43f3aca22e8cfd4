#include "cli/CommandKit.h"

#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "engine/Initiate.h"

#include <QPainter>

namespace velmora {

bool ApplySetting(const QString& set, IniFile& ini, QString* error) {
    const int eq = int(set.indexOf(QLatin1Char('=')));
    const int dot = int(set.indexOf(QLatin1Char('.')));
    if (eq < 0 || dot < 1 || dot > eq - 2) {
        *error = QStringLiteral("--set needs Section.Key=Value, not \"%1\"").arg(set);
        return false;
    }
    ini.writeString(set.left(dot).trimmed(), set.mid(dot + 1, eq - dot - 1).trimmed(),
                    set.mid(eq + 1).trimmed());
    return true;
}

MosaicSettings MosaicSettingsOf(const AppSettings& settings, bool sourceHasAlpha) {
    const auto& m = settings.mosaic;
    MosaicSettings ms;
    ms.computation = {m.size, m.amount, m.shape, m.engine, m.quality, m.distance, 0};
    ms.composition.mix.original = m.blend;
    ms.composition.mix.colorize = m.colorize;
    ms.composition.mix.transparency = sourceHasAlpha ? m.transparency : 0;
    ms.composition.mix.background = settings.others.backcolour.rgb();
    ms.composition.forceGray = m.grayscale;
    ms.composition.correctBooth = m.correctBoothColour;
    ms.composition.correctLibrary = m.correctLibraryColour;
    ms.composition.startSize = m.startsize;
    return ms;
}

void DrawCaption(QPainter& p, const QRect& box, const QString& text, int pixelSize) {
    QFont font = p.font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    const QRect band(box.left(), box.top(), box.width(), pixelSize + 8);
    p.fillRect(band, QColor(0, 0, 0, 170));
    p.setPen(Qt::white);
    p.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace velmora
