/*
 * Checks the way from a source string to a saved photo: text is parsed into sources and their
 * formats listed, a capture turns a source into RGB32 pictures, corrections change a picture in
 * place, and a snapshot writer stores it as a JPEG. Sources are generated by FFmpeg's lavfi input
 * or made on the spot, so no camera is needed. A slot ending in _data fills the table for its
 * namesake, which then runs once for each row. Captures are watched through signal spies:
 * frameReady announces a picture and takeFrame fetches it. The tests share no objects, so none
 * depends on another having run.
 */
#include "TurnedClip.h"
#include "media/CameraCapture.h"
#include "media/CameraSources.h"
#include "media/FrameCorrections.h"
#include "media/SnapshotFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <thread>

using namespace velmora;

namespace {

const QString Lavfi720 = QStringLiteral("lavfi:testsrc2=size=1280x720:rate=25");

// Goes through the real parser, so a graph must not contain a semicolon: that separates sources.
// Commas and further colons are fine.
CameraSource lavfi(const QString& graph) {
    return ParseExtraSources(QStringLiteral("lavfi:") + graph).value(0);
}

// Row y holds the grey level y % 256 everywhere, so a copied row is known by its value.
QImage rowNumbered(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Red carries the low part of the row number and green the high part, so rows past 255 stay
    // distinct: row 479 becomes red 223, green 1.
    for (int y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<quint32*>(image.scanLine(y)), width, qRgb(y % 256, y / 256, 0));
    return image;
}

// Undoes the numbering of rowNumbered: 223 + 256 * 1 = 479. It reads the last pixel of the row, so
// a copy that stops short of the right edge shows up.
int rowMark(const QImage& image, int y) {
    const QRgb p = image.pixel(image.width() - 1, y);
    return qRed(p) + 256 * qGreen(p);
}

} // namespace

// Test table columns carry their values by meta type, so the list has to be known as one.
Q_DECLARE_METATYPE(QList<velmora::CameraFormat>)

class TestCamera : public QObject {
    Q_OBJECT

private slots:
    void firstOfTheWidest_data() {
        QTest::addColumn<QList<CameraFormat>>("formats");
        QTest::addColumn<int>("selected");
        // Only width and height vary, so nothing else can sway the choice.
        auto f = [](int w, int h) { return CameraFormat{QStringLiteral("YUYV"), w, h, {}}; };
        // The later 1280 entry is taller, yet index 1 is expected: height does not break a tie,
        // list order does.
        QTest::newRow("widest twice, first kept") << QList{f(640, 480), f(1280, 720), f(1280, 1024)} << 1;
        QTest::newRow("widest last") << QList{f(320, 240), f(640, 480), f(1920, 1080)} << 2;
        QTest::newRow("widest first") << QList{f(1920, 1080), f(640, 480)} << 0;
        QTest::newRow("one") << QList{f(640, 480)} << 0;
        // An empty list gives -1, so a caller must check before using the result as an index.
        QTest::newRow("none") << QList<CameraFormat>{} << -1;
    }
    void firstOfTheWidest() {
        QFETCH(QList<CameraFormat>, formats);
        QFETCH(int, selected);
        QCOMPARE(FirstOfWidest(formats), selected);
    }

    void viewHeightKeepsTheCameraProportions_data() {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("cameraWidth");
        QTest::addColumn<int>("cameraHeight");
        QTest::addColumn<int>("height");
        // 494 * 720 / 1280 = 277.875, rounded to 278.
        QTest::newRow("1280x720 in 494") << 494 << 1280 << 720 << 278;
        QTest::newRow("half rounds to even") << 494 << 640 << 480 << 370; // 370.5
        QTest::newRow("no camera size") << 494 << 0 << 0 << 0;
        // In its own proportions this picture would need 494 * 640 / 400, about 790 lines. The 4:3
        // box gives 494 * 3 / 4 = 370.5, which rounds to the even 370.
        QTest::newRow("portrait: the 4:3 box") << 494 << 400 << 640 << 370;
    }
    void viewHeightKeepsTheCameraProportions() {
        QFETCH(int, viewWidth);
        QFETCH(int, cameraWidth);
        QFETCH(int, cameraHeight);
        QFETCH(int, height);
        QCOMPARE(ViewHeightFor(viewWidth, cameraWidth, cameraHeight), height);
    }

    void extraSourcesAreSplitAndTyped() {
        // Five pieces lie between the semicolons, and the empty one is dropped, which leaves four.
        // Blanks around an entry are trimmed.
        const auto sources = ParseExtraSources(
            QStringLiteral(" %1 ;;rtsp://cam.local:554/live; /srv/clip.mkv ;nosuchinput:x").arg(Lavfi720));
        QCOMPARE(sources.size(), 4);
        // The text keeps the prefix as typed, while the url below has lost it to inputFormat.
        QCOMPARE(sources[0].text, Lavfi720);
        QCOMPARE(sources[0].inputFormat, QStringLiteral("lavfi"));
        QCOMPARE(sources[0].url, QStringLiteral("testsrc2=size=1280x720:rate=25"));
        // An address keeps its scheme: "rtsp" is also an input format, but not meant as one here.
        QCOMPARE(sources[1].inputFormat, QString());
        QCOMPARE(sources[1].url, QStringLiteral("rtsp://cam.local:554/live"));
        QCOMPARE(sources[2].url, QStringLiteral("/srv/clip.mkv"));
        // A prefix that names no input format is not cut off; the whole entry stays the url.
        QCOMPARE(sources[3].inputFormat, QString());
        QCOMPARE(sources[3].url, QStringLiteral("nosuchinput:x"));
    }

    void lavfiSourceListsItsFormat() {
        QString error;
        const auto formats =
            ListCameraFormats(lavfi(QStringLiteral("testsrc2=size=1280x720:rate=25")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(formats.size(), 1);
        QCOMPARE(FirstOfWidest(formats), 0);
        QVERIFY(formats[0].text().endsWith(QStringLiteral(" 1280x720")));
        QVERIFY(!formats[0].name.isEmpty());

        // The error string is reused. It was checked to be empty above, so any message found next
        // comes from this call.
        QVERIFY(ListCameraFormats(lavfi(QStringLiteral("nosuchfilter")), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // Capture devices come from the machine; whatever there is must be listable without a hang.
    void deviceListNeedsNoDevice() {
        QTemporaryDir empty;
        QVERIFY(ListCaptureDevices(empty.path()).isEmpty());
        QFile fake(empty.filePath(QStringLiteral("video0"))); // a plain file is no capture device
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.close();
        QVERIFY(ListCaptureDevices(empty.path()).isEmpty());
    }

    void deinterlaceDoublesLinesFromTheBottom_data() {
        QTest::addColumn<int>("height");
        // With 480 lines r runs 479, 477 and so on to 3, so rows 0 and 1 keep their own content.
        QTest::newRow("480 lines") << 480;
        // r is 4, then 2: row 3 takes row 4 and row 1 takes row 2, giving 0, 2, 2, 4, 4.
        QTest::newRow("odd height") << 5;
        // r starts at 1, so nothing is copied and both rows stay.
        QTest::newRow("two lines") << 2;
    }
    void deinterlaceDoublesLinesFromTheBottom() {
        QFETCH(int, height);
        QImage image = rowNumbered(7, height);
        DeinterlaceByLineDoubling(image);
        // From the last row down in steps of two, each is copied over the one above it while r > 1.
        QList<int> expected(height);
        for (int y = 0; y < height; ++y)
            expected[y] = y;
        for (int r = height - 1; r > 1; r -= 2)
            expected[r - 1] = r;
        for (int y = 0; y < height; ++y)
            QCOMPARE(rowMark(image, y), expected[y]);
        // Literal numbers back up the loop above, which would not notice a mistake made both in it
        // and in the code under test.
        if (height == 480) {
            QCOMPARE(rowMark(image, 478), 479);
            QCOMPARE(rowMark(image, 2), 3);
            QCOMPARE(rowMark(image, 1), 1);
            QCOMPARE(rowMark(image, 0), 0);
        }
    }

    // The odd width covers the middle pixel, which must stay put, and different values in the two
    // rows would reveal rows being mixed up.
    void mirrorReversesEachRow() {
        QImage image(3, 2, QImage::Format_RGB32);
        const QRgb c[2][3] = {{qRgb(1, 0, 0), qRgb(2, 0, 0), qRgb(3, 0, 0)},
                              {qRgb(4, 0, 0), qRgb(5, 0, 0), qRgb(6, 0, 0)}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, c[y][x]);
        // QImage shares pixels until one copy is written to, so this keeps the old picture only
        // because mirroring detaches its own.
        const QImage original = image;
        MirrorLeftRight(image);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(image.pixel(x, y), c[y][2 - x]);
        MirrorLeftRight(image);
        QCOMPARE(image, original);
    }

    void snapshotNamesAndSafeWrite() {
        QCOMPARE(SnapshotName(QTime(14, 5, 9)), QStringLiteral("Snapshot_140509.jpg"));
        QCOMPARE(SnapshotName(QTime(0, 0, 0)), QStringLiteral("Snapshot_000000.jpg"));
        QCOMPARE(SnapshotName(QTime(23, 59, 59), 2), QStringLiteral("Snapshot_235959_2.jpg"));

        QTemporaryDir booth;
        QImage red(64, 48, QImage::Format_RGB32), blue(64, 48, QImage::Format_RGB32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        // Both photos get the same second on purpose: the second must move on to the _2 name
        // instead of replacing the first.
        const QTime t(14, 5, 9);
        QString error;
        const QString first = WriteSnapshot(booth.path(), red, t, &error);
        const QString second = WriteSnapshot(booth.path(), blue, t, &error);
        QVERIFY2(!second.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Snapshot_140509.jpg"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("Snapshot_140509_2.jpg"));
        // Both guests' photos are there, each with its own picture, and no temporary file is left.
        QCOMPARE(qRed(QImage(first).pixel(32, 24)) > 200, true);
        // JPEG is lossy, so a pure 255 cannot be relied on; a strong blue in the middle is enough
        // to tell the pictures apart.
        QCOMPARE(qBlue(QImage(second).pixel(32, 24)) > 200, true);
        // Hidden files are counted too, so a leftover with a leading dot would make this three.
        QCOMPARE(QDir(booth.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        // A missing folder is not created: the result is an empty name and a message.
        QVERIFY(WriteSnapshot(booth.filePath(QStringLiteral("gone")), red, t, &error).isEmpty());
        QVERIFY(error.startsWith(QStringLiteral("Cannot write ")));
        QVERIFY(WriteSnapshot(booth.path(), QImage(), t, &error).isEmpty());
    }

    void captureDeliversFramesWithoutAQueue() {
        CameraCapture capture;
        // The spies are connected before start, so that no early signal is missed.
        QSignalSpy opened(&capture, &CameraCapture::opened);
        QSignalSpy ready(&capture, &CameraCapture::frameReady);
        capture.start(lavfi(QStringLiteral("testsrc2=size=320x240:rate=25")));
        QVERIFY(opened.wait(10000));
        QCOMPARE(opened.first().first().toSize(), QSize(320, 240));
        // The first frame may be announced while opened is still being awaited. Polling the count
        // accepts that one, where wait would insist on another.
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 5000);
        const QImage frame = capture.takeFrame();
        QCOMPARE(frame.size(), QSize(320, 240));
        QCOMPARE(frame.format(), QImage::Format_RGB32);

        // A UI thread held up for a second finds one announcement, not 25.
        ready.clear();
        // A plain sleep, unlike qWait, keeps this thread's event loop from running, which is what
        // a busy UI does.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        QCoreApplication::processEvents();
        QCOMPARE(ready.size(), 1);
        // A frame nobody took is replaced by the next one and counted here, so a slow reader gets
        // the newest picture and no backlog.
        QVERIFY(capture.framesReplaced() >= 5); // about 24 at 25 fps, fewer on a busy machine
        // Keep these two calls together: at 25 fps a new frame is due every 40 ms and would end
        // the emptiness the second one expects.
        QVERIFY(!capture.takeFrame().isNull());
        QVERIFY(capture.takeFrame().isNull()); // taken: nothing new yet

        capture.stop();
        // Cleared only after stop, so earlier announcements do not count. The 200 ms that follow
        // would fit five more frames.
        ready.clear();
        QTest::qWait(200);
        QVERIFY(ready.isEmpty());
        QVERIFY(!capture.active());
    }

    // The smallest pictures a source can send arrive whole (their conversion once wrote past its buffer).
    void tinyPicturesArriveWhole_data() {
        QTest::addColumn<QString>("graph");
        QTest::addColumn<QSize>("size");
        QTest::newRow("2x2") << "testsrc2=size=2x2:rate=25" << QSize(2, 2);
        QTest::newRow("6x6") << "testsrc2=size=6x6:rate=25" << QSize(6, 6);
        QTest::newRow("33x7 rgb24") << "color=c=red:size=33x7:rate=25,format=rgb24" << QSize(33, 7);
        QTest::newRow("1x1000 grey") << "color=c=gray:size=1x1000:rate=25,format=gray" << QSize(1, 1000);
    }
    void tinyPicturesArriveWhole() {
        QFETCH(QString, graph);
        QFETCH(QSize, size);
        CameraCapture capture;
        QSignalSpy ready(&capture, &CameraCapture::frameReady);
        capture.start(lavfi(graph));
        for (int n = 0; n < 3; ++n) {
            QVERIFY(ready.wait(10000));
            // Taking the frame is what allows the next announcement; left untaken, it would be
            // replaced silently and the next wait would time out.
            const QImage frame = capture.takeFrame();
            QCOMPARE(frame.size(), size);
            QCOMPARE(frame.format(), QImage::Format_RGB32);
        }
    }

    // A phone streaming its camera, or a file as a source, may be turned like a recorded video:
    // its format, its size and its pictures are the upright ones.
    void turnedSourceStandsUpright() {
        if (turned::ffmpeg().isEmpty()) QSKIP("no ffmpeg program");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("phone.mp4"));
        QString error;
        QVERIFY2(turned::Make(file, {96, 64}, 3, &error), qPrintable(error));
        QVERIFY(turned::SetMatrix(file, {0, 1, -1, 0})); // a quarter clockwise
        const CameraSource source = ParseExtraSources(file).value(0);

        const auto formats = ListCameraFormats(source, &error);
        QCOMPARE(formats.size(), 1);
        // The clip is made as 96x64, and a quarter turn swaps the sides.
        QCOMPARE(QSize(formats[0].width, formats[0].height), QSize(64, 96));

        CameraCapture capture;
        QSignalSpy opened(&capture, &CameraCapture::opened);
        QSignalSpy ready(&capture, &CameraCapture::frameReady);
        capture.start(source);
        QVERIFY(opened.wait(10000));
        QCOMPARE(opened.first().first().toSize(), QSize(64, 96));
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 5000);
        const QImage frame = capture.takeFrame();
        QCOMPARE(frame.size(), QSize(64, 96));
        // The size would be the same after a turn the other way; only the corner colours tell the
        // directions apart.
        QCOMPARE(turned::Corners(frame), QStringLiteral("BR/WG"));
    }

    void sourceThatEndsOrNeverOpensIsReported() {
        CameraCapture capture;
        QSignalSpy lost(&capture, &CameraCapture::lost);
        QSignalSpy failed(&capture, &CameraCapture::failed);
        // One second of video, then the source ends by itself: that counts as lost, not failed.
        capture.start(lavfi(QStringLiteral("testsrc2=size=160x120:rate=25:duration=1")));
        QVERIFY(lost.wait(10000));
        QVERIFY(failed.isEmpty());

        // The same capture is started again without a stop in between, so a lost source must leave
        // it ready for use.
        capture.start(lavfi(QStringLiteral("nosuchfilter")));
        QVERIFY(failed.wait(10000));
        // Still the one loss from the first run: a source that never opened reports failed alone.
        QCOMPARE(lost.size(), 1);
    }
};

QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
