#include "LibraryAnalysis.h"

#include "BrightnessIndex.h"
#include "CellPicture.h"
#include "Crop.h"
#include "JpegDecode.h"
#include "LibraryIndex.h"
#include "PictureFiles.h"
#include "Resample.h"
#include "Signature.h"
#include "WorkerPump.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

namespace {

struct PictureResult {
    SignatureResult signature;
    QImage cellPicture;
    QString error;
    bool readable = false;
};

PictureResult analysePicture(const QString& path, const LibraryJob& job) {
    PictureResult r;
    // Large enough for the square of the signature and for the cell picture: the cut keeps the
    // full width or height, so a decode of at least the cell's size leaves enough for the cell.
    const int c = job.cellWidth;
    const QImage decoded = DecodeJpegAtLeast(path, c, std::max(c, job.cellHeight), &r.error);
    if (decoded.isNull()) return r;
    r.readable = true;
    // Squeezed into a square first, then cut to the cell's shape: the signature covers the
    // picture's middle band when the cell is not square.
    const QImage square = CropToAspect(ResizePicture(decoded, c, c, LinearFilter), job.cellAspect);
    r.signature = ComputeSignature(square);
    if (job.cache)
        r.cellPicture = CellPictureFromDecoded(decoded, job.cellWidth, job.cellHeight, job.cellAspect);
    return r;
}

} // namespace

bool ScanInitialFolder(const QString& folder, LibraryTables& library, const EngineHooks& hooks) {
    hooks.emitStatus(hooks.t(139) + QStringLiteral("..."));
    const QDir dir(folder);
    // Name order keeps the numbering stable from one scan to the next.
    const PictureListing listing = ListJpegFiles(folder);
    for (const QString& line : listing.renamed)
        hooks.emitLog(line);
    for (const auto& entry : listing.ignored)
        if (HasJpegExtension(entry.name))
            hooks.emitLog(QStringLiteral("%1 is left out (%2)").arg(entry.name, entry.reason));
    const QStringList& jpgs = listing.names;
    const int found = int(jpgs.size());
    const int count = std::min(found, MaxPictures);
    for (int j = 1; j <= count; ++j)
        library.pictures[j] = LibraryPicture{dir.filePath(jpgs[j - 1]), {}};
    library.libraryCount = count;
    // Text 96 is also a tab caption and comes padded with blanks for it.
    hooks.emitLog(
        QStringLiteral("%1 (%2 %3)").arg(hooks.t(164).trimmed()).arg(count).arg(hooks.t(96).trimmed()));
    if (found > MaxPictures)
        hooks.emitLog(QStringLiteral("The library folder holds %1 pictures; only the first %2 are used.")
                          .arg(found)
                          .arg(MaxPictures));
    if (count == 0) {
        hooks.emitWarning(hooks.t(106) + QLatin1Char('\n') + hooks.t(107));
        return false;
    }
    return true;
}

void AnalysePictures(const LibraryJob& job, LibraryTables& library, const EngineHooks& hooks) {
    const int n = library.libraryCount;
    hooks.emitStatus(hooks.t(118) + QStringLiteral("..."));
    hooks.emitProgress(0, n);
    library.newestPicture = n;

    // Pictures are decoded on worker threads; results land in picture-number order, so the
    // outcome equals a sequential run. This thread keeps the window alive meanwhile.
    std::vector<PictureResult> results(n + 1);
    const int threads =
        std::clamp(job.threads > 0 ? job.threads : int(std::thread::hardware_concurrency()), 1, 64);
    RunOnWorkers(n, threads, 1, hooks,
                 [&](int k, int) { results[k] = analysePicture(library.pictures[k].fileName, job); });

    MosaicGrid cellGeometry;
    cellGeometry.cellWidth = job.cellWidth;
    cellGeometry.cellHeight = job.cellHeight;
    cellGeometry.cellAspect = job.cellAspect;
    std::vector<int> brightness(n + 1, 0);
    QStringList unreadable;
    for (int k = 1; k <= n; ++k) {
        PictureResult& r = results[k];
        library.pictures[k].signature = r.signature.signature;
        library.pictures[k].readable = r.readable;
        brightness[k] = r.signature.brightness;
        if (!r.readable) unreadable << QFileInfo(library.pictures[k].fileName).fileName();
        CellPictureKey key;
        if (job.cache && !r.cellPicture.isNull() &&
            CellPictureKeyFor(library.pictures[k].fileName, cellGeometry, &key))
            job.cache->insert(key, r.cellPicture);
        r = PictureResult();
    }
    if (!unreadable.isEmpty()) {
        const QStringList firstFew = unreadable.mid(0, 5);
        hooks.emitLog(QStringLiteral("%1 library pictures could not be read and are left out: %2%3")
                          .arg(unreadable.size())
                          .arg(firstFew.join(QStringLiteral(", ")))
                          .arg(unreadable.size() > firstFew.size() ? QStringLiteral(", ...") : QString()));
    }
    OrderByBrightness(brightness.data(), library);
    BuildBrightnessIndex(library);
}

bool AnalyseLibrary(const LibraryJob& job, LibraryTables& library, const EngineHooks& hooks) {
    QString error;
    switch (LoadLibraryIndex(job.indexPath, library, &error)) {
    case IndexLoad::Loaded:
        return true;
    case IndexLoad::Malformed:
        hooks.emitLog(QStringLiteral("The library index %1 is damaged (%2); it is deleted and rebuilt.")
                          .arg(QFileInfo(job.indexPath).fileName(), error));
        QFile::remove(job.indexPath);
        break;
    case IndexLoad::Missing:
        break;
    }
    if (!ScanInitialFolder(job.initialFolder, library, hooks)) return false;
    AnalysePictures(job, library, hooks);
    SaveLibraryIndex(job.indexPath, library);
    hooks.emitProgress(0, library.libraryCount);
    return true;
}

} // namespace velmora
