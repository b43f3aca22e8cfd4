#pragma once
// Reading a source picture: the picture itself, and its alpha channel as a grey mask.

#include <QImage>
#include <QString>

namespace velmora {

struct LoadedSource {
    QImage picture; // RGB888
    QImage mask;    // Grayscale8, white where the source has no alpha
    bool hasAlpha = false;
    QString error; // set when the file could not be read
    bool ok() const { return error.isEmpty(); }
};

// Pictures above this many pixels are refused as too large, before decoding where the header
// tells the size.
inline constexpr qint64 MaxSourcePixels = 100'000'000;

LoadedSource LoadSourcePicture(const QString& path);

} // namespace velmora
