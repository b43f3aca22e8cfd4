#pragma once
// What a guest's upload becomes: a fresh JPEG of its picture and nothing else. Decoding keeps to
// the program's picture limits; the picture is turned upright, transparency lies on white, and the
// file written holds no EXIF, GPS position or comment of the upload.

#include <QByteArray>
#include <QString>

namespace velmora {

enum class UploadKind { None, Jpeg, Png, Heif };

// What the first bytes say the file is: JPEG and PNG by their signatures, HEIC/HEIF by the brands
// of their `ftyp` box. Anything else is None. 32 bytes are enough.
UploadKind SniffUpload(const QByteArray& head);

// Decodes `from` and writes the JPEG to `to` by temporary name and rename. False, with the reason
// (for the ledger and the operator), for anything that is no picture within the limits.
bool ConvertGuestPhoto(const QString& from, const QString& to, QString* reason);

} // namespace velmora
