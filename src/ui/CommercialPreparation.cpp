/*
 * Walks the candidates in order, stops at the first that can be shown and returns it with a reason
 * for each one passed before it. Stills and videos differ in how the picture is read and which
 * effects are taken from the plan; both transitions are then prepared at the plan's size.
 */
#include "ui/CommercialPreparation.h"

#include "media/VideoPlayer.h"

#include <QFileInfo>
#include <QImageReader>

namespace velmora {

namespace {

// Strips a leading "path: " because the log names the file itself: "a.mp4: no decoder" becomes "no
// decoder". An error of another form is returned unchanged.
QString withoutPath(const QString& error, const QString& path) {
    const QString prefix = path + QStringLiteral(": ");
    return error.startsWith(prefix) ? error.mid(prefix.size()) : error;
}

} // namespace

PreparedCommercial PrepareCommercial(const QList<CommercialItem>& items, const TransitionPlan& plan) {
    PreparedCommercial out;
    for (int i = 0; i < items.size(); ++i) {
        const QString& path = items.at(i).path;
        const CommercialKind kind = CommercialKindOf(path);
        if (kind == CommercialKind::Unknown) {
            out.skipped.append({path, CommercialSkip::Reason::UnknownKind, {}});
            continue;
        }
        if (!QFileInfo(path).isFile()) {
            out.skipped.append({path, CommercialSkip::Reason::Missing, {}});
            continue;
        }
        if (kind == CommercialKind::Still) {
            QImageReader reader(path);
            reader.setAutoTransform(true); // a photo taken on its side is shown upright
            out.picture = reader.read();
        } else {
            QString error;
            out.picture = VideoPlayer::loadFrame(path, 1, &error);
            if (out.picture.isNull()) {
                out.skipped.append({path, CommercialSkip::Reason::Unplayable, withoutPath(error, path)});
                continue;
            }
        }
        out.item = i;
        out.kind = kind;
        const bool still = kind == CommercialKind::Still;
        out.in =
            PrepareTransition(still ? plan.effects.pictureIn : plan.effects.videoIn, plan.size, plan.seedIn);
        out.out = PrepareTransition(still ? plan.effects.pictureOut : plan.effects.videoOut, plan.size,
                                    plan.seedOut);
        return out;
    }
    // Reached when the list is empty or every item was skipped; item is still -1 then.
    return out;
}

} // namespace velmora
