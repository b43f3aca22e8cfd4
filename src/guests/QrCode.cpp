#include "guests/QrCode.h"

#include <cstring>
#include <memory>
#include <qrencode.h>

namespace velmora {

QrCode::QrCode(const QByteArray& text) {
    // The library stops at a NUL; such a text is not an address anyway.
    if (text.isEmpty() || text.contains('\0')) return;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0) return;
    width_ = code->width;
    modules_.resize(size_t(width_) * size_t(width_));
    // Bit 0 of each byte is the module's colour; the others say what the module is for.
    for (size_t i = 0; i < modules_.size(); ++i)
        modules_[i] = code->data[i] & 1;
}

QImage QrCode::image(int modulePixels) const {
    if (isNull() || modulePixels < 1) return {};
    const int side = sideModules() * modulePixels;
    QImage out(side, side, QImage::Format_Grayscale8);
    out.fill(255);
    const int offset = QuietZone * modulePixels;
    for (int y = 0; y < width_; ++y) {
        uchar* row = out.scanLine(offset + y * modulePixels);
        for (int x = 0; x < width_; ++x)
            if (dark(x, y)) std::memset(row + offset + x * modulePixels, 0, size_t(modulePixels));
        for (int k = 1; k < modulePixels; ++k)
            std::memcpy(out.scanLine(offset + y * modulePixels + k), row, size_t(side));
    }
    return out;
}

QImage QrCode::imageWithin(int side) const {
    if (isNull()) return {};
    return image(side / sideModules());
}

} // namespace velmora
