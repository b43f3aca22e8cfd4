#pragma once
// The library index file: brightness order, brightness index and signatures as fixed-width text.
// It holds no count and no file names; it only means something next to the folder scan that
// produced it, so reading checks it against the current library count.

#include "MosaicModel.h"

#include <QByteArray>
#include <QString>

namespace velmora {

// DataFolder/Settings/library.dat
QString LibraryIndexPath(const QString& dataFolder);

QByteArray FormatLibraryIndex(const LibraryTables& library);

// Checks the whole text against library.libraryCount before writing any table; on failure the
// tables are untouched and *error says which line is wrong.
bool ParseLibraryIndex(const QByteArray& text, LibraryTables& library, QString* error);

enum class IndexLoad { Missing, Loaded, Malformed };
IndexLoad LoadLibraryIndex(const QString& path, LibraryTables& library, QString* error);

// Replaces any existing file; throws std::runtime_error when it cannot be written.
void SaveLibraryIndex(const QString& path, const LibraryTables& library);

} // namespace velmora
