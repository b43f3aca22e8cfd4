/*
 * Turns a frame into JPEG bytes in three steps: bring it to the wanted size and a pixel layout the
 * library reads, make the thread's buffer large enough, compress into it. The handle and buffer
 * live as long as their thread and are reused from frame to frame; the result is copied out, so
 * the caller never holds the shared buffer.
 */
#include "media/JpegFrame.h"

#include <algorithm>
#include <climits>
#include <turbojpeg.h>

namespace velmora {

namespace {

// Without a wish; the other lossy encoders get the same.
constexpr int DefaultQuality = 90;

// A handle and output buffer for each thread: a handle is not to be shared. The buffer has room
// for the largest picture of the size, so the library never moves it.
struct Compressor {
    tjhandle handle = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long capacity = 0;
    Compressor() = default;
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() {
        tjFree(buffer);
        if (handle) tjDestroy(handle);
    }
    bool fit(QSize size) {
        // The worst case for this size. The subsampling must match the one given to tjCompress2,
        // or the bound does not hold.
        const unsigned long need = tjBufSize(size.width(), size.height(), TJSAMP_420);
        // tjBufSize reports failure as -1 in an unsigned type, and tjAlloc takes an int.
        if (need == static_cast<unsigned long>(-1) || need > unsigned(INT_MAX)) return false;
        if (need <= capacity) return true;
        tjFree(buffer);
        buffer = tjAlloc(int(need));
        // A failed allocation leaves capacity 0, so the next frame tries again.
        capacity = buffer ? need : 0;
        return buffer != nullptr;
    }
};

int PixelFormatOf(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: // alpha is not recorded
        // Qt keeps these pixels as 32-bit words 0xAARRGGBB, which lie in memory as B, G, R, A on a
        // little-endian machine.
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    case QImage::Format_RGB888:
        return TJPF_RGB;
    case QImage::Format_BGR888:
        return TJPF_BGR;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return TJPF_RGBX;
    default:
        return -1;
    }
}

} // namespace

int JpegQuality(int requested) {
    // So -1 and 0 give 90, 75 stays 75 and 150 becomes 100.
    return requested < 1 ? DefaultQuality : std::min(requested, 100);
}

bool EncodeJpegFrame(const QImage& frame, QSize size, int quality, QByteArray* out, QString* error) {
    QImage image =
        frame.size() == size ? frame : frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Looked up after scaling, because smooth scaling may return another format than it was given.
    int format = PixelFormatOf(image.format());
    if (format < 0) {
        image = image.convertToFormat(QImage::Format_RGB32);
        format = PixelFormatOf(image.format());
    }
    // Catches a null frame as well as a scaling or conversion that ran out of memory.
    if (image.isNull() || image.size() != size) {
        if (error)
            *error = QStringLiteral("cannot convert a %1x%2 frame").arg(frame.width()).arg(frame.height());
        return false;
    }
    thread_local Compressor c;
    if (!c.handle) {
        if (error)
            *error = QStringLiteral("the JPEG encoder cannot start: %1")
                         .arg(QString::fromLocal8Bit(tjGetErrorStr()));
        return false;
    }
    if (!c.fit(size)) {
        if (error) *error = QStringLiteral("out of memory");
        return false;
    }
    // Going in, the room in the buffer; coming back, the length of the JPEG.
    unsigned long bytes = c.capacity;
    // The row stride is passed because Qt pads rows to four bytes: five RGB888 pixels take 15
    // bytes in a row of 16.
    const int rc =
        tjCompress2(c.handle, image.constBits(), image.width(), int(image.bytesPerLine()), image.height(),
                    format, &c.buffer, &bytes, TJSAMP_420, quality, TJFLAG_NOREALLOC);
    // A mere warning still leaves a complete picture, so only a fatal error fails the frame.
    if (rc != 0 && tjGetErrorCode(c.handle) == TJERR_FATAL) {
        if (error)
            *error =
                QStringLiteral("encoding a frame: %1").arg(QString::fromLocal8Bit(tjGetErrorStr2(c.handle)));
        return false;
    }
    *out = QByteArray(reinterpret_cast<const char*>(c.buffer), qsizetype(bytes));
    return true;
}

} // namespace velmora
