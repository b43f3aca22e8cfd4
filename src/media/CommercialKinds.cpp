/*
 * Sorts files into stills and videos by the extension alone; the file itself is not opened.
 * CommercialExtensions joins the same two lists CommercialKindOf searches, so an extension added
 * to either is both offered and recognised.
 */
#include "media/CommercialKinds.h"

#include <QFileInfo>

namespace velmora {

namespace {

const QStringList& stills() {
    static const QStringList list = {QStringLiteral("jpg"), QStringLiteral("bmp"), QStringLiteral("png")};
    return list;
}

const QStringList& videos() {
    static const QStringList list = {QStringLiteral("avi"), QStringLiteral("mpg"), QStringLiteral("wmv"),
                                     QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mkv"),
                                     QStringLiteral("webm")};
    return list;
}

} // namespace

const QStringList& CommercialExtensions() {
    static const QStringList list = stills() + videos();
    return list;
}

CommercialKind CommercialKindOf(const QString& path) {
    // Only the part after the last dot counts: "spot.final.MP4" gives "mp4", and a name without a
    // dot gives an empty suffix, hence Unknown.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (stills().contains(suffix)) return CommercialKind::Still;
    if (videos().contains(suffix)) return CommercialKind::Video;
    return CommercialKind::Unknown;
}

} // namespace velmora
