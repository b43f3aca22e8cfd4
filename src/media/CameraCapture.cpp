#include "media/CameraCapture.h"

#include "media/CameraInput.h"
#include "media/MediaInput.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace velmora {

using Clock = std::chrono::steady_clock;

struct CameraCapture::Shared {
    std::mutex mutex;
    CameraCapture* receiver = nullptr; // null once the owner has let go
    QImage latest;
    bool pending = false;
    quint64 replaced = 0;
    std::atomic<bool> stop{false};
    bool finished = false;
    std::condition_variable done;
};

namespace {

using SharedPtr = std::shared_ptr<CameraCapture::Shared>;

// Runs fn on the owner's thread, unless the owner let go of this capture meanwhile.
template <typename Fn> void post(const SharedPtr& s, Fn fn) {
    std::lock_guard lock(s->mutex);
    if (!s->receiver) return;
    CameraCapture* owner = s->receiver;
    QMetaObject::invokeMethod(
        owner,
        [owner, weak = std::weak_ptr(s), fn = std::move(fn)] {
            const SharedPtr alive = weak.lock();
            if (!alive || alive->stop) return; // a capture that has since been stopped
            fn(owner);
        },
        Qt::QueuedConnection);
}

void publish(const SharedPtr& s, QImage picture) {
    std::lock_guard lock(s->mutex);
    if (!s->receiver) return;
    s->latest = std::move(picture);
    if (s->pending) {
        ++s->replaced;
        return;
    }
    s->pending = true;
    CameraCapture* owner = s->receiver;
    QMetaObject::invokeMethod(
        owner, [owner] { emit owner->frameReady(); }, Qt::QueuedConnection);
}

struct Input {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    ~Input() {
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

// Sources that produce pictures faster than real time (filter graphs, files) are held to their
// frame times; a live device is never ahead, and a jump in its clock starts the count anew.
class Pacer {
public:
    void wait(double seconds, const std::atomic<bool>& stop) {
        const auto now = Clock::now();
        const auto due = origin_ + toDuration(seconds);
        if (!started_ || due < now - std::chrono::seconds(1) || due > now + std::chrono::seconds(1)) {
            origin_ = now - toDuration(seconds);
            started_ = true;
            return;
        }
        while (!stop && Clock::now() < due)
            std::this_thread::sleep_for(
                std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(20)));
    }

private:
    static Clock::duration toDuration(double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }
    Clock::time_point origin_;
    bool started_ = false;
};

void captureLoop(const SharedPtr& s, const CameraSource& source, const CameraFormat& format) {
    camera::Interrupt interrupt;
    interrupt.stop = &s->stop;
    interrupt.expireIn(CameraCapture::OpenTimeoutMs);
    Input in;
    QString error;
    in.format = camera::OpenSource(source, format.width > 0 ? &format : nullptr, &interrupt, &error);
    if (!in.format && !s->stop && interrupt.expired()) {
        post(s, [](CameraCapture* c) { emit c->noAnswer(CameraCapture::OpenTimeoutMs / 1000); });
        return;
    }
    const int stream =
        in.format ? av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    if (in.format && stream < 0) error = QStringLiteral("no video stream");
    if (stream >= 0) {
        const AVCodecParameters* par = in.format->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        in.decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!in.decoder || avcodec_parameters_to_context(in.decoder, par) < 0 ||
            avcodec_open2(in.decoder, codec, nullptr) < 0)
            error =
                QStringLiteral("no decoder for %1").arg(QString::fromUtf8(avcodec_get_name(par->codec_id)));
    }
    if (!error.isEmpty() || !in.decoder) {
        if (!s->stop) post(s, [error](CameraCapture* c) { emit c->failed(error); });
        return;
    }
    // A phone streaming as a network camera, or a file, may be turned like a recorded video.
    const player::Orientation orientation = player::StreamOrientation(in.format->streams[stream]);
    const QSize size = orientation.shown(QSize(in.decoder->width, in.decoder->height));
    post(s, [size](CameraCapture* c) { emit c->opened(size); });

    const AVRational base = in.format->streams[stream]->time_base;
    player::PacketPtr packet = player::NewPacket();
    player::FramePtr frame = player::NewFrame();
    player::FrameConverter converter(orientation);
    Pacer pacer;
    auto lastPicture = Clock::now();
    QString reason;
    while (!s->stop) {
        interrupt.expireIn(CameraCapture::StallMs);
        const int r = av_read_frame(in.format, packet.get());
        if (r == AVERROR(EAGAIN)) {
            if (Clock::now() - lastPicture > std::chrono::milliseconds(CameraCapture::StallMs)) {
                reason = CameraCapture::stallReason();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (r < 0) {
            if (s->stop) break;
            if (r == AVERROR_EXIT)
                reason = CameraCapture::stallReason();
            else
                reason = r == AVERROR_EOF ? CameraCapture::endReason() : camera::ErrorText(r);
            break;
        }
        if (packet->stream_index == stream && avcodec_send_packet(in.decoder, packet.get()) >= 0) {
            while (!s->stop && avcodec_receive_frame(in.decoder, frame.get()) >= 0) {
                QImage picture = converter.convert(frame.get());
                const int64_t pts = frame->best_effort_timestamp;
                av_frame_unref(frame.get());
                if (picture.isNull()) continue;
                lastPicture = Clock::now();
                if (pts != AV_NOPTS_VALUE) pacer.wait(double(pts) * av_q2d(base), s->stop);
                publish(s, std::move(picture));
            }
        }
        av_packet_unref(packet.get());
    }
    if (!s->stop && !reason.isEmpty()) post(s, [reason](CameraCapture* c) { emit c->lost(reason); });
}

} // namespace

QString CameraCapture::stallReason() {
    return QStringLiteral("no picture for %1 seconds").arg(StallMs / 1000);
}

QString CameraCapture::endReason() {
    return QStringLiteral("end of stream");
}

CameraCapture::CameraCapture(QObject* parent) : QObject(parent) {}

CameraCapture::~CameraCapture() {
    const SharedPtr s = shared_;
    stop();
    // Lets the worker close the device before the program goes on (or ends); never waits long.
    if (s) {
        std::unique_lock lock(s->mutex);
        s->done.wait_for(lock, std::chrono::seconds(2), [&] { return s->finished; });
    }
}

void CameraCapture::start(const CameraSource& source, const CameraFormat& format) {
    stop();
    auto s = std::make_shared<Shared>();
    s->receiver = this;
    shared_ = s;
    std::thread([s, source, format] {
        captureLoop(s, source, format);
        std::lock_guard lock(s->mutex);
        s->finished = true;
        s->done.notify_all();
    }).detach();
}

void CameraCapture::stop() {
    if (!shared_) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->receiver = nullptr;
        shared_->stop = true;
        shared_->latest = QImage();
    }
    shared_.reset();
}

QImage CameraCapture::takeFrame() {
    if (!shared_) return {};
    std::lock_guard lock(shared_->mutex);
    shared_->pending = false;
    return std::exchange(shared_->latest, QImage());
}

quint64 CameraCapture::framesReplaced() const {
    if (!shared_) return 0;
    std::lock_guard lock(shared_->mutex);
    return shared_->replaced;
}

} // namespace velmora
