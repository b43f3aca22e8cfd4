/*
 * Encodes or collects a picture handed over in bands of rows. OpenPictureBandFile picks an encoder
 * by file extension; the caller then runs begin(), write() for the bands from top to bottom and
 * finish(), which refuses a picture short of rows. Both encoders push their bytes into a
 * SafeFileStream and abandon it on failure, so the file is complete only once finish() has got
 * through commit(). Codec errors leave the C library by longjmp and come back as false with a
 * message in error(). ImageBandSink copies the rows into memory instead.
 */
#include "BandWriter.h"

#include "platform/SafeWrite.h"

#include <QFileInfo>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace velmora {

bool ImageBandSink::begin(int width, int height) {
    picture = QImage(width, height, QImage::Format_RGB888);
    next_ = 0;
    // QImage is null when the size is not positive or memory runs out.
    return !picture.isNull();
}

bool ImageBandSink::write(const QImage& band) {
    if (band.width() != picture.width() || next_ + band.height() > picture.height()) return false;
    const QImage rgb = band.convertToFormat(QImage::Format_RGB888);
    // Copies the pixel bytes only, not bytesPerLine(): QImage pads lines to 4 bytes, so a width of
    // 5 uses 15 bytes of a 16-byte line.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(picture.scanLine(next_ + y), rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    next_ += rgb.height();
    return true;
}

namespace {

constexpr std::size_t OutputChunk = 1 << 16;

// Bands of the wrong width or too many rows are the caller's fault, caught before the codec sees them.
bool BandFits(const QImage& band, int width, int written, int height) {
    // The codecs read the band's raw rows, so a format with 4 bytes a pixel would come out as
    // shifted colours. With 96 of 100 rows written, a band of 8 is refused, since 104 > 100.
    return band.format() == QImage::Format_RGB888 && band.width() == width &&
           written + band.height() <= height;
}

// Compresses through a fixed buffer that the destination callbacks empty into stream_. From
// begin() on the codec keeps pointers to this object and its members, so the object must stay at
// one address.
class JpegBandFile : public BandSink {
public:
    JpegBandFile(const QString& path, int quality) : stream_(path), quality_(quality) {}
    ~JpegBandFile() override {
        if (started_) jpeg_destroy_compress(&cinfo_);
    }

    bool begin(int width, int height) override {
        width_ = width;
        height_ = height;
        if (!stream_.open(&error_)) return false;
        cinfo_.err = jpeg_std_error(&err_.pub);
        err_.pub.error_exit = onError;
        buffer_.resize(OutputChunk);
        dest_.init_destination = [](j_compress_ptr c) { Self(c)->rewind(); };
        // The codec calls this when the buffer is full; by libjpeg's contract the whole buffer is
        // to be written, whatever free_in_buffer says.
        dest_.empty_output_buffer = [](j_compress_ptr c) -> boolean {
            JpegBandFile* self = Self(c);
            self->flush(self->buffer_.size());
            self->rewind();
            return TRUE;
        };
        // Runs inside jpeg_finish_compress and writes the used part: with 65000 of 65536 bytes
        // free, 536 are left to flush.
        dest_.term_destination = [](j_compress_ptr c) {
            JpegBandFile* self = Self(c);
            self->flush(self->buffer_.size() - self->dest_.free_in_buffer);
        };
        // A jmp_buf is valid only while the function that called setjmp is running, so begin(),
        // write() and finish() set it anew before calling the codec.
        if (setjmp(err_.jump)) return codecFailed();
        jpeg_create_compress(&cinfo_);
        started_ = true;
        cinfo_.client_data = this;
        // Comes after jpeg_create_compress, which clears the struct apart from err and
        // client_data, and before jpeg_start_compress, which calls init_destination.
        cinfo_.dest = &dest_;
        cinfo_.image_width = JDIMENSION(width);
        cinfo_.image_height = JDIMENSION(height);
        cinfo_.input_components = 3;
        cinfo_.in_color_space = JCS_RGB;
        // Derives its defaults from in_color_space, so that is set first; the quality follows
        // because the defaults would overwrite it.
        jpeg_set_defaults(&cinfo_);
        jpeg_set_quality(&cinfo_, quality_, TRUE);
        jpeg_start_compress(&cinfo_, TRUE);
        return true;
    }

    bool write(const QImage& band) override {
        if (!BandFits(band, width_, written_, height_)) return fail(QStringLiteral("a band does not fit"));
        if (setjmp(err_.jump)) return codecFailed();
        for (int y = 0; y < band.height(); ++y) {
            JSAMPROW row = const_cast<JSAMPROW>(band.constScanLine(y));
            jpeg_write_scanlines(&cinfo_, &row, 1);
        }
        written_ += band.height();
        return !stream_.failed() || fail(stream_.error());
    }

    bool finish() override {
        if (written_ != height_) return fail(QStringLiteral("the picture is incomplete"));
        if (setjmp(err_.jump)) return codecFailed();
        // Writes the remaining data through term_destination, so it has to precede commit().
        jpeg_finish_compress(&cinfo_);
        return stream_.commit(&error_);
    }

    QString error() const override { return error_; }

private:
    struct ErrorManager {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    };
    // error_exit must not return to the codec. The cast back works because pub is the first member
    // of ErrorManager.
    static void onError(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1); }
    static JpegBandFile* Self(j_compress_ptr c) { return static_cast<JpegBandFile*>(c->client_data); }

    void rewind() {
        dest_.next_output_byte = buffer_.data();
        dest_.free_in_buffer = buffer_.size();
    }
    // A failed write is remembered by the stream; the codec runs on and the band reports it.
    void flush(std::size_t bytes) {
        stream_.write(reinterpret_cast<const char*>(buffer_.data()), qint64(bytes));
    }
    bool codecFailed() {
        char message[JMSG_LENGTH_MAX];
        (*cinfo_.err->format_message)(reinterpret_cast<j_common_ptr>(&cinfo_), message);
        return fail(
            QStringLiteral("The picture could not be encoded: %1").arg(QString::fromLocal8Bit(message)));
    }
    bool fail(const QString& why) {
        if (error_.isEmpty()) error_ = why;
        stream_.abandon();
        return false;
    }

    SafeFileStream stream_;
    int quality_;
    jpeg_compress_struct cinfo_{};
    ErrorManager err_{};
    jpeg_destination_mgr dest_{};
    std::vector<JOCTET> buffer_;
    bool started_ = false;
    int width_ = 0, height_ = 0, written_ = 0;
    QString error_;
};

// Needs no buffer of its own: libpng hands its output to onWrite, which passes it to stream_.
class PngBandFile : public BandSink {
public:
    explicit PngBandFile(const QString& path) : stream_(path) {}
    ~PngBandFile() override {
        if (png_) png_destroy_write_struct(&png_, &info_);
    }

    bool begin(int width, int height) override {
        width_ = width;
        height_ = height;
        if (!stream_.open(&error_)) return false;
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!png_ || !info_) return fail(QStringLiteral("out of memory"));
        if (setjmp(png_jmpbuf(png_))) return codecFailed();
        png_set_write_fn(png_, this, onWrite, nullptr);
        // Photographs gain little from harder compression, and a poster has many rows.
        png_set_compression_level(png_, 3);
        png_set_IHDR(png_, info_, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png_, info_);
        return !stream_.failed() || fail(stream_.error());
    }

    bool write(const QImage& band) override {
        if (!BandFits(band, width_, written_, height_)) return fail(QStringLiteral("a band does not fit"));
        if (setjmp(png_jmpbuf(png_))) return codecFailed();
        for (int y = 0; y < band.height(); ++y)
            png_write_row(png_, band.constScanLine(y));
        written_ += band.height();
        return !stream_.failed() || fail(stream_.error());
    }

    bool finish() override {
        if (written_ != height_) return fail(QStringLiteral("the picture is incomplete"));
        if (setjmp(png_jmpbuf(png_))) return codecFailed();
        png_write_end(png_, nullptr);
        return stream_.commit(&error_);
    }

    QString error() const override { return error_; }

private:
    static void onError(png_structp png, png_const_charp message) {
        static_cast<PngBandFile*>(png_get_error_ptr(png))->codecMessage_ = QString::fromLocal8Bit(message);
        png_longjmp(png, 1);
    }
    // An empty handler keeps libpng from printing warnings to stderr, as its default one does.
    static void onWarning(png_structp, png_const_charp) {}
    static void onWrite(png_structp png, png_bytep data, png_size_t size) {
        static_cast<PngBandFile*>(png_get_io_ptr(png))
            ->stream_.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    bool codecFailed() {
        return fail(QStringLiteral("The picture could not be encoded: %1").arg(codecMessage_));
    }
    bool fail(const QString& why) {
        if (error_.isEmpty()) error_ = why;
        stream_.abandon();
        return false;
    }

    SafeFileStream stream_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int width_ = 0, height_ = 0, written_ = 0;
    QString error_, codecMessage_;
};

} // namespace

// Compares the part after the last dot without regard to case, so "poster.final.JPG" is a JPEG. A
// quality of 0 becomes 1 and 120 becomes 100. The file is opened by begin(), not here.
std::unique_ptr<BandSink> OpenPictureBandFile(const QString& path, int jpegQuality) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return std::make_unique<JpegBandFile>(path, std::clamp(jpegQuality, 1, 100));
    if (suffix == QLatin1String("png")) return std::make_unique<PngBandFile>(path);
    return nullptr;
}

} // namespace velmora
