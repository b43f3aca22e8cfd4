/*
 * Stateless rules for frame timing and file names; callers pass in clock readings and frame
 * counts.
 */
#include "ui/RecordingRules.h"

#include <algorithm>
#include <cmath>

namespace velmora {

int FrameIntervalMs(int rate) {
    return int(std::lround(1000.0 / std::max(1, rate)));
}

QString WithExtension(const QString& name, const QString& extension) {
    // A dot before the last slash belongs to a folder: "a.b/take" becomes "a.b/take.avi".
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? name.left(dot) : name) + extension;
}

QString AviFileName(const QString& name) {
    return WithExtension(name, QStringLiteral(".avi"));
}

bool DurationExceeded(qint64 elapsedMs, int seconds) {
    return seconds > 0 && elapsedMs / 1000 > seconds;
}

int FramesDue(qint64 sinceMs, qint64 nowMs, qint64 written, int rate) {
    rate = std::max(1, rate);
    // The added 1 is the frame at time zero; a clock that steps back counts as no time passed.
    const qint64 expected = (std::max<qint64>(0, nowMs - sinceMs) * rate) / 1000 + 1;
    return int(std::clamp<qint64>(expected - written, 1, rate));
}

} // namespace velmora
