#pragma once
// A picture written band by band of rows, so that a print far larger than memory is never held
// whole: JPEG through the codec's scanline writer, PNG row by row, both into a safe file stream.

#include <QImage>
#include <QString>
#include <memory>

namespace velmora {

class BandSink {
public:
    virtual ~BandSink() = default;
    virtual bool begin(int width, int height) = 0;
    // RGB888 rows, top to bottom, as wide as begin() said.
    virtual bool write(const QImage& band) = 0;
    // The picture is complete only when this succeeds.
    virtual bool finish() = 0;
    virtual QString error() const = 0;
};

// A JPEG (quality 1..100) or PNG file by the name's extension; null for any other extension.
std::unique_ptr<BandSink> OpenPictureBandFile(const QString& path, int jpegQuality = 95);

// Holds the whole picture: for tests and pictures small enough to keep.
class ImageBandSink : public BandSink {
public:
    bool begin(int width, int height) override;
    bool write(const QImage& band) override;
    bool finish() override { return next_ == picture.height(); }
    QString error() const override { return {}; }
    QImage picture;

private:
    int next_ = 0;
};

} // namespace velmora
