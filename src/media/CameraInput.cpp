#include "media/CameraInput.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <mutex>

namespace velmora::camera {

namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int interrupted(void* opaque) {
    return static_cast<const Interrupt*>(opaque)->due() ? 1 : 0;
}

} // namespace

void Interrupt::expireIn(int ms) {
    deadline = nowMs() + ms;
}

bool Interrupt::due() const {
    return (stop && stop->load()) || expired();
}

bool Interrupt::expired() const {
    const std::int64_t d = deadline.load();
    return d != 0 && nowMs() >= d;
}

QString ErrorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

void RegisterInputs() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        avdevice_register_all();
        avformat_network_init();
    });
}

AVFormatContext* OpenSource(const CameraSource& source, const CameraFormat* format, Interrupt* interrupt,
                            QString* error) {
    RegisterInputs();

    const AVInputFormat* input = nullptr;
    if (!source.inputFormat.isEmpty()) {
        input = av_find_input_format(source.inputFormat.toUtf8().constData());
        if (!input) {
            if (error) *error = QStringLiteral("unknown input format %1").arg(source.inputFormat);
            return nullptr;
        }
    }
    AVDictionary* options = nullptr;
    if (source.isV4l2() && format && format->width > 0 && format->height > 0) {
        av_dict_set(&options, "video_size",
                    QStringLiteral("%1x%2").arg(format->width).arg(format->height).toUtf8().constData(), 0);
        if (!format->pixelFormat.isEmpty())
            av_dict_set(&options, "input_format", format->pixelFormat.toUtf8().constData(), 0);
    }
    AVFormatContext* context = avformat_alloc_context();
    context->interrupt_callback.callback = interrupted;
    context->interrupt_callback.opaque = interrupt;
    // A V4L2 read then returns at once when no frame is ready, so a stop is never stuck in the driver.
    if (source.isV4l2()) context->flags |= AVFMT_FLAG_NONBLOCK;

    int code = avformat_open_input(&context, source.url.toUtf8().constData(), input, &options);
    av_dict_free(&options);
    if (code < 0) {
        if (error) *error = ErrorText(code);
        return nullptr; // avformat_open_input frees the context on failure
    }
    // A V4L2 device states its stream in the header; reading ahead would only wait for frames.
    code = source.isV4l2() ? 0 : avformat_find_stream_info(context, nullptr);
    if (code < 0) {
        if (error) *error = ErrorText(code);
        avformat_close_input(&context);
        return nullptr;
    }
    return context;
}

} // namespace velmora::camera
