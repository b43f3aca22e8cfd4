#pragma once
// The names the picture queue is filled with: the library tables' pictures, then the pictures of
// the library folder that the tables lack (an index read back may predate the latest booth
// pictures).

#include "engine/MosaicModel.h"

#include <QString>
#include <QStringList>

namespace velmora {

QStringList LibraryQueueNames(const LibraryTables& library, const QString& folder);

} // namespace velmora
