#include "media/CodecList.h"

#include <QByteArray>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace velmora {

namespace {

// Frames reach the encoder through swscale, so an encoder is usable when swscale can produce at
// least one of its software pixel formats.
bool TakesSoftwareFrames(const AVCodec* codec) {
    if (!codec->pix_fmts) return false;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(*f);
        if (desc && !(desc->flags & AV_PIX_FMT_FLAG_HWACCEL) && sws_isSupportedOutput(*f) > 0) return true;
    }
    return false;
}

bool Offered(const AVCodec* codec, const AVOutputFormat* avi) {
    if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO) return false;
    if (codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_HYBRID))
        return false;
    // OpenMAX wrappers carry no hardware flag but need a board's IL library.
    if (QByteArray(codec->name).endsWith("_omx")) return false;
    // Raw frames are the "Uncompressed" item, written as a bottom-up DIB by the writer itself.
    if (codec->id == AV_CODEC_ID_RAWVIDEO) return false;
    if (avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) != 1) return false;
    return TakesSoftwareFrames(codec);
}

} // namespace

QList<RecordingCodec> ListRecordingCodecs() {
    QList<RecordingCodec> list;
    if (const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr)) {
        void* it = nullptr;
        while (const AVCodec* codec = av_codec_iterate(&it)) {
            if (!Offered(codec, avi)) continue;
            const QString name = QString::fromUtf8(codec->name);
            const QString description = codec->long_name ? QString::fromUtf8(codec->long_name) : name;
            list.append(RecordingCodec{name, description});
        }
    }
    list.append(RecordingCodec{QString(), QStringLiteral("Uncompressed")});
    return list;
}

int ResolveCodecIndex(const QList<RecordingCodec>& codecs, int stored) {
    if (stored >= 0 && stored < codecs.size()) return stored;
    // MJPEG keeps up at the viewer's size on a small machine and every player reads it; the
    // old default, Video-1, is kept as the fallback.
    for (const char* preferred : {"mjpeg", "msvideo1"})
        for (int i = 0; i < codecs.size(); ++i)
            if (codecs[i].code == QLatin1String(preferred)) return i;
    return 0;
}

} // namespace velmora
