#pragma once
// Builds a mosaic from the shared tables: library analysis, grid, matching, composition, and
// shows it. Reads its settings from the window's controls; the engine itself sees no widget.

#include "engine/CellPicture.h"
#include "engine/ComputationTables.h"
#include "engine/EngineHooks.h"
#include "engine/Initiate.h"

#include <QObject>
#include <memory>

namespace velmora {

class TForm1;

// What the mosaic on screen was built from. The live show matches, cuts and rebuilds against
// this, not against a source or grid chosen since (a new mosaic may fail to build).
struct ShownMosaic {
    QImage source;
    MosaicGrid grid;
    MosaicSettings settings;
    QImage mask; // the transparency mask the mosaic was cut with, at the source's size
};

class MosaicBuilder : public QObject {
    Q_OBJECT
public:
    explicit MosaicBuilder(TForm1* window);
    ~MosaicBuilder() override;

    // False when the library analysis stopped the build (for example an empty library).
    // Throws for input the engine cannot build a mosaic from.
    bool initiate();
    bool building() const { return building_; }
    // The library analysis of a build, alone (the grey analysis runs it when no build has yet).
    // False when the folder holds no picture; sets LibraryAnalysed.
    bool AnalyseLibrary();

    MosaicSettings settingsFromControls() const;
    // The grid the controls describe for the current source, and its two labels.
    void ShapeBarChange();

    ComputationTables& work() { return *work_; }
    CellPictureCache& cache() { return cache_; }
    const BuiltMosaic& last() const { return last_; }
    const ShownMosaic& shown() const { return shown_; }

signals:
    // A build begins: what was made for the mosaic shown so far is about to be replaced.
    void buildStarting();

private:
    EngineHooks hooks() const;

    TForm1* window_;
    std::unique_ptr<ComputationTables> work_;
    CellPictureCache cache_;
    BuiltMosaic last_;
    ShownMosaic shown_;
    bool building_ = false;
};

} // namespace velmora
