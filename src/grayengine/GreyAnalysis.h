#pragma once
// One grey analysis: the source picture's cells against the library's brightness, the matched and
// refined reconstruction, and the quality figure. Pure: no window, no file.

#include "GreyTables.h"

#include <QImage>
#include <vector>

namespace velmora {

class RandomGenerator;

struct GreySettings {
    int quality = 90; // Qbar: the refinement runs quality + 1 passes
    int distance = 6; // DistBar: above 2 the matched greys are shuffled over 2 x (distance - 2) levels
};

struct GreyAnalysis {
    GreyHistograms histograms; // scaledLibrary as scaled, before the matching used it up
    QImage cellPicture;        // one grey pixel per cell; also the reconstruction before matching
    QImage libraryBars;        // the scaled library histogram as bars
    QImage match;              // the match picture
    QImage matched;            // the reconstruction after matching
    QImage refined;            // the reconstruction after refinement
    int quality = 100;         // percent
    bool shuffled = false;
};

// Throws EngineError for an empty grid or source, or a library without a readable picture.
GreyAnalysis AnalyseGreyLevels(const QImage& source, int columns, int rows,
                               const std::vector<int>& libraryBrightness, const GreySettings& settings,
                               RandomGenerator& random);

} // namespace velmora
