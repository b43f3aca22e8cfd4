/*
 * Runs the whole grey analysis as one fixed sequence and gathers each stage's output in the
 * returned value. Both histograms must be counted before they are scaled, and scaled before the
 * bars are drawn and matched; the refinement then starts from the matched reconstruction.
 */
#include "GreyAnalysis.h"

#include "GreyHistograms.h"
#include "GreyMatching.h"
#include "GreyRefinement.h"
#include "engine/Geometry.h"

#include <algorithm>

namespace velmora {

GreyAnalysis AnalyseGreyLevels(const QImage& source, int columns, int rows,
                               const std::vector<int>& libraryBrightness, const GreySettings& settings,
                               RandomGenerator& random) {
    GreyAnalysis a;
    a.cellPicture = CellGreyPicture(source, columns, rows);
    if (a.cellPicture.isNull())
        throw EngineError("The grey analysis needs a source picture with at least one cell");
    GreyHistograms& h = a.histograms;
    CountCellGreys(a.cellPicture, h);
    CountLibraryLevels(libraryBrightness, h);
    ScaleHistograms(h);
    a.libraryBars = LibraryBarsPicture(h);
    a.match = MatchGreys(h, a.libraryBars, settings.distance, random, &a.shuffled);
    a.quality = GreyQuality(a.match);
    a.matched = ReconstructGreys(a.cellPicture, a.match, h);

    const GreyGrid cells = GreyGridOf(a.cellPicture);
    GreyGrid reconstruction = GreyGridOf(a.matched);
    // A quality of 90 asks for 91 passes; zero or a negative setting still asks for one.
    RefineBlocks(cells, reconstruction, std::max(0, settings.quality) + 1);
    a.refined = GreyPictureOf(reconstruction);
    return a;
}

} // namespace velmora
