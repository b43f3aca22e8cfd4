/*
 * Moves pictures between QImage and frames allocated by FFmpeg. PaddedCopy gets its frame from
 * PaddedFrame and copies the pixels in, while WrapRgb32 goes the other way without a copy by
 * handing the frame's ownership to the picture.
 */
#include "media/SwsBuffers.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace velmora::player {

namespace {

constexpr int RowAlign = 64;

void FreeFrame(void* frame) {
    auto* f = static_cast<AVFrame*>(frame);
    av_frame_free(&f);
}

} // namespace

FramePtr PaddedFrame(int width, int height, int format) {
    if (width <= 0 || height <= 0) return {};
    FramePtr frame = NewFrame();
    if (!frame) return {};
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), RowAlign) < 0) return {};
    return frame;
}

QImage WrapRgb32(FramePtr frame) {
    if (!frame) return {};
    AVFrame* f = frame.get();
    // When QImage refuses the buffer, the frame stays with the FramePtr, which frees it on return.
    QImage image(f->data[0], f->width, f->height, f->linesize[0], QImage::Format_RGB32, FreeFrame, f);
    if (!image.isNull()) frame.release(); // the picture frees it now
    return image;
}

FramePtr PaddedCopy(const QImage& image, int width, int height, int format) {
    if (width > image.width() || height > image.height()) return {};
    FramePtr frame = PaddedFrame(width, height, format);
    if (!frame) return {};
    // The bytes of one row without padding, 400 for 100 pixels of 4 bytes; the two sides may have
    // different strides, so rows are copied singly.
    const int bytes = av_image_get_linesize(AVPixelFormat(format), width, 0);
    if (bytes <= 0 || bytes > image.bytesPerLine()) return {};
    av_image_copy_plane(frame->data[0], frame->linesize[0], image.constBits(), int(image.bytesPerLine()),
                        bytes, height);
    return frame;
}

} // namespace velmora::player
