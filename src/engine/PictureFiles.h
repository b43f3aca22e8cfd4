#pragma once
// Which entries of a folder are JPEG pictures, for the library scan and the booth alike, and
// reading a picture file without ever blocking on a FIFO or a device that carries a picture name.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora {

// ".jpg", ".jpeg" and ".jpe", in any letter case.
bool HasJpegExtension(const QString& name);

struct PictureListing {
    struct Ignored {
        QString name;
        QString reason;
    };
    QStringList names;      // regular files (or links to one) with a JPEG name, in name order
    QList<Ignored> ignored; // every other entry, with the reason it is not taken
    QStringList renamed;    // log lines for names that were not UTF-8 and were given a readable one
};

// Lists the folder with the system's own reader, so a name that is not valid UTF-8 is seen at
// all: such an entry is renamed to its Latin-1 reading (Qt could not reopen it under the name
// it decodes) and listed under the new name. Nothing listed here is opened.
PictureListing ListJpegFiles(const QString& folder);
// The same for any kind of file: `wanted` picks by name; the rest are ignored for unwantedReason.
PictureListing ListFiles(const QString& folder, const std::function<bool(const QString&)>& wanted,
                         const QString& unwantedReason);

// Remembers which ignored entries were reported, so each is logged once while it stays. Hidden
// entries (a writer's temporary file) are not reported.
class IgnoredEntries {
public:
    // Log lines for the entries of this listing that were not reported yet.
    QStringList fresh(const PictureListing& listing);

private:
    QSet<QString> reported_;
};

// True for a regular file, or a link to one.
bool IsRegularFile(const QString& path);

// Reads a whole regular file. A FIFO, device, socket or folder is refused without waiting on it,
// and so is a file larger than maxBytes.
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* data, QString* error);

} // namespace velmora
