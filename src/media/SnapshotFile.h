#pragma once
// Camera snapshots for the booth folder. A snapshot is written under a hidden temporary name and
// only then given its own, so the booth intake never takes half a file, and a name already taken
// (two snapshots in one second) is never overwritten.

#include <QString>

class QImage;
class QTime;

namespace velmora {

// "Snapshot_hhmmss.jpg" for n = 1, "Snapshot_hhmmss_n.jpg" for a later snapshot of the same second.
QString SnapshotName(const QTime& time, int n = 1);

// The path written, or empty with the reason in *error.
QString WriteSnapshot(const QString& folder, const QImage& picture, const QTime& time,
                      QString* error = nullptr);

} // namespace velmora
