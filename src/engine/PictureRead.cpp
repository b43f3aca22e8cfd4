/*
 * Reads the file into memory once and picks the decoder by its content, not by its extension. JPEG
 * data goes to DecodeJpegDataAtLeast; everything else goes to QImageReader over the same bytes, a
 * PNG only after CheckPngChunks has walked it. Both ways test the pixel count against maxPixels,
 * and a failure gives a null image with the reason in *error if the caller passed one.
 */
#include "PictureRead.h"

#include "JpegDecode.h"
#include "PictureFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <climits>
#include <mutex>

namespace velmora {

namespace {

constexpr qint64 MaxPictureFileBytes = qint64(1) << 30;

// Qt refuses pictures above 128 MB of pixels; the program's own limit is what counts. Room for
// 100 MP at 8 bytes a pixel (16-bit PNG).
void raiseQtAllocationLimit() {
    static std::once_flag once;
    // The limit belongs to the whole process, so it is raised once, whichever thread comes first.
    std::call_once(once, [] {
        // 100,000,000 pixels at 8 bytes are 762 whole megabytes, and with 64 to spare the limit
        // becomes 826. A current limit of 0 means unlimited in Qt and must stay.
        const int needed = int(MaxPicturePixels * 8 / (1024 * 1024)) + 64;
        const int now = QImageReader::allocationLimit();
        if (now != 0 && now < needed) QImageReader::setAllocationLimit(needed);
    });
}

bool isPng(const QByteArray& data) {
    return data.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

QString tooLarge(QSize size) {
    return QStringLiteral("the picture is too large (%1 x %2 pixels, more than %3 megapixels)")
        .arg(size.width())
        .arg(size.height())
        .arg(MaxPicturePixels / 1'000'000);
}

} // namespace

bool CheckPngChunks(const QByteArray& data, QString* reason) {
    const auto* b = reinterpret_cast<const uchar*>(data.constData());
    const qint64 n = data.size();
    // Starts behind the 8-byte signature. A chunk takes 12 bytes (length, type, checksum) plus its
    // data, so a 13-byte IHDR at 8 puts the next chunk at 33.
    qint64 at = 8;
    while (at + 8 <= n) {
        const quint32 length = qFromBigEndian<quint32>(b + at);
        const QString type = QString::fromLatin1(data.mid(at + 4, 4));
        // The sum is done in 64 bits, so a huge declared length cannot wrap round and pass.
        if (length > 0x7FFFFFFFu || at + 12 + qint64(length) > n) {
            if (reason)
                *reason =
                    QStringLiteral("damaged PNG: its %1 chunk declares %2 bytes, more than the file holds")
                        .arg(type)
                        .arg(length);
            return false;
        }
        if (type == QLatin1String("IEND")) break;
        at += 12 + qint64(length);
    }
    return true;
}

QImage ReadPictureFile(const QString& path, QString* error, QSize atLeast, qint64 maxPixels) {
    auto fail = [&](const QString& text) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, text);
        return QImage();
    };
    QByteArray data;
    QString reason;
    if (!ReadRegularFile(path, MaxPictureFileBytes, &data, &reason)) {
        // This reason already names the path, so it does not go through fail, which would put the
        // path in front again.
        if (error) *error = reason;
        return {};
    }
    if (LooksLikeJpeg(data)) {
        const bool whole = atLeast.isEmpty();
        QImage picture = DecodeJpegDataAtLeast(data, whole ? INT_MAX : atLeast.width(),
                                               whole ? INT_MAX : atLeast.height(), &reason);
        if (picture.isNull()) return fail(reason);
        // The limit applies to the decoded size, so a JPEG that was scaled down on decoding is
        // judged by its smaller result.
        if (qint64(picture.width()) * picture.height() > maxPixels) return fail(tooLarge(picture.size()));
        return picture;
    }
    if (isPng(data) && !CheckPngChunks(data, &reason)) return fail(reason);
    raiseQtAllocationLimit();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The declared size is refused before read allocates the pixels. A format that cannot tell its
    // size beforehand is caught by the second test after reading.
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels) return fail(tooLarge(size));
    QImage picture = reader.read();
    if (picture.isNull()) return fail(reader.errorString());
    if (qint64(picture.width()) * picture.height() > maxPixels) return fail(tooLarge(picture.size()));
    return picture;
}

} // namespace velmora
