/*
 * Opens a media file, keeps its demuxer and decoders together, and converts decoded frames to Qt
 * pictures and interleaved sound. MediaInput::open must succeed first; packets are then read from
 * its format context and sent to its decoders, and the frames go through FrameConverter or
 * SoundConverter. Times are counted in ten-millionths of a second from the start of the video, for
 * sound as well, so both streams share one clock. ReadFrameAt runs the whole path once for a
 * single picture.
 */
#include "media/MediaInput.h"

#include "media/SwsBuffers.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace velmora::player {

namespace {

// As a time base, one unit is 100 ns: a millisecond is 10,000 units.
constexpr AVRational Units{1, 10'000'000};

qint64 NowMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so a deadline keeps its length.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Returns null on every failure; the caller owns the context otherwise. A maxPixels of 0 or less
// keeps FFmpeg's own limit.
AVCodecContext* OpenDecoder(AVFormatContext* format, int index, int threads, int maxPixels) {
    const AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    if (maxPixels > 0) context->max_pixels = maxPixels;
    // avcodec_free_context also nulls the pointer, so the return below yields null after a failed
    // open.
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

} // namespace

void PacketDeleter::operator()(AVPacket* packet) const {
    // FFmpeg frees through the address of the pointer and nulls it; here that is only the
    // parameter.
    av_packet_free(&packet);
}

void FrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

PacketPtr NewPacket() {
    return PacketPtr(av_packet_alloc());
}

FramePtr NewFrame() {
    return FramePtr(av_frame_alloc());
}

QString AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Also runs for an input that open gave up halfway; the FFmpeg calls accept null pointers for what
// was not yet created.
MediaInput::~MediaInput() {
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
}

std::unique_ptr<MediaInput> MediaInput::open(const QString& path, bool withAudio, QString& error,
                                             const ReadLimits& limits) {
    const QFileInfo file(path);
    if (!file.isFile()) {
        error = QStringLiteral("%1: no such file").arg(path);
        return nullptr;
    }
    if (file.size() == 0) {
        error = QStringLiteral("%1: the file is empty").arg(path);
        return nullptr;
    }
    // From here each early return destroys the object, which releases whatever has been opened so
    // far.
    std::unique_ptr<MediaInput> input(new MediaInput);
    if (limits.deadlineMs > 0) {
        input->deadline_ = NowMs() + limits.deadlineMs;
        // Allocated by hand so that the interrupt callback is already in place while
        // avformat_open_input reads. Without a deadline FFmpeg allocates the context itself.
        input->format_ = avformat_alloc_context();
        if (!input->format_) {
            error = QStringLiteral("%1: out of memory").arg(path);
            return nullptr;
        }
        input->format_->interrupt_callback.callback = [](void* self) {
            return static_cast<const MediaInput*>(self)->expired() ? 1 : 0;
        };
        // FFmpeg keeps this raw pointer for every later read, so the object must stay at its heap
        // address. Moving the unique_ptr does not move the object.
        input->format_->interrupt_callback.opaque = input.get();
    }
    const QByteArray name = path.toUtf8();
    // On failure FFmpeg frees the context, even one passed in, and nulls format_, so the
    // destructor does not free it twice.
    int result = avformat_open_input(&input->format_, name.constData(), nullptr, nullptr);
    if (result < 0) {
        error = QStringLiteral("%1: not a video FFmpeg can read (%2)").arg(path, AvErrorText(result));
        return nullptr;
    }
    // Reads some packets ahead, since certain formats give sizes and rates only in the streams
    // themselves.
    result = avformat_find_stream_info(input->format_, nullptr);
    if (result < 0) {
        error = QStringLiteral("%1: no playable streams (%2)").arg(path, AvErrorText(result));
        return nullptr;
    }
    input->videoIndex_ = av_find_best_stream(input->format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (input->videoIndex_ < 0) {
        error = QStringLiteral("%1: the file holds no video").arg(path);
        return nullptr;
    }
    input->video_ = OpenDecoder(input->format_, input->videoIndex_, 2, limits.maxPixels);
    const AVCodecParameters* parameters = input->format_->streams[input->videoIndex_]->codecpar;
    if (!input->video_ || parameters->width <= 0 || parameters->height <= 0) {
        error = QStringLiteral("%1: the video cannot be decoded").arg(path);
        return nullptr;
    }
    if (withAudio) {
        // Naming the video stream as related makes FFmpeg prefer sound of the same program.
        input->audioIndex_ =
            av_find_best_stream(input->format_, AVMEDIA_TYPE_AUDIO, -1, input->videoIndex_, nullptr, 0);
        if (input->audioIndex_ >= 0)
            input->audio_ = OpenDecoder(input->format_, input->audioIndex_, 1, limits.maxPixels);
        // Also covers a file without sound, where the index is a negative error code; afterwards
        // -1 is the one value for no audio.
        if (!input->audio_) input->audioIndex_ = -1; // sound that cannot be decoded: play silently
    }

    AVStream* stream = input->format_->streams[input->videoIndex_];
    input->orientation_ = StreamOrientation(stream);
    input->videoBaseNum_ = stream->time_base.num;
    input->videoBaseDen_ = stream->time_base.den;
    if (input->audio_) {
        const AVRational base = input->format_->streams[input->audioIndex_]->time_base;
        input->audioBaseNum_ = base.num;
        input->audioBaseDen_ = base.den;
    }
    // The video's start becomes time zero, with the file's start as second choice. A start of
    // 126,000 in a 1/90,000 time base is 1.4 s, so origin_ is 14,000,000.
    if (stream->start_time != AV_NOPTS_VALUE)
        input->origin_ = av_rescale_q(stream->start_time, stream->time_base, Units);
    else if (input->format_->start_time != AV_NOPTS_VALUE)
        input->origin_ = av_rescale_q(input->format_->start_time, AV_TIME_BASE_Q, Units);
    // The stream's own length comes first, then the file's; if neither is known, duration_ keeps
    // its initial value.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        input->duration_ = av_rescale_q(stream->duration, stream->time_base, Units);
    else if (input->format_->duration != AV_NOPTS_VALUE && input->format_->duration > 0)
        input->duration_ = av_rescale_q(input->format_->duration, AV_TIME_BASE_Q, Units);
    const AVRational rate = av_guess_frame_rate(input->format_, stream, nullptr);
    // The inverse of the rate is the length of one frame: 25/1 gives 400,000 units, 30000/1001
    // gives 333,667 after rounding.
    if (rate.num > 0 && rate.den > 0) input->frameDuration_ = av_rescale_q(1, av_inv_q(rate), Units);
    return input;
}

qint64 MediaInput::videoUnits(int64_t timestamp) const {
    if (timestamp == AV_NOPTS_VALUE) return 0;
    // With an origin of 14,000,000 and a 1/90,000 base, timestamp 216,000 is 24,000,000 units and
    // so position 10,000,000. A timestamp before the origin gives a negative position.
    return av_rescale_q(timestamp, AVRational{videoBaseNum_, videoBaseDen_}, Units) - origin_;
}

qint64 MediaInput::audioUnits(int64_t timestamp) const {
    if (timestamp == AV_NOPTS_VALUE) return 0;
    // Subtracts the video's origin, not the sound's own start, which keeps an offset between the
    // two streams.
    return av_rescale_q(timestamp, AVRational{audioBaseNum_, audioBaseDen_}, Units) - origin_;
}

qint64 MediaInput::videoSpan(int64_t length) const {
    // A length, not a point in time, so the origin stays out: 3,600 ticks of 1/90,000 s are
    // 400,000 units.
    return av_rescale_q(length, AVRational{videoBaseNum_, videoBaseDen_}, Units);
}

bool MediaInput::expired() const {
    // A deadline of 0 means there is none. FFmpeg asks this during blocking reads, through the
    // callback set in open.
    return deadline_ != 0 && NowMs() >= deadline_;
}

// Takes a position as videoUnits returns it. Only the demuxer moves: frames still held by the
// decoders belong to the old place until the caller flushes them.
bool MediaInput::seek(qint64 position) {
    // In program streams a timestamp seek lands after the key frame it asked for, so the decoder
    // would wait for the next one: land a second early (from the very start for the first second)
    // and let the decoders skip what comes before the position.
    if (format_->iformat->flags & AVFMT_TS_DISCONT) {
        constexpr qint64 Margin = 10'000'000;
        // Byte 0 is tried only where the format allows byte seeks; if that fails, the timestamp
        // seek below goes to the start instead.
        if (position <= Margin && !(format_->iformat->flags & AVFMT_NO_BYTE_SEEK) &&
            av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
            return true;
        position = std::max<qint64>(0, position - Margin);
    }
    // The origin is added back because FFmpeg counts in file time, in microseconds: position
    // 15,000,000 with origin 14,000,000 becomes 2,900,000.
    const int64_t target = av_rescale_q(position + origin_, Units, AV_TIME_BASE_Q);
    // The target is also the upper bound, so the seek may land earlier but not later than asked.
    // The older call is a second try with the same direction.
    if (avformat_seek_file(format_, -1, INT64_MIN, target, target, 0) >= 0) return true;
    return av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD) >= 0;
}

FrameConverter::~FrameConverter() {
    sws_freeContext(context_);
}

// Keeps the frame's size and applies the orientation last; any failure gives a null image. The
// caller keeps its frame.
QImage FrameConverter::convert(const AVFrame* frame) {
    if (frame->width <= 0 || frame->height <= 0) return {};
    // swscale warns (into the event log) about the old full-range "J" formats of camera and MJPEG
    // frames; it wants the plain format and the range as a setting.
    AVPixelFormat format = AVPixelFormat(frame->format);
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        format = AV_PIX_FMT_YUV420P;
        fullRange = true;
        break;
    case AV_PIX_FMT_YUVJ422P:
        format = AV_PIX_FMT_YUV422P;
        fullRange = true;
        break;
    case AV_PIX_FMT_YUVJ444P:
        format = AV_PIX_FMT_YUV444P;
        fullRange = true;
        break;
    case AV_PIX_FMT_YUVJ440P:
        format = AV_PIX_FMT_YUV440P;
        fullRange = true;
        break;
    case AV_PIX_FMT_YUVJ411P:
        format = AV_PIX_FMT_YUV411P;
        fullRange = true;
        break;
    default:
        break;
    }
    // Reuses the context while size and format stay the same and replaces it when they change, so
    // a stream may change size midway.
    context_ = sws_getCachedContext(context_, frame->width, frame->height, format, frame->width,
                                    frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context_) return {};
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // The range is set only when it differs, with the other values handed back as read. A
    // full-range frame taken as limited would come out with too much contrast.
    if (sws_getColorspaceDetails(context_, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation) >= 0 &&
        srcRange != int(fullRange))
        sws_setColorspaceDetails(context_, inverse, int(fullRange), table, dstRange, brightness, contrast,
                                 saturation);
    FramePtr out = PaddedFrame(frame->width, frame->height, AV_PIX_FMT_RGB32);
    if (!out) return {};
    if (sws_scale(context_, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize) <= 0)
        return {};
    // out is moved from here and must not be used afterwards.
    return Oriented(WrapRgb32(std::move(out)), orientation_);
}

SoundConverter::SoundConverter(const AVCodecContext* source, int rate, int channels, Sample sample)
    : rate_(rate), channels_(channels) {
    switch (sample) {
    case Sample::Int16:
        format_ = AV_SAMPLE_FMT_S16;
        break;
    case Sample::Int32:
        format_ = AV_SAMPLE_FMT_S32;
        break;
    case Sample::Float:
        format_ = AV_SAMPLE_FMT_FLT;
        break;
    case Sample::UInt8:
        format_ = AV_SAMPLE_FMT_U8;
        break;
    }
    // The formats above are all interleaved, so one sample of every channel takes channels_ times
    // this many bytes: 4 for stereo Int16.
    bytesPerSample_ = av_get_bytes_per_sample(AVSampleFormat(format_));
    // A header may declare any rate: for an absurd one the resampler's filters take seconds to
    // build, so such sound is left out and the video plays silently.
    constexpr int LowestRate = 1000, HighestRate = 768000, MostChannels = 64;
    // Returning here leaves no resampler, and convert then gives empty arrays.
    if (source->sample_rate < LowestRate || source->sample_rate > HighestRate ||
        source->ch_layout.nb_channels > MostChannels)
        return;
    AVChannelLayout out;
    av_channel_layout_default(&out, channels);
    AVChannelLayout in;
    if (av_channel_layout_copy(&in, &source->ch_layout) < 0 || in.nb_channels <= 0)
        av_channel_layout_default(&in, source->ch_layout.nb_channels > 0 ? source->ch_layout.nb_channels : 2);
    // swr_free nulls context_, so a failed setup ends in the same silent state as a refused
    // source.
    if (swr_alloc_set_opts2(&context_, &out, AVSampleFormat(format_), rate, &in, source->sample_fmt,
                            source->sample_rate, 0, nullptr) < 0 ||
        swr_init(context_) < 0)
        swr_free(&context_);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
}

SoundConverter::~SoundConverter() {
    swr_free(&context_);
}

QByteArray SoundConverter::convert(const AVFrame* frame) {
    if (!context_ || frame->nb_samples <= 0) return {};
    // An upper bound that counts samples the resampler still holds from earlier calls; the array
    // is cut to the real number afterwards.
    const int capacity = swr_get_out_samples(context_, frame->nb_samples);
    if (capacity <= 0) return {};
    QByteArray out(qsizetype(capacity) * channels_ * bytesPerSample_, Qt::Uninitialized);
    // Interleaved output needs a single plane.
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
    // extended_data is used because data has room for only eight planes, too few for planar sound
    // with more channels.
    const int samples = swr_convert(context_, planes, capacity,
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (samples <= 0) return {};
    out.truncate(qsizetype(samples) * channels_ * bytesPerSample_);
    return out;
}

// Counts frames from 0 in the order the decoder delivers them, reading from the start of the file
// without a seek.
QImage ReadFrameAt(const QString& path, int index, QString& error, const ReadLimits& limits) {
    auto input = MediaInput::open(path, false, error, limits);
    if (!input) return {};
    AVCodecContext* decoder = input->video();
    PacketPtr packet = NewPacket();
    FramePtr frame = NewFrame();
    FrameConverter converter(input->orientation());
    QImage last;
    int seen = 0;
    bool draining = false;
    auto receive = [&]() {
        // Empties the decoder after each packet, so that it can accept the next one; a single
        // packet may yield no frame or several.
        while (avcodec_receive_frame(decoder, frame.get()) >= 0) {
            const bool wanted = seen == index;
            ++seen;
            // Only the wanted frame is converted; the last one too in case the file ends first.
            last = converter.convert(frame.get());
            av_frame_unref(frame.get());
            if (wanted) return true;
        }
        return false;
    };
    // Once draining is set, one last receive runs before the loop ends. An expired deadline also
    // stops it between packets.
    while (!draining && !input->expired()) {
        const int result = av_read_frame(input->format(), packet.get());
        if (result < 0) {
            draining = true;
            // A null packet marks the end of the stream and makes the decoder release frames it
            // held back for reordering.
            avcodec_send_packet(decoder, nullptr);
        } else {
            if (packet->stream_index == input->videoStream()) avcodec_send_packet(decoder, packet.get());
            // Packets of other streams are released too; the same packet object serves each read.
            av_packet_unref(packet.get());
        }
        if (receive()) return last;
    }
    // An index past the end still gives a picture: index 5 in a file of three frames returns the
    // third.
    if (last.isNull()) error = QStringLiteral("%1: no frame could be decoded").arg(path);
    return last;
}

} // namespace velmora::player
