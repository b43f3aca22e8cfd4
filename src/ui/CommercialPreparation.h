#pragma once
// What a due commercial needs before anything covers the screen, made on a worker thread: the
// first item of the list that can be shown, with its picture (the still, or the video's first
// frame), and its transitions in and out made ahead. Items that cannot be shown are passed over
// and named, so the audience never sees an empty picture.

#include "live/CommercialChoice.h"
#include "media/CommercialKinds.h"
#include "media/transitions/TransitionRenderer.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace velmora {

struct CommercialItem {
    int index = -1; // in the commercials list
    QString path;
};

struct CommercialSkip {
    enum class Reason { UnknownKind, Missing, Unplayable };
    QString path;
    Reason reason = Reason::Missing;
    QString cause; // why a video cannot be played, without its path
};

struct TransitionPlan {
    TransitionEffects effects;
    QSize size; // the commercial viewer's, in device pixels
    quint32 seedIn = 1;
    quint32 seedOut = 1;
};

struct PreparedCommercial {
    int item = -1; // into the items given; -1 when none of them can be shown
    CommercialKind kind = CommercialKind::Unknown;
    QImage picture; // a still that cannot be read is null: it shows the background
    TransitionSetup in;
    TransitionSetup out;
    QList<CommercialSkip> skipped;
};

// Tries the items in their order; safe on any thread.
PreparedCommercial PrepareCommercial(const QList<CommercialItem>& items, const TransitionPlan& plan);

} // namespace velmora
