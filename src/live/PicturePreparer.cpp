#include "PicturePreparer.h"

#include "JpegFileCheck.h"
#include "SafeCopy.h"
#include "engine/ColourOps.h"
#include "engine/Crop.h"
#include "engine/JpegDecode.h"
#include "engine/Resample.h"
#include "platform/SafeWrite.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <exception>

namespace velmora {

namespace {

QSize reducedSize(QSize original, int longSide) {
    auto round = [](double v) { return std::max(1, int(std::nearbyint(v))); };
    if (original.width() >= original.height())
        return {longSide, round(double(original.height()) * longSide / original.width())};
    return {round(double(original.width()) * longSide / original.height()), longSide};
}

// The painter's own format: the viewer scales and blends the tile every frame without converting it.
constexpr QImage::Format TileFormat = QImage::Format_ARGB32_Premultiplied;

QImage bilinear(const QImage& picture, int w, int h) {
    return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(TileFormat);
}

} // namespace

QImage FramedTile(const QImage& cut, const QImage& frame, int border, QSize size) {
    const int w = size.width(), h = size.height();
    const QImage inner = bilinear(cut, std::max(1, w - 1), std::max(1, h - 1));
    QImage tile = (frame.size() == size ? frame : frame.scaled(size)).convertToFormat(TileFormat);
    QPainter painter(&tile);
    const QRect part =
        border > 0 ? QRect(QPoint(border, border), QPoint(w - border - 2, h - border - 2)) : inner.rect();
    if (part.isValid()) painter.drawImage(QPoint(border, border), inner, part);
    return tile;
}

PreparedPicture PreparePicture(const QString& path, const PrepareParams& params) {
    PreparedPicture out;
    out.path = path;
    const QSize start = params.startSize;
    if (start.width() < 1 || start.height() < 1) {
        out.error = QStringLiteral("no start size yet");
        return out;
    }
    try {
        const JpegFileCheck check = CheckJpegFile(path);
        if (!check.header) {
            out.error = check.reason.isEmpty() ? QStringLiteral("not a readable JPEG") : check.reason;
            return out;
        }
        out.originalSize = QSize(check.width, check.height);
        const bool reduce = check.width > params.reduceAbove && params.reduceAbove > 0;
        const QSize wanted = reduce ? reducedSize(out.originalSize, params.reduceAbove) : out.originalSize;
        // The decoder scales by 1/2, 1/4 or 1/8 on the way: a 12-megapixel photo never exists in full.
        QImage picture = DecodeJpegAtLeast(path, wanted.width(), wanted.height(), &out.error);
        if (picture.isNull()) return out;
        if (picture.size() != wanted)
            picture = ResizePicture(picture, wanted.width(), wanted.height(), LinearFilter);
        // The guest's original is replaced only while a verified copy of it exists elsewhere.
        if (reduce && params.saveReduced && !params.originalCopy.isEmpty() &&
            SameFileContents(path, params.originalCopy))
            out.reducedSaved = WritePictureSafely(path, picture, "JPG", 90);

        QImage cut = CropToAspect(picture, params.cellAspect);
        if (params.correct) ApplyCorrections(cut, *params.correct);
        if (params.forceGray) cut = ToGrayscale(cut);
        out.landing = ResizePicture(cut, start.width(), start.height(), LinearFilter);
        out.tile = params.frame.isNull() ? bilinear(cut, start.width(), start.height())
                                         : FramedTile(cut, params.frame, params.frameBorder, start);
        out.signature = ComputeSignature(out.tile);
        out.error.clear();
        out.ok = true;
    } catch (const std::exception& e) {
        out = PreparedPicture{};
        out.path = path;
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

PicturePreparer::~PicturePreparer() {
    if (future_.isValid()) future_.waitForFinished();
}

void PicturePreparer::prepare(const QString& path, const PrepareParams& params) {
    if (future_.isValid() && path_ == path && sameWork(params_, params)) return;
    path_ = path;
    params_ = params;
    future_ = QtConcurrent::run([path, params] { return PreparePicture(path, params); });
}

void PicturePreparer::discard() {
    future_ = {};
    path_.clear();
    params_ = {};
}

PreparedPicture PicturePreparer::take(const QString& path, const PrepareParams& params) {
    if (future_.isValid() && path_ == path && sameWork(params_, params)) {
        PreparedPicture ready = future_.result();
        discard();
        return ready;
    }
    discard();
    return PreparePicture(path, params);
}

bool PicturePreparer::sameWork(const PrepareParams& a, const PrepareParams& b) {
    return a.cellAspect == b.cellAspect && a.startSize == b.startSize && a.reduceAbove == b.reduceAbove &&
           a.saveReduced == b.saveReduced && a.originalCopy == b.originalCopy && a.forceGray == b.forceGray &&
           a.correct == b.correct && a.frame.cacheKey() == b.frame.cacheKey() &&
           a.frameBorder == b.frameBorder;
}

} // namespace velmora
