#include "JpegDecode.h"

#include <QFile>
#include <memory>
#include <turbojpeg.h>

namespace velmora {

namespace {

struct HandleCloser {
    void operator()(void* h) const {
        if (h) tjDestroy(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

constexpr qint64 MaxJpegFileBytes = qint64(512) * 1024 * 1024;

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

bool readFile(const QString& path, QByteArray* data, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.size() > MaxJpegFileBytes) {
        setError(error, QStringLiteral("%1 is too large for a picture").arg(path));
        return false;
    }
    *data = file.readAll();
    if (data->isEmpty()) {
        setError(error, QStringLiteral("%1 is empty").arg(path));
        return false;
    }
    return true;
}

bool readHeader(tjhandle h, const QByteArray& data, int* w, int* h2, QString* error) {
    int subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(h, reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<unsigned long>(data.size()), w, h2, &subsamp, &colorspace) != 0) {
        setError(error, QStringLiteral("not a readable JPEG: %1").arg(QString::fromUtf8(tjGetErrorStr2(h))));
        return false;
    }
    if (*w <= 0 || *h2 <= 0) {
        setError(error, QStringLiteral("JPEG without pixels"));
        return false;
    }
    if (qint64(*w) * *h2 > MaxJpegPixels) {
        setError(error, QStringLiteral("picture of %1 x %2 pixels is above the limit of %3 megapixels")
                            .arg(*w)
                            .arg(*h2)
                            .arg(MaxJpegPixels / 1'000'000));
        return false;
    }
    return true;
}

} // namespace

bool ReadJpegInfo(const QString& path, JpegInfo* info, QString* error) {
    QByteArray data;
    if (!readFile(path, &data, error)) return false;
    Handle h(tjInitDecompress());
    if (!h) {
        setError(error, QStringLiteral("JPEG decoder unavailable"));
        return false;
    }
    int w = 0, hh = 0;
    if (!readHeader(h.get(), data, &w, &hh, error)) return false;
    info->width = w;
    info->height = hh;
    return true;
}

QImage DecodeJpegDataAtLeast(const QByteArray& data, int minWidth, int minHeight, QString* error) {
    Handle h(tjInitDecompress());
    if (!h) {
        setError(error, QStringLiteral("JPEG decoder unavailable"));
        return {};
    }
    int w = 0, hh = 0;
    if (!readHeader(h.get(), data, &w, &hh, error)) return {};

    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    int bestW = w, bestH = hh;
    for (int i = 0; factors && i < count; ++i) {
        const int sw = TJSCALED(w, factors[i]);
        const int sh = TJSCALED(hh, factors[i]);
        if (sw >= minWidth && sh >= minHeight && qint64(sw) * sh < qint64(bestW) * bestH) {
            bestW = sw;
            bestH = sh;
        }
    }

    QImage out(bestW, bestH, QImage::Format_RGB888);
    if (out.isNull()) {
        setError(error, QStringLiteral("out of memory for a %1 x %2 picture").arg(bestW).arg(bestH));
        return {};
    }
    // Warnings count as failures: a truncated file decodes "successfully" into grey.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(h.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                      static_cast<unsigned long>(data.size()), out.bits(), bestW, int(out.bytesPerLine()),
                      bestH, TJPF_RGB, flags) != 0) {
        setError(error, QStringLiteral("damaged JPEG: %1").arg(QString::fromUtf8(tjGetErrorStr2(h.get()))));
        return {};
    }
    return out;
}

QImage DecodeJpegAtLeast(const QString& path, int minWidth, int minHeight, QString* error) {
    QByteArray data;
    if (!readFile(path, &data, error)) return {};
    QImage img = DecodeJpegDataAtLeast(data, minWidth, minHeight, error);
    if (img.isNull() && error && !error->contains(path)) *error = path + QStringLiteral(": ") + *error;
    return img;
}

} // namespace velmora
