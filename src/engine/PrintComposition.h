#pragma once
// The print-size mosaic: the screen's placement composed again at the print's cell size from the
// library pictures themselves, decoded at the scale each cell needs, with the screen's
// correction, grey conversion, mix with the source and cut-out. Made and written in bands of cell
// rows, so its memory stays bounded whatever the print's size.

#include "BandWriter.h"
#include "Composition.h"
#include "PrintPlan.h"

#include <QStringList>
#include <functional>

namespace velmora {

struct PrintSources {
    QImage blurredSource; // BlurSourcePicture() of the source: at the source's own size
    QImage mask;          // the transparency mask at any size; null = nothing transparent
};

struct PrintResult {
    bool ok = false;
    QString error;
    std::vector<PrintCell> cells; // as printed: the file each cell shows
    int unreadablePictures = 0;
    QStringList log; // event-log lines, for the caller's thread to pass on
};

// Progress: done of total steps; returning false stops the print (the file is not written).
using PrintProgress = std::function<bool(qint64 done, qint64 total)>;

// Bytes of picture rows composed at once (one band, with its source and mask rows as many again).
inline constexpr qint64 PrintBandBytes = qint64(48) << 20;

PrintResult ComposePrint(const PrintPlan& plan, const PrintSources& sources,
                         const CompositionSettings& settings, BandSink& sink,
                         const PrintProgress& progress = {}, qint64 bandBytes = PrintBandBytes);

} // namespace velmora
