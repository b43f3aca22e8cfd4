/*
 * Records made-up frames with AviWriter and reads the files back with ffprobe, ffmpeg or a plain
 * byte search. The usual path is Pattern(), then Record() to open, push and close, then Probe()
 * for counts and format and FrameAt() or AllFrames() for pixels. Tests of drops, stalls and
 * failures drive the writer themselves, stopping its worker in the beforeWrite hook or giving it a
 * file that fails. Apart from one, the tests that record share a temporary folder, so a file name
 * used twice meets the earlier file. The program also serves as the child process that records
 * until it is killed.
 */
#include "FailingFile.h"
#include "FileSizeLimit.h"
#include "media/AviWriter.h"
#include "media/CodecList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace velmora;

namespace {

// Four coloured quarters (red, green / blue, white) over a band that moves with the frame number,
// so orientation, channel order and scaling all show, and no two frames are alike.
QImage Pattern(QSize size, int n, QImage::Format format = QImage::Format_RGB32) {
    QImage img(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(230, 20, 20));
    // The right and lower quarters take what the halving leaves, so an odd size is painted whole:
    // 161 is 80 + 81.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(20, 230, 20));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(20, 20, 230));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(240, 240, 240));
    // The moving mark stays in the top eighth, clear of the points where the colours are sampled.
    p.fillRect((n * 7) % w, 0, 2, h / 8, Qt::black);
    p.end();
    return img.convertToFormat(format);
}

// An empty result means the program is not on the search path; initTestCase() tests for that.
QString Tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QByteArray Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    // A crash is reported as -1, so it cannot pass for exit code 0. Callers that pass no exitCode
    // notice a failure only through missing or short output.
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

QJsonObject Probe(const QString& file) {
    // Both count options make ffprobe read the whole file, so nb_read_frames and nb_read_packets
    // come from the data and not from a header field. Output that is not JSON becomes an empty
    // object, whose values read as 0 or empty and fail the comparisons.
    const QByteArray out = Run(Tool("ffprobe"), {"-v", "error", "-count_frames", "-count_packets",
                                                 "-show_streams", "-show_format", "-of", "json", file});
    return QJsonDocument::fromJson(out).object();
}

QJsonObject VideoStream(const QJsonObject& probe) {
    return probe.value("streams").toArray().first().toObject();
}

// The frame shown at `seconds` as ffmpeg decodes it, in RGB.
QImage FrameAt(const QString& file, QSize size, double seconds = 0) {
    const QByteArray rgb =
        Run(Tool("ffmpeg"), {"-v", "error", "-ss", QString::number(seconds), "-i", file, "-frames:v", "1",
                             "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    // rgb24 output has three bytes a pixel and no row padding. Any other length means no frame at
    // that time, another size or a failed run, and gives a null image.
    if (rgb.size() != size.width() * size.height() * 3) return {};
    // The image only wraps the bytes of rgb, so copy() has to take them over before rgb goes. The
    // row length is given because QImage would otherwise assume rows padded to four bytes.
    return QImage(reinterpret_cast<const uchar*>(rgb.constData()), size.width(), size.height(),
                  size.width() * 3, QImage::Format_RGB888)
        .copy();
}

// Every frame of the file as ffmpeg decodes it, in RGB.
QList<QImage> AllFrames(const QString& file, QSize size) {
    const QByteArray rgb =
        Run(Tool("ffmpeg"), {"-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    // Widened before multiplying, so large sizes do not overflow int. It is also the loop's step,
    // so size must not be empty.
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 3;
    QList<QImage> frames;
    // Stops at the last whole frame; a cut-off one at the end is left out and shows as a wrong
    // count.
    for (qsizetype at = 0; at + bytes <= rgb.size(); at += bytes)
        frames << QImage(reinterpret_cast<const uchar*>(rgb.constData() + at), size.width(), size.height(),
                         size.width() * 3, QImage::Format_RGB888)
                      .copy();
    return frames;
}

bool Near(QRgb a, QColor b, int tolerance) {
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Child mode: records at 50 frames a second until killed, printing the frames written so far.
int RecordUntilKilled(const QString& path) {
    AviWriter writer;
    AviWriterOptions o;
    o.path = path;
    o.width = 320;
    o.height = 240;
    o.rate = 50;
    o.encoder = QStringLiteral("mjpeg");
    QString error;
    if (!writer.open(o, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    for (int n = 0;; ++n) {
        writer.push(Pattern({320, 240}, n));
        QThread::msleep(20);
        // The count printed is of written frames, not pushed ones, since those are what must
        // survive the kill.
        std::printf("%lld\n", writer.framesWritten());
        // Output to a pipe is buffered in blocks, so without the flush the parent would see the
        // counts late and could miss the last ones.
        std::fflush(stdout);
    }
}

} // namespace

class TestAviWriter : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // Records the frames with room for all of them in the queue; the writer's verdict.
    static bool Record(AviWriterOptions o, const QList<QImage>& frames, QString* error) {
        // One place per frame means a push does not fail for want of room, so a refused frame is a
        // real error. The text is only noted in the loop; the count compared at the end makes the
        // result false.
        o.queueFrames = int(frames.size());
        AviWriter writer;
        if (!writer.open(o, error)) return false;
        for (const QImage& f : frames)
            if (!writer.push(f)) *error = QStringLiteral("frame dropped");
        return writer.close(error) && writer.framesWritten() == frames.size();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // A skip in initTestCase() skips the whole class, so the tests below run the two programs
        // without looking for them again.
        if (Tool("ffprobe").isEmpty() || Tool("ffmpeg").isEmpty())
            QSKIP("the ffmpeg and ffprobe programs are needed to read the recordings");
    }

    void codecList() {
        const QList<RecordingCodec> codecs = ListRecordingCodecs();
        QVERIFY(codecs.size() >= 2);
        // The list ends with raw frames, whose code is empty; the same empty encoder name selects
        // them in AviWriterOptions.
        QCOMPARE(codecs.last().description, QStringLiteral("Uncompressed"));
        QVERIFY(codecs.last().code.isEmpty());
        QStringList codes;
        for (const RecordingCodec& c : codecs.mid(0, codecs.size() - 1)) {
            QVERIFY2(!c.code.isEmpty() && !c.description.isEmpty(), qPrintable(c.code));
            for (const char* hardware : {"_vaapi", "_nvenc", "_qsv", "_v4l2m2m", "_omx"})
                QVERIFY2(!c.code.endsWith(QLatin1String(hardware)), qPrintable(c.code));
            QVERIFY2(c.code != "rawvideo", "raw frames are the Uncompressed item");
            codes << c.code;
        }
        QVERIFY(codes.contains("mjpeg"));
        QVERIFY(codes.contains("mpeg4"));
    }

    // A stored index inside the list is kept as it is; any other falls back to mjpeg, then to
    // msvideo1, then to the first item. 99 with the usual list gives 1, the place of mjpeg.
    void resolveCodecIndex_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        const QStringList usual{"ffv1", "mjpeg", "msvideo1", ""};
        QTest::newRow("stored item") << usual << 2 << 2;
        QTest::newRow("stored last item") << usual << 3 << 3;
        QTest::newRow("absent key (99)") << usual << 99 << 1;
        QTest::newRow("negative") << usual << -1 << 1;
        QTest::newRow("no mjpeg: video-1") << QStringList{"ffv1", "msvideo1", ""} << 7 << 1;
        QTest::newRow("neither: first") << QStringList{"ffv1", ""} << 7 << 0;
    }
    void resolveCodecIndex() {
        QFETCH(QStringList, codes);
        QFETCH(int, stored);
        QFETCH(int, expected);
        QList<RecordingCodec> codecs;
        for (const QString& c : codes)
            codecs.append({c, c.isEmpty() ? QStringLiteral("Uncompressed") : c});
        QCOMPARE(ResolveCodecIndex(codecs, stored), expected);
    }

    void recordingReadsBack_data() {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QSize>("given");    // the frames offered
        QTest::addColumn<QSize>("asked");    // the writer's size
        QTest::addColumn<QSize>("recorded"); // the file's
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QImage::Format>("format");
        const QSize size(160, 120);
        for (int rate : {10, 24, 50}) {
            QTest::addRow("mjpeg %d fps", rate)
                << "mjpeg" << rate << size << size << size << "mjpeg" << QImage::Format_RGB32;
            QTest::addRow("uncompressed %d fps", rate)
                << "" << rate << size << size << size << "rawvideo" << QImage::Format_RGB32;
        }
        QTest::newRow("mjpeg, 24-bit rows")
            << "mjpeg" << 24 << size << size << size << "mjpeg" << QImage::Format_RGB888;
        QTest::newRow("mjpeg, BGR rows")
            << "mjpeg" << 24 << size << size << size << "mjpeg" << QImage::Format_BGR888;
        // 4:2:0 halves the colour planes, so an odd size has to round up: 161 columns need 81 of
        // colour.
        QTest::newRow("mjpeg, RGBA bytes, odd size") << "mjpeg" << 24 << QSize(161, 121) << QSize(161, 121)
                                                     << QSize(161, 121) << "mjpeg" << QImage::Format_RGBA8888;
        QTest::newRow("mjpeg, larger frames scaled down")
            << "mjpeg" << 24 << QSize(480, 360) << size << size << "mjpeg" << QImage::Format_ARGB32;
        // 81 pixels of three bytes are 243, padded to 244 a row going in; the doubled width makes
        // 486, padded to 488 in the file.
        QTest::newRow("uncompressed, padded rows, frames scaled up")
            << "" << 24 << QSize(81, 61) << QSize(162, 122) << QSize(162, 122) << "rawvideo"
            << QImage::Format_RGB888;
        QTest::newRow("mpeg4") << "mpeg4" << 25 << size << size << size << "mpeg4" << QImage::Format_RGB32;
        // 163 x 123 loses three columns and three rows to reach 160 x 120.
        QTest::newRow("video-1 takes multiples of 4: cropped")
            << "msvideo1" << 24 << QSize(163, 123) << QSize(163, 123) << size << "msvideo1"
            << QImage::Format_RGB32;
    }
    void recordingReadsBack() {
        QFETCH(QString, encoder);
        QFETCH(int, rate);
        QFETCH(QSize, given);
        QFETCH(QSize, asked);
        QFETCH(QSize, recorded);
        QFETCH(QString, codec);
        QFETCH(QImage::Format, format);
        const int count = rate / 2 + 3;
        QList<QImage> frames;
        for (int n = 0; n < count; ++n)
            frames << Pattern(given, n, format);
        AviWriterOptions o;
        o.path = path(QStringLiteral("%1.avi").arg(QTest::currentDataTag()));
        o.width = asked.width();
        o.height = asked.height();
        o.rate = rate;
        o.encoder = encoder;
        QString error;
        QVERIFY2(Record(o, frames, &error), qPrintable(error));

        const QJsonObject probe = Probe(o.path);
        QCOMPARE(probe["format"].toObject()["format_name"].toString(), QStringLiteral("avi"));
        QCOMPARE(probe["format"].toObject()["nb_streams"].toInt(), 1);
        const QJsonObject v = VideoStream(probe);
        QCOMPARE(v["codec_name"].toString(), codec);
        QCOMPARE(v["width"].toInt(), recorded.width());
        QCOMPARE(v["height"].toInt(), recorded.height());
        QCOMPARE(v["r_frame_rate"].toString(), QStringLiteral("%1/1").arg(rate));
        // ffprobe writes this count as a string in its JSON, unlike the width and height, hence
        // toString() before toInt().
        QCOMPARE(v["nb_read_frames"].toString().toInt(), count);
        if (codec == "mjpeg") { // what MJPEG players take: full-range 4:2:0
            QCOMPARE(v["pix_fmt"].toString(), QStringLiteral("yuvj420p"));
            QCOMPARE(v["codec_tag_string"].toString(), QStringLiteral("MJPG"));
        }

        // Orientation, channel order and scaling of the first frame.
        const QImage first = FrameAt(o.path, recorded);
        QVERIFY(!first.isNull());
        const int w = recorded.width(), h = recorded.height();
        // The encoders named in the table are lossy and get a margin of 40, raw frames 12. The
        // four points lie inside the quarters, so a flipped picture would put blue where red is
        // expected, and swapped red and blue channels would do the same.
        const int tolerance = encoder.isEmpty() ? 12 : 40;
        QVERIFY(Near(first.pixel(w / 4, h * 3 / 8), QColor(230, 20, 20), tolerance));
        QVERIFY(Near(first.pixel(w * 3 / 4, h * 3 / 8), QColor(20, 230, 20), tolerance));
        QVERIFY(Near(first.pixel(w / 4, h * 3 / 4), QColor(20, 20, 230), tolerance));
        QVERIFY(Near(first.pixel(w * 3 / 4, h * 3 / 4), QColor(240, 240, 240), tolerance));
    }

    // Tiny and odd sizes, where the conversion once reached past its buffers and an overrunning
    // bottom-up row landed on the row above: every pixel reads back as it went in.
    void tinyFramesReadBackExactly_data() {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        // None of these widths fills a 24-bit row to a multiple of four bytes: 2 pixels are 6
        // bytes padded to 8, 33 are 99 padded to 100.
        for (QSize size : {QSize(2, 2), QSize(6, 6), QSize(90, 60), QSize(1, 1000), QSize(33, 7)}) {
            const QByteArray name =
                QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(name + " uncompressed") << "" << size << QImage::Format_RGB32;
            QTest::newRow(name + " ffv1, 24-bit rows") << "ffv1" << size << QImage::Format_RGB888;
        }
    }
    void tinyFramesReadBackExactly() {
        QFETCH(QString, encoder);
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QImage frame(size, QImage::Format_RGB32);
        // A step right changes red by 40 and a step down by 7, modulo 256, so a row or column out
        // of place shows at once.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                frame.setPixel(x, y,
                               qRgb((x * 40 + y * 7) & 255, (y * 50 + x * 3) & 255, (x * y * 13 + 90) & 255));
        frame = frame.convertToFormat(format);
        AviWriterOptions o;
        o.path = path(QStringLiteral("tiny-%1.avi").arg(QTest::currentDataTag()).replace(' ', '_'));
        o.width = size.width();
        o.height = size.height();
        o.encoder = encoder;
        QString error;
        QVERIFY2(Record(o, {frame, frame, frame}, &error), qPrintable(error));
        // Both encoders are lossless here and neither image carries alpha, so pixel() must agree
        // to the bit.
        const QImage back = FrameAt(o.path, size);
        QVERIFY(!back.isNull());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (back.pixel(x, y) != frame.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(back.pixel(x, y), 8, 16)
                                         .arg(frame.pixel(x, y), 8, 16)));
    }

    // MJPEG frames are encoded on several threads, some slower than others, yet written in their
    // order; any size is recorded whole, down to a single column. A picture offered again (as the
    // frame clock does after a stall) is written again, in its place.
    void mjpegFramesKeepTheirOrderAndSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("offers"); // of each picture in a row
        for (QSize size : {QSize(2, 2), QSize(6, 6), QSize(1, 1000), QSize(33, 7)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size << 3 << 1;
        QTest::newRow("320x240, 4 threads, uneven work") << QSize(320, 240) << 4 << 1;
        QTest::newRow("320x240, 1 thread") << QSize(320, 240) << 1 << 1;
        QTest::newRow("320x240, 4 threads, pictures offered 3 times") << QSize(320, 240) << 4 << 3;
    }
    void mjpegFramesKeepTheirOrderAndSize() {
        QFETCH(QSize, size);
        QFETCH(int, threads);
        QFETCH(int, offers);
        // Every row records 24 frames: 24 pictures once, or 8 pictures three times.
        const int count = 24 / offers;
        const bool wide = size.width() >= 64;
        // Hues of 24 pictures run from 0 to 345, so none repeats. One step moves a channel by
        // about 57 (230 * 15 / 60), far past the tolerance of 10 used below, so two swapped frames
        // cannot pass.
        auto colour = [](int n) { return QColor::fromHsv(n * 15, 255, 230); }; // 15 degrees apart
        QList<QImage> frames;
        for (int n = 0; n < count; ++n) {
            QImage f(size, QImage::Format_RGB32);
            f.fill(colour(n));
            // Only even frames get the noise, so with several threads an odd frame can be ready
            // before the even one ahead of it, and the writer has to put them back in order.
            if (wide && n % 2 == 0) // noise on the right: this frame takes longer to encode
                for (int y = 0; y < size.height(); ++y)
                    for (int x = size.width() / 2; x < size.width(); ++x)
                        f.setPixel(x, y, quint32(x * 2654435761u ^ (y + n) * 40503u));
            // Copies of a QImage share their pixels, so the repeats are the same picture and not
            // just equal ones.
            for (int i = 0; i < offers; ++i)
                frames << f;
        }
        AviWriterOptions o;
        o.path = path(QStringLiteral("order-%1.avi").arg(QTest::currentDataTag()).replace(' ', '_'));
        o.width = size.width();
        o.height = size.height();
        o.encoder = "mjpeg";
        o.encoderThreads = threads;
        QString error;
        QVERIFY2(Record(o, frames, &error), qPrintable(error));

        const QJsonObject v = VideoStream(Probe(o.path));
        QCOMPARE(v["codec_name"].toString(), QStringLiteral("mjpeg"));
        QCOMPARE(v["pix_fmt"].toString(), QStringLiteral("yuvj420p"));
        QCOMPARE(v["width"].toInt(), size.width());
        QCOMPARE(v["height"].toInt(), size.height());
        QCOMPARE(v["nb_read_frames"].toString().toInt(), frames.size());
        const QList<QImage> back = AllFrames(o.path, size);
        QCOMPARE(back.size(), frames.size());
        // Stops 8 columns before the noise, where JPEG could let it bleed into the plain colour:
        // 152 of 320 columns are compared.
        const int checkedWidth = wide ? size.width() / 2 - 8 : size.width();
        // Frame n shows picture n / offers: with three offers, frames 0 to 2 are picture 0 and
        // frame 23 is picture 7.
        for (int n = 0; n < back.size(); ++n)
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < checkedWidth; ++x)
                    if (!Near(back[n].pixel(x, y), colour(n / offers), 10))
                        QFAIL(qPrintable(QStringLiteral("frame %1, pixel %2,%3 is %4, not %5")
                                             .arg(n)
                                             .arg(x)
                                             .arg(y)
                                             .arg(back[n].pixel(x, y), 8, 16)
                                             .arg(colour(n / offers).rgb(), 8, 16)));
    }

    // The quality asked for reaches the JPEG encoder.
    void mjpegQualityIsApplied() {
        // Noise compresses badly, so the quality has a clear effect on the size; the same picture
        // is used for all three files.
        QImage noise(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, quint32(x * 2654435761u ^ y * 40503u));
        QMap<int, qint64> bytes;
        for (int quality : {10, -1, 100}) {
            AviWriterOptions o;
            o.path = path(QStringLiteral("quality%1.avi").arg(quality));
            o.width = noise.width();
            o.height = noise.height();
            o.encoder = "mjpeg";
            o.quality = quality;
            QString error;
            QVERIFY2(Record(o, {noise, noise}, &error), qPrintable(error));
            bytes[quality] = QFileInfo(o.path).size();
        }
        QVERIFY2(bytes[10] < bytes[-1] && bytes[-1] < bytes[100],
                 qPrintable(QStringLiteral("%1 %2 %3").arg(bytes[10]).arg(bytes[-1]).arg(bytes[100])));
    }

    // "Uncompressed" is a plain DIB: BI_RGB, 24 bits, a positive height (rows bottom-up).
    void uncompressedIsBottomUpDib() {
        AviWriterOptions o;
        o.path = path("dib.avi");
        o.width = 81;
        o.height = 40;
        QString error;
        QVERIFY2(Record(o, {Pattern({81, 40}, 0)}, &error), qPrintable(error));
        QFile f(o.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const qsizetype strf = bytes.indexOf("strf");
        QVERIFY(strf > 0);
        // Read as signed values, so a top-down bitmap would show as a negative height.
        auto le32 = [&](qsizetype at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
        auto le16 = [&](qsizetype at) { return qFromLittleEndian<qint16>(bytes.constData() + at); };
        // The header starts after the four bytes of the strf tag and the four of its length.
        const qsizetype bih = strf + 8;
        QCOMPARE(le32(bih), 40);      // biSize
        QCOMPARE(le32(bih + 4), 81);  // biWidth
        QCOMPARE(le32(bih + 8), 40);  // biHeight: positive, bottom-up
        QCOMPARE(le16(bih + 14), 24); // biBitCount
        QCOMPARE(le32(bih + 16), 0);  // BI_RGB
        // One frame chunk of padded rows: 81 * 3 = 243 -> 244 bytes a row.
        const qsizetype chunk = bytes.indexOf("00dc", bytes.indexOf("movi"));
        QVERIFY(chunk > 0);
        QCOMPARE(le32(chunk + 4), 244 * 40);
    }

    // A frame that finds the queue full is dropped, and the file keeps the timing: the frame
    // after it still shows at its own time. The test holds the worker, so the frames dropped are
    // the same on any machine (ffmpeg's conversion below lengthens the last frame by the gaps
    // before it, so another pattern would give another length).
    void droppedFramesKeepTheTiming() {
        // entered counts the frames the worker has reached, gate the ones it may write; each frame
        // takes one of both.
        QSemaphore entered, gate;
        AviWriterOptions o;
        o.path = path("drops.avi");
        o.width = 640;
        o.height = 480;
        o.rate = 25;
        o.encoder = "mjpeg";
        o.queueFrames = 1;
        o.beforeWrite = [&](qint64) {
            entered.release();
            gate.acquire();
        };
        AviWriter writer;
        QString error;
        QVERIFY2(writer.open(o, &error), qPrintable(error));
        const QImage frame = Pattern({1280, 960}, 0);
        QVERIFY(writer.push(frame)); // frame 0, which the worker holds
        // Without this wait frame 0 could still be in the one-place queue, and frame 1 would be
        // dropped instead of filling it.
        entered.acquire();
        QVERIFY(writer.push(Pattern({1280, 960}, 1))); // frame 1 fills the queue
        // n runs from 2 to 98: 97 frames, each a new picture that finds the place taken.
        for (int n = 2; n < 99; ++n)
            QVERIFY(!writer.push(Pattern({1280, 960}, n)));
        QCOMPARE(writer.framesDropped(), qint64(97));
        gate.release(); // frame 0 is written; the worker takes frame 1 and the queue is empty
        // Returns once the worker holds frame 1, so the place in the queue is free for the last
        // push.
        entered.acquire();
        QVERIFY(writer.push(frame)); // the 100th, at 4 s
        // One permit for frame 1, one for the last frame; with fewer, close() would wait for a
        // worker that never goes on.
        gate.release(2);
        QVERIFY2(writer.close(&error), qPrintable(error));
        QCOMPARE(writer.framesOffered(), qint64(100));
        QCOMPARE(writer.framesWritten(), qint64(3));
        QCOMPARE(writer.framesDropped(), qint64(97));

        const QJsonObject v = VideoStream(Probe(o.path));
        // The file holds packets for the three written frames only; the 97 dropped ones add none.
        QCOMPARE(v["nb_read_packets"].toString().toLongLong(), writer.framesWritten());
        // Converted at the nominal rate, the gaps are filled and the length is kept.
        const QString mp4 = path("drops.mp4");
        int rc = -1;
        Run(Tool("ffmpeg"), {"-v", "error", "-i", o.path, "-c:v", "mpeg4", "-an", "-y", mp4}, &rc);
        QCOMPARE(rc, 0);
        // ffmpeg fills each gap with copies while converting to a constant rate, so 3 frames
        // become 100.
        QCOMPARE(VideoStream(Probe(mp4))["nb_read_frames"].toString().toInt(), 100);
    }

    // The frame clock catching up after a stall offers one picture many times: the run waits as
    // one entry, so a full queue drops none of it, and every frame is in the file.
    void aRunOfOnePictureTakesOnePlace() {
        QSemaphore entered, gate;
        AviWriterOptions o;
        o.path = path("run.avi");
        o.width = 320;
        o.height = 240;
        o.rate = 25;
        o.encoder = "mjpeg";
        o.queueFrames = 1;
        o.beforeWrite = [&](qint64 index) {
            // Only frame 0 is held, so the single release below is enough for close() to finish.
            if (index > 0) return;
            entered.release();
            gate.acquire();
        };
        AviWriter writer;
        QString error;
        QVERIFY2(writer.open(o, &error), qPrintable(error));
        QVERIFY(writer.push(Pattern({320, 240}, 0))); // held by the worker
        entered.acquire();
        // One QImage is pushed each time; the writer takes the repeats as a run, so all 40 fit in
        // the single place.
        const QImage still = Pattern({320, 240}, 1);
        for (int n = 0; n < 40; ++n)
            QVERIFY(writer.push(still));
        QVERIFY(!writer.push(Pattern({320, 240}, 2))); // another picture finds the queue full
        gate.release();
        QVERIFY2(writer.close(&error), qPrintable(error));
        QCOMPARE(writer.framesWritten(), qint64(41));
        QCOMPARE(writer.framesDropped(), qint64(1));
        QCOMPARE(VideoStream(Probe(o.path))["nb_read_packets"].toString().toLongLong(), qint64(41));
    }

    // Past 1 GB the file goes on in extension RIFF chunks with their own indexes, and every frame
    // still reads back.
    void largeRecordingStaysPlayable() {
        const QSize size(1920, 1080); // about 6 MB a frame uncompressed
        // A frame is 1920 * 1080 * 3 = 6,220,800 bytes, so 180 make 1,119,744,000, just past 2^30
        // = 1,073,741,824.
        const int count = 180;
        AviWriterOptions o;
        o.path = path("large.avi");
        o.width = size.width();
        o.height = size.height();
        o.rate = 25;
        o.queueFrames = count; // two pictures shared by every entry
        AviWriter writer;
        QString error;
        QVERIFY2(writer.open(o, &error), qPrintable(error));
        const QImage frames[2] = {Pattern(size, 0), Pattern(size, 1)};
        for (int n = 0; n < count; ++n)
            QVERIFY(writer.push(frames[n % 2]));
        QVERIFY2(writer.close(&error), qPrintable(error));
        QCOMPARE(writer.framesWritten(), qint64(count));
        QVERIFY(QFileInfo(o.path).size() > (qint64(1) << 30));

        QFile f(o.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The window runs from 8 MB before the 1 GB mark to 24 MB after it, which leaves room for
        // a few frames' difference in where the new chunk starts.
        QVERIFY(f.seek((qint64(1) << 30) - (8 << 20)));
        const QByteArray tail = f.read(32 << 20);
        QVERIFY2(tail.contains("AVIX"), "no extension RIFF chunk after the first gigabyte");
        f.close();
        const QJsonObject v = VideoStream(Probe(o.path));
        QCOMPARE(v["nb_read_packets"].toString().toInt(), count);
        QCOMPARE(v["nb_read_frames"].toString().toInt(), count);
        // 180 frames at 25 a second last 7.2 s, so 7.0 s is frame 175.
        QVERIFY(!FrameAt(o.path, size, 7.0).isNull()); // a seek near the end
        // Frees the gigabyte now; the shared folder would otherwise keep it until the class goes.
        QFile::remove(o.path);
    }

    void replacesAnEarlierRecording() {
        const QString file = path("again.avi");
        {
            // The old file is 4 MB, more than two small JPEG frames need, so leftovers past the
            // new end would show in the size. The block closes it before the writer opens the same
            // path.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4 << 20, 'x'));
        }
        AviWriterOptions o;
        o.path = file;
        o.width = 64;
        o.height = 48;
        o.encoder = "mjpeg";
        QString error;
        QVERIFY2(Record(o, {Pattern({64, 48}, 0), Pattern({64, 48}, 1)}, &error), qPrintable(error));
        QVERIFY(QFileInfo(file).size() < (1 << 20));
        QCOMPARE(VideoStream(Probe(file))["nb_read_frames"].toString().toInt(), 2);
    }

    void refusesWhatCannotBeSetUp_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("keepsEarlier");
        QTest::newRow("folder missing") << "missing/x.avi"
                                        << "mjpeg" << 64 << false;
        QTest::newRow("a folder") << ""
                                  << "" << 64 << false;
        QTest::newRow("unknown encoder, earlier file kept") << "kept.avi"
                                                            << "nosuch" << 64 << true;
        // H.261 knows only 176 x 144 and 352 x 288, so 64 x 48 fails when the encoder is opened.
        QTest::newRow("encoder refuses the size, earlier file kept") << "kept.avi"
                                                                     << "h261" << 64 << true;
        QTest::newRow("no size") << "kept.avi"
                                 << "mjpeg" << 0 << true;
    }
    void refusesWhatCannotBeSetUp() {
        QFETCH(QString, file);
        QFETCH(QString, encoder);
        QFETCH(int, width);
        QFETCH(bool, keepsEarlier);
        const QString target = file.isEmpty() ? dir_.path() : path(file);
        if (keepsEarlier) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }
        AviWriter writer;
        AviWriterOptions o;
        o.path = target;
        o.width = width;
        o.height = 48;
        o.encoder = encoder;
        QString error;
        // The target must not be touched until the size and the encoder are accepted, or the
        // earlier file would be lost.
        QVERIFY(!writer.open(o, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!writer.isOpen());
        // After a refused open the writer stays closed: a push is refused, and close() succeeds
        // because nothing was begun.
        QVERIFY(!writer.push(Pattern({64, 48}, 0)));
        QVERIFY(writer.close());
        if (keepsEarlier) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("earlier"));
        }
    }

    // A full disk or a failing drive: the first failure is reported once with the system's words,
    // later frames are dropped, close() says why, and the file keeps every frame written before in
    // a form ffmpeg reads without a complaint; with the index where the disk was only full.
    void writeFailureKeepsAPlayableFile_data() {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<int>("error"); // 0: the process's file size limit
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("indexed");
        QTest::newRow("file size limit, uncompressed") << "" << 0 << "File too large" << true;
        QTest::newRow("file size limit, mjpeg holding frames") << "mjpeg" << 0 << "File too large" << true;
        QTest::newRow("full disk") << "mjpeg" << ENOSPC << "No space left on device" << true;
        QTest::newRow("drive fails in a frame, uncompressed") << "" << EIO << "Input/output error" << false;
        QTest::newRow("drive fails in a frame, mjpeg") << "mjpeg" << EIO << "Input/output error" << false;
    }
    void writeFailureKeepsAPlayableFile() {
        QFETCH(QString, encoder);
        QFETCH(int, error);
        QFETCH(QString, cause);
        QFETCH(bool, indexed);
        // A raw frame is 320 * 240 * 3 = 230,400 bytes, so two fit into the 614,400 and the third
        // runs over.
        const qint64 capacity = 600 * 1024; // a few frames
        AviWriterOptions o;
        o.path = path("full.avi");
        o.width = 320;
        o.height = 240;
        o.encoder = encoder;
        // With an error number the failure is simulated through the writer's file hook; with 0 the
        // process's real size limit produces it.
        if (error) o.file = FailingFile::Factory(capacity, error);
        QImage noise(320, 240, QImage::Format_RGB32); // keeps JPEG frames large
        for (int y = 0; y < noise.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                row[x] = quint32(x * 2654435761u ^ y * 40503u);
        }
        AviWriter writer;
        QSignalSpy failed(&writer, &AviWriter::failed);
        QString why;
        {
            // The optional builds the limit only when it is wanted, and the block ends its life
            // before ffmpeg is started.
            std::optional<FileSizeLimit> limit;
            if (!error) QVERIFY(limit.emplace(capacity).active());
            QVERIFY2(writer.open(o, &why), qPrintable(why));
            for (int n = 0; n < 40; ++n) {
                writer.push(noise);
                // Waiting runs the event loop as well, so a signal sent from the worker's thread
                // can be delivered meanwhile.
                QTest::qWait(20);
            }
            QVERIFY(!writer.close(&why));
        }
        QVERIFY2(why.endsWith(cause), qPrintable(why));
        QCOMPARE(writer.failureCause(), cause);
        // One report is expected although the pushes go on after the failure. QTRY_COMPARE keeps
        // the event loop running in case the signal is still queued.
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), why);
        QVERIFY(writer.framesWritten() >= 1 && writer.framesWritten() < 40);
        QCOMPARE(writer.framesWritten() + writer.framesDropped(), qint64(40));

        QProcess ffmpeg;
        // The null output decodes every frame and writes nothing; at this log level any damage
        // would put a line on stderr, which must stay empty.
        ffmpeg.start(Tool("ffmpeg"), {"-nostdin", "-v", "error", "-i", o.path, "-f", "null", "-"});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.readAllStandardError(), QByteArray());
        QCOMPARE(ffmpeg.exitCode(), 0);
        QCOMPARE(VideoStream(Probe(o.path))["nb_read_frames"].toString().toLongLong(),
                 writer.framesWritten());
        QFile file(o.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().contains("idx1"), indexed);
    }

    // A file deleted under the recording (its folder removed) stops it at the next frame.
    void deletedFileStopsTheRecording() {
        // A folder of its own, since the shared one has to outlive this test.
        QTemporaryDir folder;
        AviWriterOptions o;
        o.path = folder.filePath("gone.avi");
        o.width = 64;
        o.height = 48;
        AviWriter writer;
        QSignalSpy failed(&writer, &AviWriter::failed);
        QString why;
        QVERIFY2(writer.open(o, &why), qPrintable(why));
        QVERIFY(writer.push(Pattern({64, 48}, 0)));
        // The first frame must be written before the folder goes, so the failure comes from the
        // removal and not from opening.
        QTRY_COMPARE(writer.framesWritten(), qint64(1));
        // On Unix, writes to a deleted file that is still open go on succeeding, so the expected
        // ENOENT has to come from looking the path up again.
        QVERIFY(folder.remove());
        // Ends with the report; the bound, about 2 s of pushes, keeps a missing one from hanging
        // the test.
        for (int n = 1; n < 200 && failed.isEmpty(); ++n) {
            writer.push(Pattern({64, 48}, n));
            QTest::qWait(10);
        }
        QCOMPARE(failed.count(), 1);
        QCOMPARE(writer.failureCause(), QString::fromLocal8Bit(std::strerror(ENOENT)));
        QVERIFY(!writer.close(&why));
        QVERIFY(writer.framesWritten() < 200);
    }

    // A recording cut off by SIGKILL still converts, with every frame the writer had written.
    void killedRecordingStillConverts() {
        const QString avi = path("killed.avi");
        QProcess child;
        // Starts this same program again; main() sees the switch and records instead of testing.
        child.start(QCoreApplication::applicationFilePath(), {"--record-until-killed", avi});
        QVERIFY(child.waitForStarted());
        qint64 written = 0;
        QElapsedTimer t;
        t.start();
        while (written < 60 && t.elapsed() < 30000) {
            child.waitForReadyRead(1000);
            while (child.canReadLine())
                written = child.readLine().trimmed().toLongLong();
        }
        QVERIFY2(written >= 60, child.readAllStandardError().constData());
        // It cannot be caught, so no closing step can run in the child and the file stays as the
        // last write left it.
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());

        const QString mp4 = path("killed.mp4");
        int rc = -1;
        Run(Tool("ffmpeg"), {"-v", "error", "-i", avi, "-an", "-y", mp4}, &rc);
        QCOMPARE(rc, 0);
        // The child may write more frames between its last line read here and the kill, so the
        // count is a lower bound.
        QVERIFY(VideoStream(Probe(mp4))["nb_read_frames"].toString().toLongLong() >= written);
    }
};

// Written out instead of QTEST_MAIN, because the child mode has to be told apart before the test
// arguments are parsed.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--record-until-killed") == 0)
        return RecordUntilKilled(QString::fromLocal8Bit(argv[2]));
    TestAviWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aviwriter.moc"
