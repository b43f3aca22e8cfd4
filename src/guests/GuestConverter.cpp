#include "guests/GuestConverter.h"

#include "engine/JpegDecode.h"
#include "engine/PictureFiles.h"
#include "engine/PictureRead.h"
#include "platform/SafeWrite.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <climits>
#include <libheif/heif.h>
#include <memory>
#include <mutex>

namespace velmora {

namespace {

// Far above any phone's photo; the pixel limit is what counts, this keeps a declared side in check
// before libheif looks at the rest.
constexpr int MaxHeifSide = 32768;
// Uploads are limited by the server long before this; the reader wants a bound of its own.
constexpr qint64 MaxUploadBytes = qint64(1) << 30;

bool isHeifBrand(const QByteArray& brand) {
    static const QSet<QByteArray> brands{"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    return brands.contains(brand);
}

QString tooLarge(qint64 width, qint64 height) {
    return QStringLiteral("the picture is too large (%1 x %2 pixels, more than %3 megapixels)")
        .arg(width)
        .arg(height)
        .arg(MaxPicturePixels / 1'000'000);
}

QString heifReason(const heif_error& e) {
    return QStringLiteral("not a readable HEIC picture: %1").arg(QString::fromUtf8(e.message).trimmed());
}

QImage decodeHeif(const QByteArray& data, QString* reason) {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
    std::unique_ptr<heif_context, decltype(&heif_context_free)> ctx(heif_context_alloc(), heif_context_free);
    if (!ctx) {
        *reason = QStringLiteral("out of memory");
        return {};
    }
    heif_context_set_maximum_image_size_limit(ctx.get(), MaxHeifSide);
    heif_context_set_max_decoding_threads(ctx.get(), 0); // the desk's worker is thread enough
    heif_error e =
        heif_context_read_from_memory_without_copy(ctx.get(), data.constData(), size_t(data.size()), nullptr);
    if (e.code != heif_error_Ok) {
        *reason = heifReason(e);
        return {};
    }
    heif_image_handle* rawHandle = nullptr;
    e = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    if (e.code != heif_error_Ok) {
        *reason = heifReason(e);
        return {};
    }
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        rawHandle, heif_image_handle_release);
    // A grid's size is that of the whole picture, so a huge grid is refused here, before any tile.
    const qint64 w = heif_image_handle_get_width(handle.get());
    const qint64 h = heif_image_handle_get_height(handle.get());
    if (w <= 0 || h <= 0) {
        *reason = QStringLiteral("not a readable HEIC picture: it has no size");
        return {};
    }
    if (w * h > MaxPicturePixels) {
        *reason = tooLarge(w, h);
        return {};
    }
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image* rawImage = nullptr;
    e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (e.code != heif_error_Ok) {
        *reason = heifReason(e);
        return {};
    }
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int iw = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int ih = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || iw <= 0 || ih <= 0 || qint64(iw) * ih > MaxPicturePixels) {
        *reason = QStringLiteral("not a readable HEIC picture: no pixels came out");
        return {};
    }
    // libheif has applied the rotation and mirroring the file declares; the copy outlives it.
    return QImage(plane, iw, ih, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888).copy();
}

// A new picture holding only the pixels: nothing the upload carried besides them (text chunks,
// comments) can reach the JPEG writer.
QImage onWhite(const QImage& picture) {
    QImage canvas(picture.size(), QImage::Format_RGB32);
    if (canvas.isNull()) return canvas;
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture);
    painter.end();
    return canvas;
}

} // namespace

UploadKind SniffUpload(const QByteArray& head) {
    if (LooksLikeJpeg(head)) return UploadKind::Jpeg;
    if (head.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"))) return UploadKind::Png;
    if (head.size() >= 12 && head.mid(4, 4) == "ftyp") {
        if (isHeifBrand(head.mid(8, 4))) return UploadKind::Heif;
        // Compatible brands follow the minor version, within the box.
        const qint64 boxSize =
            qint64(quint8(head[0])) << 24 | quint8(head[1]) << 16 | quint8(head[2]) << 8 | quint8(head[3]);
        const qint64 end = std::min<qint64>(boxSize, head.size());
        for (qint64 at = 16; at + 4 <= end; at += 4)
            if (isHeifBrand(head.mid(at, 4))) return UploadKind::Heif;
    }
    return UploadKind::None;
}

bool ConvertGuestPhoto(const QString& from, const QString& to, QString* reason) {
    QByteArray data;
    QString why;
    if (!ReadRegularFile(from, MaxUploadBytes, &data, &why)) {
        *reason = why;
        return false;
    }
    QImage picture;
    switch (SniffUpload(data.left(64))) {
    case UploadKind::None:
        *reason = QStringLiteral("not a JPEG, PNG or HEIC picture");
        return false;
    case UploadKind::Heif:
        picture = decodeHeif(data, &why);
        break;
    case UploadKind::Jpeg:
    case UploadKind::Png:
        // The program's own reader: JPEG upright by its EXIF orientation, PNG checked chunk by
        // chunk, both within the pixel limit before any pixel memory is taken.
        picture = ReadPictureFile(from, &why);
        if (why.startsWith(from + QStringLiteral(": "))) why = why.mid(from.size() + 2);
        break;
    }
    data.clear();
    if (picture.isNull()) {
        *reason = why.isEmpty() ? QStringLiteral("the picture cannot be read") : why;
        return false;
    }
    const QImage fresh = onWhite(picture);
    picture = QImage();
    if (fresh.isNull()) {
        *reason = QStringLiteral("out of memory");
        return false;
    }
    if (!WritePictureSafely(to, fresh, "JPG", 92, &why)) {
        *reason = why;
        return false;
    }
    return true;
}

} // namespace velmora
