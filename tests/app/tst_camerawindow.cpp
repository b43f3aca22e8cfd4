/*
 * Drives the camera controls of a whole main window, with FFmpeg's generated pictures or a mute
 * local server in place of a device. CameraWindow writes the settings, opens the window and waits
 * for the camera list; the tests then call the controller's slots or set widgets found by object
 * name. Results are read back from the view's picture, the panel's image index, the snapshot
 * timer, the booth folder and the event log. Frames, written files and failures arrive through the
 * event loop, so the tests wait for them with time limits.
 */
#include "TestPaths.h"
#include "media/CameraCapture.h"
#include "ui/CameraController.h"
#include "ui/EventLog.h"
#include "ui/LanguageMenu.h"
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"
#include "ui/panels/PicturePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <cmath>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using velmora::CameraController;
using velmora::TForm1;

namespace {

const QString Lavfi720 = QStringLiteral("lavfi:testsrc2=size=1280x720:rate=25");
// Black, with a white band at the left edge and a white line on row 101.
const QString Marked720 =
    QStringLiteral("lavfi:color=c=black:s=1280x720:r=25,drawbox=x=0:y=0:w=100:h=720:color=white:t=fill,"
                   "drawbox=x=0:y=101:w=1280:h=1:color=white:t=fill");

// A camera address whose server takes the connection and never says a word.
struct SilentServer {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    SilentServer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        // The system completes connections for a listening socket by itself, so without any
        // accept() a client connects, sends its request and waits. Port 0 in the address asks for
        // a free port, which getsockname reads back; if a call fails, port stays 0 and the test
        // stops on that.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/camera").arg(port); }
};

bool white(QRgb p) {
    return qGray(p) > 200;
}

template <typename T = QWidget> T* get(const TForm1& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

// A data folder whose settings name a booth folder and the camera sources; a window on it, shown
// and with its camera list read.
struct CameraWindow {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> w;
    CameraController* cam = nullptr;

    QString booth() const { return dir.filePath(QStringLiteral("booth")); }

    explicit CameraWindow(const QString& extraSources) {
        QDir().mkpath(booth());
        QDir().mkpath(dir.filePath(QStringLiteral("data/Settings")));
        QFile ini(dir.filePath(QStringLiteral("data/Settings/Velmora.ini")));
        if (!ini.open(QIODevice::WriteOnly)) return;
        ini.write(QStringLiteral("[Settings]\r\nBooth picture path=%1\r\n[Camera]\r\nExtra sources=%2\r\n")
                      .arg(booth(), extraSources)
                      .toUtf8());
        ini.close();
        w = std::make_unique<TForm1>(dir.filePath(QStringLiteral("data")));
        cam = w->findChild<CameraController*>();
        // Set up before show(), so that a list read early is not missed.
        QSignalSpy shown(cam, &CameraController::formatsShown);
        w->show();
        // Longer than the 10 s after which a mute camera is given up, so even then the list is
        // finished when the constructor returns.
        shown.wait(15000);
    }

    bool logged(const QString& text) const {
        // Log rows count from 1, so the last one is eventCount() itself.
        for (int row = 1; row <= w->eventLog()->eventCount(); ++row)
            if (w->eventLog()->entry(row).text.contains(text)) return true;
        return false;
    }
    int panelIndex() const { return get<QLabel>(*w, "CamPanel")->property("imageIndex").toInt(); }
    QImage viewPicture() const { return get<velmora::PicturePreview>(*w, "CamView")->picture(); }
    bool switchOnAndWaitForPicture() {
        cam->CamViewDblClick();
        // The "off" picture is drawn at the view's own size, so a size of 1280x720 marks a frame
        // from the camera. The source must therefore have that size, or this times out and returns
        // false.
        return QTest::qWaitFor([this] { return viewPicture().size() == QSize(1280, 720); }, 10000);
    }
};

} // namespace

class TestCameraWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The sink takes the operator messages and answers
    // true, so none waits for a person to respond.
    void init() {
        velmora::messages::setSink([](velmora::messages::Kind, const QString&) { return true; });
    }

    void startUpListsTheSourceAndStaysOff() {
        CameraWindow c(Lavfi720 + QStringLiteral(";lavfi:testsrc2=size=320x240:rate=25"));
        auto* camBox = get<QComboBox>(*c.w, "CamBox");
        QVERIFY(camBox->count() >= 2);
        // The setting is split at the semicolon into two items, which stand at the end of the list
        // after any devices.
        QCOMPARE(camBox->itemText(camBox->count() - 2), Lavfi720);
        // No V4L2 device here: the first item is the first extra source.
        if (camBox->count() == 2) {
            auto* formatBox = get<QComboBox>(*c.w, "FormatBox");
            QCOMPARE(formatBox->count(), 1);
            QVERIFY(formatBox->currentText().endsWith(QStringLiteral(" 1280x720")));
            QCOMPARE(c.cam->cameraWidth(), 1280);
            auto* view = get<velmora::PicturePreview>(*c.w, "CamView");
            auto proportional = [view] {
                // Half a pixel allows for rounding only: a width of 401 calls for 225.56, so a
                // height of 226 passes and 225 does not.
                return std::abs(view->height() - view->width() * 720.0 / 1280.0) <= 0.5;
            };
            QVERIFY(proportional());
            // Its tab laid out at another width, the view keeps the camera's proportions.
            get<QTabWidget>(*c.w, "PageControl3")->setCurrentWidget(get(*c.w, "TabCam"));
            c.w->resize(c.w->width() + 200, c.w->height());
            // The new layout arrives through the event loop. A view of 0 by 0 would count as
            // proportional too, hence the check of the width.
            QVERIFY(QTest::qWaitFor([&] { return proportional() && view->width() != 0; }, 2000));
            QCOMPARE(c.viewPicture().size(), view->contentsRect().size());
        }
        QVERIFY(!c.cam->cameraConnected());
        QCOMPARE(c.panelIndex(), 1);
        QCOMPARE(c.viewPicture().pixel(2, 2), qRgb(72, 72, 72));
    }

    void doubleClickSwitchesOnAndOffWithCorrections() {
        CameraWindow c(Marked720);
        // The first item would then be the device and not the drawn source whose pixels are
        // checked below.
        if (get<QComboBox>(*c.w, "CamBox")->count() != 1) QSKIP("a capture device is present");
        QVERIFY(c.switchOnAndWaitForPicture());
        QVERIFY(c.cam->cameraConnected());
        QCOMPARE(c.panelIndex(), 0);

        QImage p = c.viewPicture();
        // Column 1269 is the mirror of column 10, since 1279 - 10 = 1269. Row 360 lies well away
        // from the white line, so only the band counts here.
        QVERIFY(white(p.pixel(10, 360)) && !white(p.pixel(1269, 360)));
        QVERIFY(white(p.pixel(640, 101)) && !white(p.pixel(640, 100)));

        get<QRadioButton>(*c.w, "RBInterOn")->setChecked(true);
        get<QCheckBox>(*c.w, "CBMirror")->setChecked(true);
        // Frames made before the change may still arrive, so this waits for a mirrored one. The
        // interlace correction was switched on first, and the checks below expect it in that same
        // frame.
        QVERIFY(QTest::qWaitFor([&] { return !white(c.viewPicture().pixel(10, 360)); }, 5000));
        p = c.viewPicture();
        QVERIFY(white(p.pixel(1269, 360)));
        // Row 100 was black at this column before; the correction gives it the line of row 101, so
        // the pair now looks alike.
        QVERIFY(white(p.pixel(640, 100)) && white(p.pixel(640, 101)));

        c.cam->CamViewDblClick();
        QVERIFY(!c.cam->cameraConnected());
        QCOMPARE(c.panelIndex(), 1);
        QCOMPARE(c.viewPicture().pixel(2, 2), qRgb(72, 72, 72));
        const QImage off = c.viewPicture();
        QTest::qWait(200); // no frame of the stopped capture paints over it
        QCOMPARE(c.viewPicture(), off);
    }

    void snapshotSwitchRule_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("snap");
        // Counts through all eight combinations, one bit for each condition: 5 is binary 101,
        // which means running, camera off, snapshots ticked.
        for (int bits = 0; bits < 8; ++bits)
            QTest::addRow("running %d, on %d, snap %d", bits & 1, bits >> 1 & 1, bits >> 2 & 1)
                << bool(bits & 1) << bool(bits & 2) << bool(bits & 4);
    }
    void snapshotSwitchRule() {
        QFETCH(bool, running);
        QFETCH(bool, connected);
        QFETCH(bool, snap);
        CameraWindow c(Lavfi720);
        if (connected) c.cam->Connect();
        c.w->flags().dynamicsRunning = running;
        get<QSpinBox>(*c.w, "SnapEdit")->setValue(15);
        get<QCheckBox>(*c.w, "CBSnap")->setChecked(snap);
        // setChecked signals only a change of state, so the slot is called directly to apply the
        // rule in every row, also where the box already stood right.
        c.cam->CBSnapClick();
        QCOMPARE(c.cam->snapshotTimer()->isActive(), running && connected && snap);
        // The 15 seconds of the box become 15000 ms even in the rows where the timer stays off.
        QCOMPARE(c.cam->snapshotTimer()->interval(), 15000);

        // The Start Dynamics toggle applies the same rule.
        c.w->flags().dynamicsRunning = !running;
        // The flag is set by hand before the signal, as no show runs here and the rule is judged
        // when the signal arrives. With camera and box on, a timer that was off must now start,
        // and one that ran must stop.
        emit c.w->dynamicsToggled(!running);
        QCOMPARE(c.cam->snapshotTimer()->isActive(), !running && connected && snap);
    }

    void formatChangeStopsSnapshotsUntilSwitchedAgain() {
        CameraWindow c(Lavfi720);
        c.cam->Connect();
        c.cam->SnapshotTimer(); // no picture of the camera yet: the "off" picture is not saved
        // Gives a wrongly started save time to leave its file before the folder is checked.
        QTest::qWait(500);
        QVERIFY(QDir(c.booth()).isEmpty());
        c.w->flags().dynamicsRunning = true;
        get<QCheckBox>(*c.w, "CBSnap")->setChecked(true);
        QVERIFY(c.cam->snapshotTimer()->isActive());
        // All three conditions still hold after this, yet the timer stops; only the next switch
        // applies the rule again.
        c.cam->SetWebcamSize();
        QVERIFY(c.cam->cameraConnected());
        QVERIFY(!c.cam->snapshotTimer()->isActive());
        emit c.w->dynamicsToggled(true);
        QVERIFY(c.cam->snapshotTimer()->isActive());
    }

    void snapshotsLandInTheBoothFolder() {
        CameraWindow c(Lavfi720);
        if (get<QComboBox>(*c.w, "CamBox")->count() != 1) QSKIP("a capture device is present");
        QVERIFY(c.switchOnAndWaitForPicture());
        QSignalSpy written(c.cam, &CameraController::snapshotWritten);
        c.cam->SnapshotTimer();
        // No event loop turn lies between the two calls, so both snapshots normally fall in the
        // same second and compete for one name.
        c.cam->SnapshotTimer();
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, 10000);
        // Hidden files are listed too, so a leftover temporary file would spoil the count.
        const QStringList files = QDir(c.booth()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 2); // a second in the same second keeps its own name
        for (const QString& name : files) {
            QVERIFY(name.startsWith(QStringLiteral("Snapshot_")));
            // Saved at the camera's full size, whatever the size of the view.
            QCOMPARE(QImage(QDir(c.booth()).filePath(name)).size(), QSize(1280, 720));
        }

        // A booth folder that is gone: logged, the camera stays on.
        QDir(c.booth()).removeRecursively();
        c.cam->SnapshotTimer();
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 3, 10000);
        // A failed save emits the signal as well, with an empty first argument, so waiting for the
        // count covers both outcomes.
        QVERIFY(written.last().first().toString().isEmpty());
        QVERIFY(c.logged(QStringLiteral("The snapshot was not saved")));
        QVERIFY(c.cam->cameraConnected());
    }

    // A camera that never answers is named as such, in the operator's language, not by FFmpeg's
    // "Immediate exit requested".
    void silentCameraSaysSo() {
        // Declared before the window, so it is destroyed after it and the connection stays mute to
        // the end rather than being closed early.
        SilentServer server;
        QVERIFY(server.port > 0);
        CameraWindow c(server.address());
        if (get<QComboBox>(*c.w, "CamBox")->count() != 1) QSKIP("a capture device is present");
        // Already logged when the constructor returns, because reading the formats ran into the
        // same silence.
        QVERIFY(c.logged(QStringLiteral("The camera's video formats are unknown: %1 (no answer within 10 s)")
                             .arg(server.address())));
        QSignalSpy silent(c.cam->capture(), &velmora::CameraCapture::noAnswer);
        c.cam->CamViewDblClick();
        // Allows twice the 10 s limit that the log line names.
        QVERIFY(silent.wait(20000));
        QVERIFY(c.logged(QStringLiteral("The camera could not be switched on: %1 (no answer within 10 s)")
                             .arg(server.address())));
        QVERIFY(!c.logged(QStringLiteral("Immediate exit")));
        QVERIFY(!c.cam->cameraConnected());
    }

    // The line and its reason come in the operator's language.
    void vanishingCameraIsSwitchedOffAndLogged_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        // An empty language loads no file and leaves the built-in English text.
        QTest::newRow("English") << QString()
                                 << "The camera stopped and was switched off: %1 (end of stream)";
        QTest::newRow("Deutsch")
            << "Deutsch"
            << "Die Kamera ist ausgefallen und wurde ausgeschaltet: %1 (Ende des Datenstroms)";
    }
    void vanishingCameraIsSwitchedOffAndLogged() {
        QFETCH(QString, language);
        QFETCH(QString, line);
        // The source ends by itself after one second, which plays the camera that vanishes.
        const QString source = QStringLiteral("lavfi:testsrc2=size=1280x720:rate=25:duration=1");
        CameraWindow c(source);
        if (get<QComboBox>(*c.w, "CamBox")->count() != 1) QSKIP("a capture device is present");
        // Loaded before the camera is switched on, so the language is in place when the failure is
        // logged.
        if (!language.isEmpty())
            QVERIFY(c.w->findChild<velmora::LanguageMenu*>()->ApplyLanguageFile(
                checkoutPath(QStringLiteral("/data/Languages/%1.lan").arg(language))));
        QVERIFY(c.switchOnAndWaitForPicture());
        // Gets the snapshot timer going, so the test can show that losing the camera stops it too.
        c.w->flags().dynamicsRunning = true;
        get<QCheckBox>(*c.w, "CBSnap")->setChecked(true);
        QVERIFY(c.cam->snapshotTimer()->isActive());
        // The test switches nothing off itself; the end of the stream alone must do it while the
        // event loop runs here.
        QTRY_VERIFY_WITH_TIMEOUT(!c.cam->cameraConnected(), 10000);
        QVERIFY2(c.logged(line.arg(source)), qPrintable(line.arg(source)));
        QCOMPARE(c.panelIndex(), 1);
        QVERIFY(!c.cam->snapshotTimer()->isActive());
        QVERIFY(c.w->flags().dynamicsRunning); // the show goes on
    }
};

QTEST_MAIN(TestCameraWindow)
#include "tst_camerawindow.moc"
