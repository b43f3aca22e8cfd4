#include "LibraryQueueNames.h"

#include "engine/LibraryAnalysis.h"

#include <QFileInfo>
#include <QSet>
#include <memory>

namespace velmora {

QStringList LibraryQueueNames(const LibraryTables& library, const QString& folder) {
    QStringList names;
    QSet<QString> known;
    for (int i = 1; i <= library.libraryCount; ++i) {
        const QString name = QFileInfo(library.pictures[std::size_t(i)].fileName).fileName();
        names << name;
        known.insert(name);
    }
    if (folder.isEmpty()) return names;
    // The folder is listed the way the analysis lists it, so both agree on what is a picture.
    const auto scanned = std::make_unique<LibraryTables>();
    ScanInitialFolder(folder, *scanned, EngineHooks{});
    for (int i = 1; i <= scanned->libraryCount; ++i) {
        const QString name = QFileInfo(scanned->pictures[std::size_t(i)].fileName).fileName();
        if (!known.contains(name)) {
            names << name;
            known.insert(name);
        }
    }
    return names;
}

} // namespace velmora
