#pragma once
// JPEG decoding that lets the decoder scale down by 1/8 steps while it decodes: far cheaper than
// decoding the full picture and resizing it afterwards. Pictures come out upright (EXIF
// orientation applied) and in RGB, CMYK ones included. The decoder's warnings about damaged
// data are accepted, as every viewer does; only a picture whose data really stops early (more
// than its last row of blocks missing) is refused.

#include <QImage>
#include <QString>

namespace velmora {

// Pictures above this many pixels are refused before any pixel memory is allocated.
inline constexpr qint64 MaxJpegPixels = 100'000'000;

struct JpegInfo {
    int width = 0; // as shown, after the orientation
    int height = 0;
    int orientation = 1; // EXIF orientation, 1..8
};

// True when the bytes start like a JPEG file.
bool LooksLikeJpeg(const QByteArray& data);

// Reads only the header. False, with a reason in *error, when the file is no readable JPEG.
bool ReadJpegInfo(const QString& path, JpegInfo* info, QString* error);

// Decodes at the smallest scale whose size (upright) is still at least minWidth x minHeight (the
// full size when even that is smaller). Returns Format_RGB888, or a null image with a reason in
// *error for a missing, empty, cut short, corrupt or oversized file.
QImage DecodeJpegAtLeast(const QString& path, int minWidth, int minHeight, QString* error = nullptr);

// The same from bytes already in memory.
QImage DecodeJpegDataAtLeast(const QByteArray& data, int minWidth, int minHeight, QString* error = nullptr);

} // namespace velmora
