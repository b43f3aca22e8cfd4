#pragma once
// A QR code of a short text (the guests' address), drawn as black modules on white with the
// 4-module quiet zone readers need. Every module is a whole number of pixels: a code scaled
// with blurred edges reads badly from across a room.

#include <QByteArray>
#include <QImage>
#include <vector>

namespace velmora {

class QrCode {
public:
    static constexpr int QuietZone = 4;

    // Error correction level M: a screen or a print is clean, and the code stays small.
    explicit QrCode(const QByteArray& text);

    // A text too long for any QR code gives none.
    bool isNull() const { return width_ == 0; }
    // Modules on a side, without the quiet zone.
    int width() const { return width_; }
    bool dark(int x, int y) const { return modules_[size_t(y) * size_t(width_) + size_t(x)] != 0; }

    // Modules on a side with the quiet zone on both sides.
    int sideModules() const { return isNull() ? 0 : width_ + 2 * QuietZone; }
    // Format_Grayscale8, modulePixels (at least 1) pixels per module, quiet zone included.
    QImage image(int modulePixels) const;
    // The largest such image no wider than `side` pixels; null when not even one pixel a module fits.
    QImage imageWithin(int side) const;

private:
    int width_ = 0;
    std::vector<unsigned char> modules_;
};

} // namespace velmora
