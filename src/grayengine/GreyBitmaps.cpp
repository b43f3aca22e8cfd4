/*
 * Encodes the pictures of a grey analysis as uncompressed 32-bit BMP files and writes them to a
 * folder. Names and pictures are paired by index alone, and a failed write is noted without
 * stopping the rest.
 */
#include "GreyBitmaps.h"

#include "platform/SafeWrite.h"

#include <QDir>
#include <QtEndian>
#include <cstring>

namespace velmora {

namespace {

void Put16(QByteArray& b, int at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}

void Put32(QByteArray& b, int at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

} // namespace

QStringList GreyBitmapNames() {
    // The order must match the pictures array in WriteGreyBitmaps; the cell picture appears there
    // twice, as colz32.bmp and as reco32_0.bmp.
    return {QStringLiteral("colz32.bmp"),   QStringLiteral("grey32_0.bmp"), QStringLiteral("grey32_1.bmp"),
            QStringLiteral("reco32_0.bmp"), QStringLiteral("reco32_1.bmp"), QStringLiteral("reco32_2.bmp")};
}

QByteArray EncodeBmp32(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    // File header plus info header. A 2 x 1 picture has 8 bytes of pixels and makes a file of 62
    // bytes.
    const int headers = 14 + 40;
    const qint64 pixels = qint64(w) * h * 4;
    // Zero filling also sets the header fields not written below, among them the compression
    // field, where 0 means uncompressed. The total size has to fit an int.
    QByteArray b(int(headers + pixels), '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, quint32(headers + pixels));
    Put32(b, 10, quint32(headers));
    Put32(b, 14, 40);
    Put32(b, 18, quint32(w));
    Put32(b, 22, quint32(h)); // positive: bottom-up
    Put16(b, 26, 1);
    Put16(b, 28, 32);
    Put32(b, 34, quint32(pixels));
    Put32(b, 38, 2835); // 72 dpi
    Put32(b, 42, 2835);
    char* out = b.data() + headers;
    // The last picture row is written first, as a positive height demands. Rows of 4 x w bytes
    // already meet the BMP rule of multiples of four, so no padding is added.
    for (int y = h - 1; y >= 0; --y, out += 4 * w) {
        const auto* row = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            qToLittleEndian(row[x], out + 4 * x); // little-endian ARGB is B, G, R, A
    }
    return b;
}

QStringList WriteGreyBitmaps(const GreyAnalysis& a, const QString& folder) {
    QStringList failures;
    if (!QDir().mkpath(folder)) {
        failures << QStringLiteral("Cannot make the folder %1 for the grey analysis pictures").arg(folder);
        return failures;
    }
    const QImage* pictures[] = {&a.cellPicture, &a.libraryBars, &a.match,
                                &a.cellPicture, &a.matched,     &a.refined};
    const QStringList names = GreyBitmapNames();
    for (int i = 0; i < names.size(); ++i) {
        QString error;
        if (!WriteFileSafely(QDir(folder).filePath(names[i]), EncodeBmp32(*pictures[i]), &error))
            failures << error;
    }
    return failures;
}

} // namespace velmora
