#pragma once
// JPEG decoding that lets the decoder scale down by 1/2, 1/4 or 1/8 while it decodes: far cheaper
// than decoding the full picture and resizing it afterwards.

#include <QImage>
#include <QString>

namespace velmora {

// Pictures above this many pixels are refused before any pixel memory is allocated.
inline constexpr qint64 MaxJpegPixels = 100'000'000;

struct JpegInfo {
    int width = 0;
    int height = 0;
};

// Reads only the header. False, with a reason in *error, when the file is no readable JPEG.
bool ReadJpegInfo(const QString& path, JpegInfo* info, QString* error);

// Decodes at the smallest scale whose size is still at least minWidth x minHeight (the full size
// when even that is smaller). Returns Format_RGB888, or a null image with a reason in *error for
// a missing, empty, truncated, corrupt or oversized file.
QImage DecodeJpegAtLeast(const QString& path, int minWidth, int minHeight, QString* error = nullptr);

// The same from bytes already in memory.
QImage DecodeJpegDataAtLeast(const QByteArray& data, int minWidth, int minHeight, QString* error = nullptr);

} // namespace velmora
