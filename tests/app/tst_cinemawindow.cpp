#include "ShowFolders.h"
#include "TestPictures.h"
#include "live/LiveSequence.h"
#include "ui/CinemaController.h"
#include "ui/LiveController.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/SourceLists.h"
#include "ui/TForm1.h"

#include <QAbstractButton>
#include <QDir>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace velmora;

namespace {

// A window with a small mosaic, short live phases and the shortest animation (10 fps, 6 s:
// 60 steps of 50 ms).
struct Stage {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> window;
    CinemaController* cinema = nullptr;
    LiveSequence* live = nullptr;

    QString folder(const char* name) const { return dir.filePath(QLatin1String(name)); }

    Stage() {
        messages::setSink([](messages::Kind, const QString&) { return true; });
        testing::MakeShowFolders(dir);

        window = std::make_unique<TForm1>(dir.path());
        cinema = window->findChild<CinemaController*>();
        live = window->findChild<LiveController*>()->sequence();
        TForm1* w = window.get();
        window->flags().activatedOnce = true;
        SetControlValue(w, "CellSpin", 24);
        SetControlValue(w, "AmountSpin", 16);
        for (auto [name, value] : {std::pair{"BlendBar", 1},
                                   {"ShowBar", 0},
                                   {"BoothBar", 0},
                                   {"FlyBar", 1},
                                   {"SleepBar", 40},
                                   {"FrameBox", 10},
                                   {"DuraEdit", 6},
                                   {"DynamicBox", 2}})
            SetControlValue(w, name, value);
        w->LoadPicture();
        w->AnalyzeAndInitiate(w->findChild<QObject*>(QStringLiteral("InitBtn")));
    }
    ~Stage() { messages::setSink({}); }

    void startDynamics() { window->StartProcess(window->findChild<QObject*>(QStringLiteral("StartBtn"))); }
    void click(const char* name) { window->findChild<QAbstractButton*>(QLatin1String(name))->click(); }
    // What the viewer shows and a recording takes.
    QImage shown() const { return window->viewer()->composed().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

class TestCinemaWindow : public QObject {
    Q_OBJECT
private slots:
    void countdownMakesItDue();
    void dueAnimationWaitsForAPauseAndTheShowGoesOn();
    void testCinemaRunsOnlyWhileStopped();
    void stepsReachTheScreenAtItsSize();
};

void TestCinemaWindow::countdownMakesItDue() {
    Stage s;
    QVERIFY(s.cinema);
    QDateTime clock = QDateTime::currentDateTime();
    s.cinema->now = [&clock] { return clock; };
    SetControlValue(s.window.get(), "FreqBox", 60); // once a minute
    s.click("CBVideo");
    QVERIFY(s.cinema->cinemaTimer()->isActive());
    auto* prog = s.window->findChild<QProgressBar*>(QStringLiteral("CineProg"));
    QCOMPARE(prog->maximum(), 60);
    clock = clock.addSecs(59);
    s.cinema->CinemaTimerTimer();
    QCOMPARE(prog->value(), 59);
    QVERIFY(!s.cinema->movieTimer()->isActive());
    clock = clock.addSecs(1);
    s.cinema->CinemaTimerTimer();
    QVERIFY(!s.cinema->cinemaTimer()->isActive());
    QVERIFY(s.cinema->movieTimer()->isActive());
    // Unchecking the box restarts the countdown too; only stopping the dynamics ends it.
    s.click("CBVideo");
    QVERIFY(s.cinema->cinemaTimer()->isActive());
    s.startDynamics();
    s.startDynamics();
    QVERIFY(!s.cinema->cinemaTimer()->isActive());
}

void TestCinemaWindow::dueAnimationWaitsForAPauseAndTheShowGoesOn() {
    Stage s;
    QSignalSpy steps(s.cinema, &CinemaController::stepDrawn);
    s.cinema->ForceCinemaNow(); // due while stopped: waits until the show runs and pauses
    QTest::qWait(600);
    QVERIFY(!s.cinema->animating());
    s.startDynamics();
    QVERIFY(!s.live->sleepTimer()->isActive()); // a cycle runs first
    QTRY_VERIFY_WITH_TIMEOUT(s.cinema->animating(), 15000);
    QVERIFY(!s.live->sleepTimer()->isActive()); // the animation took the pause's place
    QVERIFY(!s.live->cycleBusy());
    const QImage snapshot = s.cinema->tables().snapshot.copy();
    QTRY_VERIFY_WITH_TIMEOUT(!s.cinema->animating(), 15000);
    QCOMPARE(steps.count(), 59);
    QCOMPARE(s.shown(), snapshot);
    QVERIFY(s.live->sleepTimer()->isActive()); // the pause from its beginning, then the show goes on
    QVERIFY(s.cinema->cinemaTimer()->isActive());
    QVERIFY(!s.cinema->movieTimer()->isActive());
}

void TestCinemaWindow::testCinemaRunsOnlyWhileStopped() {
    Stage s;
    s.startDynamics();
    s.cinema->TestCinema();
    QVERIFY(!s.cinema->animating());
    s.startDynamics();
    QTRY_VERIFY_WITH_TIMEOUT(!s.live->anyPhaseTimerActive(), 15000);
    const QImage before = s.shown();
    s.click("TestCinemaBtn");
    QVERIFY(s.cinema->animating());
    QTest::qWait(300);
    QVERIFY(s.shown() != before); // the tiles are on their way
    QTRY_VERIFY_WITH_TIMEOUT(!s.cinema->animating(), 15000);
    QCOMPARE(s.shown(), before);
    QVERIFY(!s.live->sleepTimer()->isActive());
    QVERIFY(!s.cinema->cinemaTimer()->isActive());
}

// Each step is a frame at the viewer's picture size, painted as it is and taken by a recording;
// the steps and the end are those of the mosaic-size drawing, and a resize is followed.
void TestCinemaWindow::stepsReachTheScreenAtItsSize() {
    Stage s;
    MosaViewer* viewer = s.window->viewer();
    s.window->resize(1000, 760);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    const QImage mosaic = s.shown();
    QSignalSpy steps(s.cinema, &CinemaController::stepDrawn);
    s.cinema->TestCinema();
    QVERIFY(s.cinema->animating());
    s.cinema->cineTicker()->stop(); // the test drives the steps
    const int N = s.cinema->tables().halfFrames;
    QCOMPARE(N, 30);
    for (int n = 0; n < 5; ++n)
        s.cinema->CineTickerTimer();
    QCOMPARE(viewer->picture(), mosaic); // the mosaic stays under the frames
    const QImage frame = viewer->screenFrame();
    const QRect target = viewer->pictureRect();
    QCOMPARE(frame.size(), target.size());
    QCOMPARE(s.shown(), frame.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(viewer->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(target),
             frame.convertToFormat(QImage::Format_RGB32));

    const QSize before = target.size();
    s.window->resize(1200, 900);
    QTRY_VERIFY(viewer->pictureRect().size() != before);
    s.cinema->CineTickerTimer();
    QCOMPARE(viewer->screenFrame().size(), viewer->pictureRect().size());

    while (s.cinema->tables().frame < 2 * N) {
        s.cinema->CineTickerTimer();
        s.cinema->cineTicker()->stop();
        s.cinema->farthestPause()->stop();
    }
    QVERIFY(!s.cinema->animating());
    QCOMPARE(steps.count(), 2 * N - 1); // the farthest point's step waits instead of drawing
    QVERIFY(viewer->screenFrame().isNull());
    QCOMPARE(s.shown(), mosaic);
}

QTEST_MAIN(TestCinemaWindow)
#include "tst_cinemawindow.moc"
