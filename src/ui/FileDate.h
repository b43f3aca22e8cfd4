#pragma once
// The date in the names of the files the operator saves (event log, image list).

#include <QString>

class QDate;

namespace velmora {

// "ddMMMyy" with the English month abbreviation, whatever the system's language: "15Dec26". A
// German system would give "15Dez.26", a dot in the middle of a file name.
QString FileDateStamp(const QDate& date);

} // namespace velmora
