#pragma once
// The names Velmora gives guests' photos: an id nobody can guess from another, and the booth file
// name made from it. Nothing the client sends ever becomes part of a name.

#include <QDateTime>
#include <QString>

namespace velmora {

// 130 random bits from the system's generator, in 26 characters of lower-case base32 (a-z, 2-7):
// safe in an address and in a file name, on file systems blind to letter case too.
QString NewGuestId();
bool IsGuestId(const QString& id);

// "Guest_yyyyMMdd_hhmmss_ID.jpg", the time of arrival.
QString GuestBoothName(const QDateTime& received, const QString& id);
// The id of a file so named, also after the intake gave it a free name ("... (2).jpg"); empty
// for any other name.
QString GuestIdFromFileName(const QString& fileName);

} // namespace velmora
