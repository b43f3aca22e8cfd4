// Decoded frames become pictures of their own size, whatever the size and pixel format. swscale
// works in blocks, so the smallest and oddest sizes are the ones that reach past a buffer: the
// sanitizer build is where this test earns its keep.
#include "media/FfmpegLog.h"
#include "media/MediaInput.h"

#include <QColor>
#include <QTest>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

using namespace velmora;
using player::FrameConverter;

Q_DECLARE_METATYPE(AVPixelFormat)

namespace {

constexpr int SwsOverrun = 64;

// A frame of one colour: each plane's rows repeat that plane's bytes.
player::FramePtr SolidFrame(QSize size, AVPixelFormat format, const QByteArrayList& planes) {
    player::FramePtr frame = player::NewFrame();
    frame->format = format;
    frame->width = size.width();
    frame->height = size.height();
    if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    for (int p = 0; p < planes.size(); ++p) {
        const int rows = p == 0 ? size.height() : AV_CEIL_RSHIFT(size.height(), desc->log2_chroma_h);
        for (int y = 0; y < rows; ++y) {
            uint8_t* row = frame->data[p] + y * frame->linesize[p];
            for (int i = 0; i < frame->linesize[p]; ++i)
                row[i] = uint8_t(planes[p][i % planes[p].size()]);
        }
    }
    return frame;
}

} // namespace

class TestFrameConversion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        av_log_set_level(AV_LOG_QUIET);
        FfmpegLog::instance().take();
    }
    // Nothing for the event log: no "deprecated pixel format" for the full-range formats.
    void cleanupTestCase() { QCOMPARE(FfmpegLog::instance().take().lines, QStringList()); }

    void everySizeBecomesAWholePicture_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<AVPixelFormat>("format");
        QTest::addColumn<QByteArrayList>("planes");
        QTest::addColumn<QColor>("colour");
        const QColor red(255, 0, 0);
        const QByteArray y("\x51"), u("\x5a"), v("\xf0"); // red in limited-range BT.601
        for (QSize size :
             {QSize(2, 2), QSize(6, 6), QSize(90, 60), QSize(1, 1000), QSize(1000, 1), QSize(33, 7)}) {
            const QByteArray name =
                QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(name + " yuv420p") << size << AV_PIX_FMT_YUV420P << QByteArrayList{y, u, v} << red;
            QTest::newRow(name + " yuv444p") << size << AV_PIX_FMT_YUV444P << QByteArrayList{y, u, v} << red;
            QTest::newRow(name + " yuvj420p (full range)")
                << size << AV_PIX_FMT_YUVJ420P << QByteArrayList{"\x4c", "\x55", "\xff"} << red;
            QTest::newRow(name + " nv12") << size << AV_PIX_FMT_NV12 << QByteArrayList{y, u + v} << red;
            QTest::newRow(name + " rgb24")
                << size << AV_PIX_FMT_RGB24 << QByteArrayList{QByteArray("\xff\0\0", 3)} << red;
            QTest::newRow(name + " gray")
                << size << AV_PIX_FMT_GRAY8 << QByteArrayList{"\x80"} << QColor(128, 128, 128);
        }
    }

    void everySizeBecomesAWholePicture() {
        QFETCH(QSize, size);
        QFETCH(AVPixelFormat, format);
        QFETCH(QByteArrayList, planes);
        QFETCH(QColor, colour);
        const player::FramePtr frame = SolidFrame(size, format, planes);
        QVERIFY(frame);
        FrameConverter converter;
        QList<QImage> pictures;
        for (int n = 0; n < 3; ++n) // one converter for a whole video
            pictures.append(converter.convert(frame.get()));
        for (const QImage& picture : pictures) {
            QCOMPARE(picture.size(), size);
            QCOMPARE(picture.format(), QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    if (std::abs(qRed(p) - colour.red()) > 6 || std::abs(qGreen(p) - colour.green()) > 6 ||
                        std::abs(qBlue(p) - colour.blue()) > 6)
                        QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(p, 8, 16)));
                }
        }
        // swscale's vector code writes up to 64 bytes past a row's last pixel (60 for a frame one
        // pixel wide): the picture's buffer must have that room after its last row. The same write
        // from here is one the sanitizers see.
        std::memset(pictures.last().bits() + (size.height() - 1) * pictures.last().bytesPerLine() +
                        size.width() * 4,
                    0, SwsOverrun);
        // A copy outlives the converter and the frame.
        const QImage kept = pictures.first();
        pictures.clear();
        QCOMPARE(kept.size(), size);
    }

    // A file may declare any sample rate; building a resampler for an absurd one takes seconds
    // of sines, so such sound is left out and the video plays silently.
    void soundAtAnUnplayableRateIsLeftOut_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("valid");
        QTest::newRow("CD") << 44100 << 2 << true;
        QTest::newRow("studio") << 192000 << 6 << true;
        QTest::newRow("no rate") << 0 << 2 << false;
        QTest::newRow("half a gigahertz") << 524288270 << 1 << false;
        QTest::newRow("below hearing") << 3 << 1 << false;
        QTest::newRow("too many channels") << 48000 << 200 << false;
    }
    void soundAtAnUnplayableRateIsLeftOut() {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(bool, valid);
        AVCodecContext* source = avcodec_alloc_context3(nullptr);
        source->sample_rate = rate;
        source->sample_fmt = AV_SAMPLE_FMT_U8;
        av_channel_layout_default(&source->ch_layout, channels);
        {
            const player::SoundConverter converter(source, 48000, 2, player::SoundConverter::Sample::Int16);
            QCOMPARE(converter.valid(), valid);
        }
        avcodec_free_context(&source);
    }
};

QTEST_GUILESS_MAIN(TestFrameConversion)
#include "tst_frameconversion.moc"
