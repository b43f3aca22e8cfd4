#include "ui/TimerFormat.h"

#include <cmath>

namespace velmora {

QString TimerFormat(double seconds) {
    if (seconds < 10.0) return QString::asprintf("%3.1f sec", seconds);
    // Halves go to the even neighbour: 12.5 s shows as 12 sec.
    const long long whole = std::llrint(seconds);
    if (seconds <= 60.0) return QStringLiteral("%1 sec").arg(whole);
    const long long minutes = whole / 60;
    const long long rest = std::llrint(seconds - 60.0 * static_cast<double>(minutes));
    if (rest > 0) return QString::asprintf("%lld:%2.2lld min", minutes, rest);
    return QStringLiteral("%1 min").arg(minutes);
}

} // namespace velmora
