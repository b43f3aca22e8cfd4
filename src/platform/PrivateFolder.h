#pragma once
// Folders that only this user can write: what is checked in one lies still until it is used.

#include <QString>

namespace velmora {

// Creates folder (mode 0700) when missing. Refuses a link or a folder of another user; takes the
// rights of others away from one of ours. False + why when it cannot be made private.
bool EnsurePrivateFolder(const QString& folder, QString* why);

// A new private folder inside the private folder `folder`, for one download. Those of earlier
// downloads, a day old or more, are removed. Empty + why on failure.
QString MakePrivateRunFolder(const QString& folder, QString* why);

} // namespace velmora
