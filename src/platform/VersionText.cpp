/*
 * Shortens a dotted version for display, without checking that its parts are numbers.
 */
#include "platform/VersionText.h"

#include <QStringList>

namespace velmora {

QString VersionText(const QString& version) {
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    auto part = [&parts](int i) {
        const QString p = i < parts.size() ? parts.at(i).trimmed() : QString();
        return p.isEmpty() ? QStringLiteral("0") : p;
    };
    return QStringLiteral("v%1.%2 build %3").arg(part(0), part(1), part(3));
}

} // namespace velmora
