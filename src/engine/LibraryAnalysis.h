#pragma once
// Scanning the library folder and analysing its pictures into the library tables, or reading the
// tables back from the index file when a full analysis of this run left one.

#include "EngineHooks.h"
#include "MosaicModel.h"

#include <QString>

namespace velmora {

class CellPictureCache;

struct LibraryJob {
    QString initialFolder; // the library folder
    QString indexPath;     // the index file (LibraryIndexPath)
    int cellWidth = 48;    // value of the cell size control
    int cellHeight = 64;   // MosaicGrid::cellHeight of the current controls
    float cellAspect = 0.75f;
    CellPictureCache* cache = nullptr; // receives the cell pictures the analysis makes, when given
    int threads = 0;                   // 0: every core
};

// Fills fileName and libraryCount from the JPEG files of the folder (.jpg, .jpeg, .jpe in any
// case; see ListJpegFiles), in name order, at most MaxPictures. False, with the warning, when the
// folder holds none.
bool ScanInitialFolder(const QString& folder, LibraryTables& library, const EngineHooks& hooks);

// True when the library is ready: read from the index file, or scanned, analysed and written.
// A damaged index file is reported, deleted and rebuilt. False when the folder has no picture.
// Throws std::runtime_error when the index file cannot be written.
bool AnalyseLibrary(const LibraryJob& job, LibraryTables& library, const EngineHooks& hooks);

// The analysis alone (no index file): signatures, brightness order and index of the scanned
// library. Pictures that cannot be read keep a zero signature and brightness 0 and are marked
// unreadable, so the matching gives them no cell.
void AnalysePictures(const LibraryJob& job, LibraryTables& library, const EngineHooks& hooks);

} // namespace velmora
