#pragma once
// Reading a picture file of any kind the program takes (JPEG, PNG, BMP) for sources, photo
// frames, samples and thumbnails. JPEG goes through the program's own decoder (upright, CMYK,
// cut-short files refused); the others through Qt, after a look at their structure so that a
// declared size the file does not hold is never allocated.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace velmora {

// The program's own limit for any picture it reads whole.
inline constexpr qint64 MaxPicturePixels = 100'000'000;

// False, with the reason, for a PNG one of whose chunks runs past the end of the file.
bool CheckPngChunks(const QByteArray& data, QString* reason);

// The picture, or a null image with the reason in *error ("too large" above maxPixels). A JPEG is
// decoded at the smallest scale still at least atLeast (upright; an empty size: the full size);
// the others always at full size.
QImage ReadPictureFile(const QString& path, QString* error = nullptr, QSize atLeast = {},
                       qint64 maxPixels = MaxPicturePixels);

} // namespace velmora
