#pragma once
// Where a picture in flight lands: the cells whose signature is close enough to the picture's,
// one of them at random, and the flight's path and directions.
// The cells' signatures depend only on the source picture and the grid, so they are computed once
// per mosaic (ReplacementContext) instead of at every fly-in.

#include "MosaicModel.h"
#include "RandomGenerator.h"

#include <QImage>
#include <vector>

namespace velmora {

struct ReplacementSettings {
    int accuracy = 80; // RelaxBar
    int flyPath = 0;   // FlyBox index; 3 = random among the other three
};

struct Replacement {
    int cell = 0;
    int flyTargetX = 0;
    int flyTargetY = 0;
    QImage targetCellPicture;
    int flyPathKind = 0;
    int flySignX = 1;
    int flySignY = 1;
    Signature newPictureSignature;
};

class ReplacementContext {
public:
    // Recomputes the stretched source and the cell signatures when the source or the grid changed.
    void prepare(const QImage& sourcePicture, const MosaicGrid& grid);
    bool isPreparedFor(const QImage& sourcePicture, const MosaicGrid& grid) const;

    const QImage& stretched() const { return stretched_; }
    const std::vector<Signature>& cellSignatures() const { return signatures_; }

private:
    friend Replacement FindReplacement(const Signature&, const QString&, const QImage&, const MosaicGrid&,
                                       const std::array<uint8_t, MaxCells + 1>&, const ReplacementSettings&,
                                       PlacementList&, ReplacementContext&, RandomGenerator&);
    QImage stretched_;
    std::vector<Signature> signatures_;
    qint64 sourceKey_ = 0;
    MosaicGrid grid_;
    bool valid_ = false;
    // Working tables of one call, kept to avoid allocating at every fly-in.
    std::vector<int32_t> distance_, number_;
};

// How many of the best-ranked cells are candidates: the rank of the first whose distance is at
// least 1 / t times the best (t = 0.4 + 0.006 x accuracy), that one included; 0 / 0 is in range.
int SelectFromRange(const int32_t* distances, int n, int accuracy);

// picture: the picture in flight as it will fly in. fileName goes into the placement entry of the
// chosen cell (the last entry of that cell). context is prepared here when it is not yet.
Replacement FindReplacement(const QImage& picture, const QString& fileName, const QImage& sourcePicture,
                            const MosaicGrid& grid, const std::array<uint8_t, MaxCells + 1>& cellVisible,
                            const ReplacementSettings& settings, PlacementList& placements,
                            ReplacementContext& context, RandomGenerator& rng);
// The same with the picture's signature made beforehand (off the animation's thread).
Replacement FindReplacement(const Signature& pictureSignature, const QString& fileName,
                            const QImage& sourcePicture, const MosaicGrid& grid,
                            const std::array<uint8_t, MaxCells + 1>& cellVisible,
                            const ReplacementSettings& settings, PlacementList& placements,
                            ReplacementContext& context, RandomGenerator& rng);

} // namespace velmora
