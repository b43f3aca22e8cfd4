#include "cli/CommandKit.h"

#include "config/IniFile.h"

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
