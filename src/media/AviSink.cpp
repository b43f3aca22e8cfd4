#include "media/AviSink.h"

#include "media/JpegFrame.h"
#include "media/SwsBuffers.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace velmora {

namespace {

constexpr int IoBufferBytes = 1 << 18;
// Room set aside on the disk ahead of the frames, so a full disk is found before a frame is cut
// in two and while the index still fits: 16 bytes a frame for idx1 and 8 for the OpenDML index,
// rounded up, and the headers of the chunks that end the file.
constexpr int64_t ReserveAheadBytes = 8 << 20;
constexpr int64_t IndexBytesPerFrame = 32;
constexpr int64_t IndexBytesFixed = 4096;
// Without a wish, lossy encoders get this quality; their own defaults aim at small files.
constexpr int DefaultQuality = 90;

QString AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

bool IsJpegRange(AVPixelFormat f) {
    return f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P ||
           f == AV_PIX_FMT_YUVJ440P || f == AV_PIX_FMT_YUVJ411P;
}

// swscale wants the plain format with a full-range flag instead of the old "J" variants.
AVPixelFormat PlainOf(AVPixelFormat f) {
    switch (f) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        return f;
    }
}

// Lossy encoders get 4:2:0 when they take it (fast, and what players expect); lossless ones the
// format closest to the viewer's RGB.
AVPixelFormat ChooseFormat(const AVCodec* codec) {
    std::vector<AVPixelFormat> usable;
    for (const AVPixelFormat* f = codec->pix_fmts; f && *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(*f);
        if (desc && !(desc->flags & AV_PIX_FMT_FLAG_HWACCEL) && sws_isSupportedOutput(PlainOf(*f)) > 0)
            usable.push_back(*f);
    }
    if (usable.empty()) return AV_PIX_FMT_NONE;
    const AVCodecDescriptor* desc = avcodec_descriptor_get(codec->id);
    if (desc && (desc->props & AV_CODEC_PROP_LOSSY))
        for (AVPixelFormat f : usable)
            if (f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUV420P) return f;
    usable.push_back(AV_PIX_FMT_NONE);
    return avcodec_find_best_pix_fmt_of_list(usable.data(), AV_PIX_FMT_BGR24, 0, nullptr);
}

// 1..100 onto the encoder's own scale: a constant rate factor where it has one, else a fixed
// quantiser.
void ApplyQuality(AVCodecContext* ctx, const AVCodec* codec, int quality) {
    const AVCodecDescriptor* desc = avcodec_descriptor_get(codec->id);
    if (!desc || !(desc->props & AV_CODEC_PROP_LOSSY)) return;
    const bool hasCrf = av_opt_find(ctx->priv_data, "crf", nullptr, 0, 0) != nullptr;
    if (hasCrf) {
        if (quality >= 1)
            av_opt_set_double(ctx->priv_data, "crf", std::round((100 - quality) * 51.0 / 99.0), 0);
        return;
    }
    if (quality < 1) quality = DefaultQuality;
    const int q = 2 + int(std::lround((100 - std::min(quality, 100)) * 29.0 / 99.0));
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * q;
}

struct Source {
    QImage image;
    AVPixelFormat format = AV_PIX_FMT_NONE;
};

Source SourceOf(const QImage& frame) {
    switch (frame.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return {frame, AV_PIX_FMT_0RGB32};
    case QImage::Format_RGB888:
        return {frame, AV_PIX_FMT_RGB24};
    case QImage::Format_BGR888:
        return {frame, AV_PIX_FMT_BGR24};
    case QImage::Format_Grayscale8:
        return {frame, AV_PIX_FMT_GRAY8};
    default:
        return {frame.convertToFormat(QImage::Format_RGB32), AV_PIX_FMT_0RGB32};
    }
}

} // namespace

AviSink::~AviSink() {
    release();
}

void AviSink::release() {
    sws_freeContext(sws_);
    sws_ = nullptr;
    av_frame_free(&frame_);
    av_frame_free(&rawFrame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    if (format_) {
        avformat_free_context(format_);
        format_ = nullptr;
        stream_ = nullptr;
    }
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    file_.reset();
}

QString AviSink::failure(const char* what, int averror) {
    cause_ = ioErrno_ ? QString::fromLocal8Bit(std::strerror(ioErrno_)) : AvError(averror);
    return QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(what), path_, cause_);
}

int AviSink::writeIo(void* opaque, IoBytes* buf, int size) {
    auto* self = static_cast<AviSink*>(opaque);
    if (const int rc = self->file_->write(buf, size_t(size))) {
        self->ioErrno_ = rc;
        return AVERROR(rc);
    }
    return size;
}

int64_t AviSink::seekIo(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<AviSink*>(opaque);
    // Both give -errno on failure, which is FFmpeg's error code.
    if (whence & AVSEEK_SIZE) return self->file_->size();
    return self->file_->seek(offset, whence & ~AVSEEK_FORCE);
}

bool AviSink::open(const AviWriterOptions& options, QString* error) {
    auto fail = [&](const QString& why) {
        const bool created = file_ != nullptr;
        release();
        if (created) QFile::remove(path_);
        if (error) *error = why;
        return false;
    };
    path_ = options.path;
    width_ = options.width;
    height_ = options.height;
    rate_ = options.rate;
    raw_ = options.encoder.isEmpty();
    jpeg_ = options.encoder == QLatin1String("mjpeg") && !options.ffmpegJpeg;
    jpegQuality_ = JpegQuality(options.quality);
    if (width_ <= 0 || height_ <= 0 || rate_ <= 0)
        return fail(QStringLiteral("unable to create AVI file %1: no frame size or rate").arg(path_));

    codedWidth_ = width_;
    codedHeight_ = height_;
    AVPixelFormat target = AV_PIX_FMT_BGR24;
    if (jpeg_) {
        // Every size: the JPEG library pads the last blocks itself.
    } else if (!raw_) {
        const AVCodec* codec = avcodec_find_encoder_by_name(options.encoder.toUtf8().constData());
        if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
            return fail(QStringLiteral("no video encoder named %1 in this build").arg(options.encoder));
        target = ChooseFormat(codec);
        if (target == AV_PIX_FMT_NONE)
            return fail(QStringLiteral("encoder %1 takes no pixel format the recording can make")
                            .arg(options.encoder));
        // Many encoders take only even sizes, some only multiples of 4: such a frame loses its
        // last columns or rows rather than being rescaled.
        int firstError = 0;
        for (int align : {1, 2, 4}) {
            const int w = width_ & ~(align - 1), h = height_ & ~(align - 1);
            if (align > 1 && w == codedWidth_ && h == codedHeight_) continue;
            codedWidth_ = w;
            codedHeight_ = h;
            avcodec_free_context(&codec_);
            if (w <= 0 || h <= 0) break;
            codec_ = avcodec_alloc_context3(codec);
            codec_->width = w;
            codec_->height = h;
            codec_->pix_fmt = target;
            codec_->time_base = AVRational{1, rate_};
            codec_->framerate = AVRational{rate_, 1};
            codec_->sample_aspect_ratio = AVRational{1, 1};
            codec_->gop_size = rate_; // a key frame a second keeps a cut-off file seekable
            codec_->max_b_frames = 0; // AVI has no reordering timestamps
            codec_->thread_count = 0;
            if (IsJpegRange(target)) codec_->color_range = AVCOL_RANGE_JPEG;
            ApplyQuality(codec_, codec, options.quality);
            const int rc = avcodec_open2(codec_, codec, nullptr);
            if (rc >= 0) break;
            if (!firstError) firstError = rc;
            avcodec_free_context(&codec_);
        }
        if (!codec_)
            return fail(QStringLiteral("encoder %1 cannot encode %2x%3 frames at %4 fps: %5")
                            .arg(options.encoder)
                            .arg(width_)
                            .arg(height_)
                            .arg(rate_)
                            .arg(AvError(firstError)));
        frame_ = av_frame_alloc();
        frame_->format = target;
        frame_->width = codedWidth_;
        frame_->height = codedHeight_;
        if (av_frame_get_buffer(frame_, 0) < 0) return fail(QStringLiteral("out of memory"));
    } else if (raw_) {
        rawFrame_ = player::PaddedFrame(width_, height_, AV_PIX_FMT_BGR24).release();
        if (!rawFrame_) return fail(QStringLiteral("out of memory"));
    }
    fullRange_ = IsJpegRange(target);
    swsTarget_ = PlainOf(target);
    rawStride_ = (width_ * 3 + 3) & ~3;
    packet_ = av_packet_alloc();

    if (avformat_alloc_output_context2(&format_, nullptr, "avi", nullptr) < 0 || !format_)
        return fail(QStringLiteral("this FFmpeg build has no AVI muxer"));
    stream_ = avformat_new_stream(format_, nullptr);
    if (!stream_) return fail(QStringLiteral("out of memory"));
    stream_->time_base = AVRational{1, rate_};
    stream_->avg_frame_rate = stream_->r_frame_rate = AVRational{rate_, 1};
    if (raw_) {
        AVCodecParameters* par = stream_->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->format = AV_PIX_FMT_BGR24;
        par->width = width_;
        par->height = height_;
        par->bits_per_coded_sample = 24;
        par->codec_tag = 0; // BI_RGB
    } else if (jpeg_) {
        AVCodecParameters* par = stream_->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_MJPEG; // tagged MJPG by the muxer
        par->format = AV_PIX_FMT_YUVJ420P;
        par->color_range = AVCOL_RANGE_JPEG;
        par->width = width_;
        par->height = height_;
        par->bits_per_coded_sample = 24;
        par->sample_aspect_ratio = AVRational{1, 1};
    } else if (avcodec_parameters_from_context(stream_->codecpar, codec_) < 0) {
        return fail(QStringLiteral("out of memory"));
    }

    // An earlier recording of that name goes first, so a program still reading it keeps its copy.
    const QFileInfo old(path_);
    if (old.exists() && old.isFile()) QFile::remove(path_);
    auto file = options.file ? options.file() : std::make_unique<RecordingFile>();
    if (const int rc = file->create(path_))
        return fail(QStringLiteral("unable to create AVI file %1: %2")
                        .arg(path_, QString::fromLocal8Bit(std::strerror(rc))));
    file_ = std::move(file);
    broken_ = torn_ = false;
    ioErrno_ = 0;
    cause_.clear();
    entries_ = 0;
    reservedEnd_ = 0;
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferBytes));
    io_ = avio_alloc_context(buffer, IoBufferBytes, 1, this, nullptr, &AviSink::writeIo, &AviSink::seekIo);
    if (!io_) {
        av_free(buffer);
        return fail(QStringLiteral("out of memory"));
    }
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;

    AVDictionary* muxerOptions = nullptr;
    if (raw_) av_dict_set(&muxerOptions, "flipped_raw_rgb", "1", 0); // a standard bottom-up DIB
    const int rc = avformat_write_header(format_, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (rc < 0) return fail(failure("unable to create AVI file", rc));
    QString why;
    if (!flushIo(&why)) return fail(why);
    committed_ = avio_tell(io_);
    // A disk without room for an empty recording's index refuses the recording now.
    if (!makeRoom(0, 0, &why))
        return fail(QStringLiteral("unable to create AVI file %1: %2").arg(path_, cause_));
    lastSync_ = std::chrono::steady_clock::now();
    return true;
}

bool AviSink::makeRoom(int64_t bytes, int64_t entries, QString* error) {
    const int64_t at = avio_tell(io_);
    const int64_t need = at + bytes + IndexBytesFixed + IndexBytesPerFrame * entries;
    if (need <= reservedEnd_) return true;
    int rc = file_->reserve(at, need + ReserveAheadBytes - at);
    int64_t end = need + ReserveAheadBytes;
    if (rc == ENOSPC || rc == EFBIG) { // the last of the disk
        rc = file_->reserve(at, need - at);
        end = need;
    }
    if (rc == EOPNOTSUPP || rc == ENOSYS) rc = 0; // no room set aside there: a full disk tears a frame
    if (rc != 0) {
        ioErrno_ = rc;
        if (error) *error = failure("writing", AVERROR(rc));
        return false;
    }
    reservedEnd_ = end;
    return true;
}

int AviSink::put(QString* error) {
    // The muxer fills a gap left by dropped frames with empty chunks, which the index counts too.
    const int64_t gap = std::max<int64_t>(0, packet_->dts - entries_);
    const int64_t entries = std::max(packet_->dts + 1, entries_ + 1);
    if (!makeRoom(9 + packet_->size + 8 * gap, entries, error)) {
        av_packet_unref(packet_);
        return -1;
    }
    const int rc = av_write_frame(format_, packet_);
    av_packet_unref(packet_);
    if (rc < 0 || !flushIo(error)) {
        if (rc < 0 && error) *error = failure("writing", rc);
        torn_ = avio_tell(io_) != committed_;
        return -1;
    }
    committed_ = avio_tell(io_);
    entries_ = entries;
    return 1;
}

bool AviSink::flushIo(QString* error) {
    avio_flush(io_);
    if (io_->error < 0) {
        if (error) *error = failure("writing", io_->error);
        return false;
    }
    return true;
}

int AviSink::write(const QImage& frame, qint64 index, QString* error) {
    if (!format_ || broken_ || jpeg_) {
        if (error) *error = QStringLiteral("the recording is not open");
        return -1;
    }
    QString why;
    return settle(checkSometimes(&why) ? encode(frame, index, &why) : -1, why, error);
}

int AviSink::writeJpeg(const QByteArray& jpeg, qint64 index, QString* error) {
    if (!format_ || broken_ || !jpeg_) {
        if (error) *error = QStringLiteral("the recording is not open");
        return -1;
    }
    QString why;
    return settle(checkSometimes(&why) ? packJpeg(jpeg, index, &why) : -1, why, error);
}

int AviSink::settle(int packets, const QString& why, QString* error) {
    if (packets < 0) {
        broken_ = true;
        if (cause_.isEmpty()) cause_ = why;
        if (error) *error = why;
    }
    return packets;
}

int AviSink::packJpeg(const QByteArray& jpeg, qint64 index, QString* error) {
    if (av_new_packet(packet_, int(jpeg.size())) < 0) {
        if (error) *error = QStringLiteral("out of memory");
        return -1;
    }
    std::memcpy(packet_->data, jpeg.constData(), size_t(jpeg.size()));
    packet_->pts = packet_->dts = index;
    packet_->duration = 1;
    packet_->flags |= AV_PKT_FLAG_KEY;
    packet_->stream_index = stream_->index;
    return put(error);
}

int AviSink::encode(const QImage& frame, qint64 index, QString* error) {
    const Source src = SourceOf(frame);
    int srcWidth = src.image.width(), srcHeight = src.image.height();
    if (srcWidth == width_ && srcHeight == height_) { // cropped, not rescaled, to the coded size
        srcWidth = codedWidth_;
        srcHeight = codedHeight_;
    }
    // Keyed on the source alone: swscale adjusts its own flags for some targets, which would
    // defeat sws_getCachedContext and rebuild the scaler for every frame.
    if (!sws_ || srcWidth != swsWidth_ || srcHeight != swsHeight_ || src.format != swsFormat_) {
        sws_freeContext(sws_);
        sws_ = sws_getContext(srcWidth, srcHeight, src.format, codedWidth_, codedHeight_,
                              AVPixelFormat(swsTarget_), SWS_BILINEAR, nullptr, nullptr, nullptr);
        swsWidth_ = srcWidth;
        swsHeight_ = srcHeight;
        swsFormat_ = src.format;
    }
    if (!sws_) {
        if (error)
            *error = QStringLiteral("cannot convert a %1x%2 frame").arg(frame.width()).arg(frame.height());
        return -1;
    }
    if (fullRange_) {
        int* inv = nullptr;
        int* table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        sws_getColorspaceDetails(sws_, &inv, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation);
        if (!dstRange)
            sws_setColorspaceDetails(sws_, inv, srcRange, table, 1, brightness, contrast, saturation);
    }
    // The picture's own rows are too tight for swscale's block reads.
    const player::FramePtr in = player::PaddedCopy(src.image, srcWidth, srcHeight, src.format);
    if (!in) {
        if (error) *error = QStringLiteral("out of memory");
        return -1;
    }

    if (raw_) {
        const int rc = av_new_packet(packet_, rawStride_ * height_);
        if (rc < 0) {
            if (error) *error = QStringLiteral("out of memory");
            return -1;
        }
        std::memset(packet_->data, 0, size_t(packet_->size)); // row padding
        // Converted into a padded frame, then copied bottom-up: written in place, each row's
        // overrun would land on the start of the row above.
        sws_scale(sws_, in->data, in->linesize, 0, srcHeight, rawFrame_->data, rawFrame_->linesize);
        for (int y = 0; y < height_; ++y)
            std::memcpy(packet_->data + std::ptrdiff_t(rawStride_) * (height_ - 1 - y),
                        rawFrame_->data[0] + std::ptrdiff_t(rawFrame_->linesize[0]) * y, size_t(width_) * 3);
        packet_->pts = packet_->dts = index;
        packet_->duration = 1;
        packet_->flags |= AV_PKT_FLAG_KEY;
        packet_->stream_index = stream_->index;
        return put(error);
    }

    if (av_frame_make_writable(frame_) < 0) {
        if (error) *error = QStringLiteral("out of memory");
        return -1;
    }
    sws_scale(sws_, in->data, in->linesize, 0, srcHeight, frame_->data, frame_->linesize);
    frame_->pts = index;
    const int rc = avcodec_send_frame(codec_, frame_);
    if (rc < 0) {
        if (error) *error = failure("encoding a frame of", rc);
        return -1;
    }
    return drain(error);
}

int AviSink::drain(QString* error) {
    int packets = 0;
    for (;;) {
        int rc = avcodec_receive_packet(codec_, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) {
            if (error) *error = failure("encoding a frame of", rc);
            return -1;
        }
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        if (put(error) < 0) return -1;
        ++packets;
    }
    return packets;
}

// A deleted file would take every later frame into nothing. Flushed data is in the kernel and
// outlives a killed program; about once a second it also goes to the disk, for a power cut.
bool AviSink::checkSometimes(QString* error) {
    int rc = file_->unlinked() ? ENOENT : 0;
    const auto now = std::chrono::steady_clock::now();
    if (!rc && now - lastSync_ >= std::chrono::seconds(1)) {
        rc = file_->sync();
        lastSync_ = now;
    }
    if (!rc) return true;
    ioErrno_ = rc;
    if (error) *error = failure("writing", AVERROR(rc));
    return false;
}

int AviSink::finish(QString* error) {
    if (!format_) return 0;
    int packets = 0;
    QString first;
    if (!broken_ && codec_ && avcodec_send_frame(codec_, nullptr) >= 0) {
        packets = drain(&first);
        if (packets < 0) packets = 0;
    }
    // A frame cut part way is counted in the muxer's index: the file then ends after the last whole
    // frame, without an index, which players read all the same. Otherwise the index goes into the
    // room set aside for it.
    bool indexed = false;
    if (!torn_) {
        const int rc = av_write_trailer(format_);
        QString why;
        indexed = rc >= 0 && flushIo(&why);
        if (first.isEmpty() && !indexed) first = rc < 0 ? failure("finishing", rc) : why;
    }
    const int64_t end = indexed ? file_->size() : committed_;
    if (end < 0 && first.isEmpty()) first = failure("finishing", int(end));
    if (const int rc = end < 0 ? 0 : file_->cut(end); rc && first.isEmpty())
        first = failure("finishing", AVERROR(rc));
    if (const int rc = file_->sync(); rc && first.isEmpty()) first = failure("finishing", AVERROR(rc));
    if (const int rc = file_->close(); rc && first.isEmpty()) first = failure("finishing", AVERROR(rc));
    release();
    if (!first.isEmpty()) {
        if (error) *error = first;
        return -1;
    }
    return packets;
}

} // namespace velmora
