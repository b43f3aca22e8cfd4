#include "media/CameraSources.h"

#include "media/CameraInput.h"
#include "media/VideoOrientation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace velmora {

namespace {

int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

class DeviceFile {
public:
    explicit DeviceFile(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~DeviceFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

QString cString(const unsigned char* text, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text),
                             int(strnlen(reinterpret_cast<const char*>(text), size)));
}

bool canCapture(const v4l2_capability& cap) {
    const unsigned caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

// FFmpeg's names for the V4L2 pixel formats it can take; others stay the device's choice.
QString ffmpegPixelFormat(unsigned fourcc) {
    switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return QStringLiteral("mjpeg");
    case V4L2_PIX_FMT_H264:
        return QStringLiteral("h264");
    case V4L2_PIX_FMT_YUYV:
        return QStringLiteral("yuyv422");
    case V4L2_PIX_FMT_UYVY:
        return QStringLiteral("uyvy422");
    case V4L2_PIX_FMT_YUV420:
        return QStringLiteral("yuv420p");
    case V4L2_PIX_FMT_NV12:
        return QStringLiteral("nv12");
    case V4L2_PIX_FMT_RGB24:
        return QStringLiteral("rgb24");
    case V4L2_PIX_FMT_BGR24:
        return QStringLiteral("bgr24");
    case V4L2_PIX_FMT_GREY:
        return QStringLiteral("gray");
    default:
        return {};
    }
}

QList<CameraFormat> v4l2Formats(const QString& path, QString* error) {
    QList<CameraFormat> out;
    DeviceFile device(path);
    if (device.fd() < 0) {
        if (error) *error = QString::fromLocal8Bit(strerror(errno));
        return out;
    }
    for (unsigned i = 0;; ++i) {
        v4l2_fmtdesc desc{};
        desc.index = i;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(device.fd(), VIDIOC_ENUM_FMT, &desc) < 0) break;
        const QString name = cString(desc.description, sizeof desc.description);
        const QString pixel = ffmpegPixelFormat(desc.pixelformat);
        for (unsigned j = 0;; ++j) {
            v4l2_frmsizeenum size{};
            size.index = j;
            size.pixel_format = desc.pixelformat;
            if (xioctl(device.fd(), VIDIOC_ENUM_FRAMESIZES, &size) < 0) break;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                out.append({name, int(size.discrete.width), int(size.discrete.height), pixel});
            } else {
                // A range: its smallest and largest sizes stand for it.
                const auto& s = size.stepwise;
                out.append({name, int(s.min_width), int(s.min_height), pixel});
                if (s.max_width != s.min_width || s.max_height != s.min_height)
                    out.append({name, int(s.max_width), int(s.max_height), pixel});
                break;
            }
        }
    }
    if (out.isEmpty() && error) *error = QStringLiteral("the device lists no video formats");
    return out;
}

QList<CameraFormat> probedFormat(const CameraSource& source, QString* error, int timeoutMs, bool* noAnswer) {
    std::atomic<bool> stop{false};
    camera::Interrupt interrupt;
    interrupt.stop = &stop;
    interrupt.expireIn(timeoutMs);
    AVFormatContext* context = camera::OpenSource(source, nullptr, &interrupt, error);
    if (!context && noAnswer) *noAnswer = interrupt.expired();
    if (!context) return {};
    QList<CameraFormat> out;
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVCodecParameters* par = context->streams[index]->codecpar;
        QString name;
        if (par->codec_id == AV_CODEC_ID_RAWVIDEO || par->codec_id == AV_CODEC_ID_WRAPPED_AVFRAME) {
            if (const char* pix = av_get_pix_fmt_name(AVPixelFormat(par->format)))
                name = QString::fromUtf8(pix);
        }
        if (name.isEmpty()) name = QString::fromUtf8(avcodec_get_name(par->codec_id));
        const QSize size =
            player::StreamOrientation(context->streams[index]).shown(QSize(par->width, par->height));
        if (!size.isEmpty()) out.append({name, size.width(), size.height(), {}});
    }
    if (out.isEmpty() && error) *error = QStringLiteral("no video stream");
    avformat_close_input(&context);
    return out;
}

} // namespace

bool CameraSource::isV4l2() const {
    return inputFormat == QLatin1String("v4l2") || inputFormat == QLatin1String("video4linux2");
}

QList<CameraSource> ListCaptureDevices(const QString& deviceFolder) {
    static const QRegularExpression pattern(QStringLiteral("^video(\\d+)$"));
    QList<std::pair<int, QString>> nodes;
    for (const QString& name : QDir(deviceFolder).entryList(QDir::System | QDir::Files)) {
        const auto match = pattern.match(name);
        if (match.hasMatch()) nodes.append({match.captured(1).toInt(), name});
    }
    std::sort(nodes.begin(), nodes.end());
    QList<CameraSource> out;
    for (const auto& [number, name] : nodes) {
        const QString path = deviceFolder + QLatin1Char('/') + name;
        DeviceFile device(path);
        if (device.fd() < 0) continue;
        v4l2_capability cap{};
        if (xioctl(device.fd(), VIDIOC_QUERYCAP, &cap) < 0 || !canCapture(cap)) continue;
        out.append({cString(cap.card, sizeof cap.card), QStringLiteral("v4l2"), path});
    }
    return out;
}

QList<CameraSource> ParseExtraSources(const QString& setting) {
    camera::RegisterInputs();
    QList<CameraSource> out;
    for (const QString& raw : setting.split(QLatin1Char(';'))) {
        const QString text = raw.trimmed();
        if (text.isEmpty()) continue;
        CameraSource source{text, {}, text};
        const int colon = text.indexOf(QLatin1Char(':'));
        if (colon > 0 && !text.contains(QLatin1String("://"))) {
            const QByteArray prefix = text.left(colon).toUtf8();
            if (av_find_input_format(prefix.constData())) {
                source.inputFormat = QString::fromUtf8(prefix);
                source.url = text.mid(colon + 1);
            }
        }
        out.append(source);
    }
    return out;
}

QList<CameraFormat> ListCameraFormats(const CameraSource& source, QString* error, int timeoutMs,
                                      bool* noAnswer) {
    if (noAnswer) *noAnswer = false;
    return source.isV4l2() ? v4l2Formats(source.url, error)
                           : probedFormat(source, error, timeoutMs, noAnswer);
}

int FirstOfWidest(const QList<CameraFormat>& formats) {
    int best = -1;
    for (int i = 0; i < formats.size(); ++i)
        if (best < 0 || formats[i].width > formats[best].width) best = i;
    return best;
}

int ViewHeightFor(int viewWidth, int cameraWidth, int cameraHeight) {
    if (cameraWidth <= 0) return 0;
    // A portrait source (a phone's video turned upright) would push the window's lower controls
    // off the screen: it is shown in a 4:3 box, with bars at its sides.
    return int(std::nearbyint(std::min(double(viewWidth) * cameraHeight / cameraWidth, viewWidth * 0.75)));
}

} // namespace velmora
