/*
 * Runs a live show in a visible window and checks how a commercial, still or video, comes on the
 * air, covers the rebuild of the mosaic and hands back to the show. Stage prepares folders, window
 * and shortened phases, and records each state change and each message to the operator. A typical
 * test calls startAndFallDue(), waits for a state, then for the end of the commercial, and reads
 * the event log, gauges and timers. The waits run the event loop, which moves the show on. Video
 * tests make their clips with the ffmpeg program and are skipped when that, or playing them, is
 * not possible.
 */
#include "ShowFolders.h"
#include "TestPictures.h"
#include "live/LiveSequence.h"
#include "media/VideoPlayer.h"
#include "ui/ComViewer.h"
#include "ui/Commercials.h"
#include "ui/EventLog.h"
#include "ui/LanguageMenu.h"
#include "ui/LiveController.h"
#include "ui/MainMenu.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/SourceLists.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

using namespace velmora;

namespace {

using testing::Patches;

// Two source pictures, a small library and a commercials folder filled by the test; the window
// shown on it with short phases and short commercials, its mosaic built from "a.jpg".
struct Stage {
    // Declared before the window, so it is destroyed after it and the window never outlives its
    // folder.
    QTemporaryDir dir;
    std::unique_ptr<TForm1> window;
    // Both pointers belong to the window and dangle once it is reset.
    LiveController* live = nullptr;
    Commercials* com = nullptr;
    // Messages to the operator. Most tests end by requiring none: trouble with a commercial
    // belongs in the event log, so that no message interrupts a running show.
    QStringList told;
    // The history of states in order, not the current one; com->state() tells what holds now.
    QList<Commercials::State> states;

    QString folder(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QString commercial(const QString& name) const { return folder("Commercials") + QLatin1Char('/') + name; }

    // The callback runs before the window exists, so it may use the folder paths but not window,
    // live or com. Files must be there by then to be listed when the window opens.
    explicit Stage(const std::function<void(Stage&)>& fillCommercials) {
        // Installed before the window is made, so that messages during its construction are
        // recorded too.
        messages::setSink([this](messages::Kind, const QString& text) {
            told << text;
            return true;
        });
        testing::MakeShowFolders(dir, 12, QStringLiteral("a.jpg"));
        // The second source, which the show moves on to when it rebuilds the mosaic.
        Patches(480, 360, 77).mirrored(true, false).save(folder("Sources") + "/b.jpg", "JPG", 90);
        fillCommercials(*this);

        window = std::make_unique<TForm1>(dir.path());
        live = window->findChild<LiveController*>();
        com = window->findChild<Commercials*>();
        QObject::connect(com, &Commercials::stateChanged, com,
                         [this](Commercials::State st) { states << st; });
        TForm1* w = window.get();
        // Applied before the picture is loaded and the mosaic built. PictBar counts half seconds,
        // so 2 keeps a still for one second.
        for (auto [name, value] : {std::pair{"CellSpin", 24.0},
                                   {"AmountSpin", 16.0},
                                   {"BlendBar", 1.0},
                                   {"ShowBar", 0.0},
                                   {"BoothBar", 0.0},
                                   {"FlyBar", 1.0},
                                   {"SleepBar", 0.0},
                                   {"FrameBox", 50.0},
                                   {"PictBar", 2.0},
                                   {"PictFadeIn", 0.5},
                                   {"PictFadeOut", 0.5},
                                   {"VidFadeIn", 0.5},
                                   {"VidFadeOut", 0.5}})
            SetControlValue(w, name, value);
        // Looked up by name, so the test does not depend on the order of the source list.
        // LoadPicture() then loads the source at that index.
        w->flags().currentSourceIndex = sourceIndex("a.jpg");
        w->LoadPicture();
        window->resize(900, 700);
        window->show();
        // Later checks ask whether widgets are visible, which needs a window that is really shown.
        // On failure QVERIFY leaves the constructor early, without building the mosaic.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->AnalyzeAndInitiate(window->findChild<QObject*>(QStringLiteral("InitBtn")));
    }
    // The sink holds a pointer to this object; left in place, a later message would write into a
    // destroyed Stage.
    ~Stage() { messages::setSink({}); }

    // Position of the source with this file name, or -1 when the list has none.
    int sourceIndex(const char* name) const {
        for (int i = 0; i < window->sourceLists()->sourceCount(); ++i)
            if (QFileInfo(window->sourceLists()->sourcePath(i)).fileName() == QLatin1String(name)) return i;
        return -1;
    }
    int commercialIndex(const QString& name) const {
        for (int i = 0; i < window->sourceLists()->commercialCount(); ++i)
            if (QFileInfo(window->sourceLists()->commercialPath(i)).fileName() == name) return i;
        return -1;
    }
    // The show runs, and the interlude falls due at the end of its first pause.
    void startAndFallDue(const QString& first) {
        // Chosen before the start, so that the first interlude begins with this file.
        window->flags().currentCommercialIndex = commercialIndex(first);
        // The same call stops a show that is running, so use this once per Stage; further
        // interludes are set due directly on the sequence.
        window->StartProcess(window->findChild<QObject*>(QStringLiteral("StartBtn")));
        live->sequence()->setInterludeDue();
    }
    // Reached, even if it has been left since (a transition of "None" ends at once).
    bool waitFor(Commercials::State state, int ms = 40000) {
        return QTest::qWaitFor([&] { return states.contains(state); }, ms);
    }
    bool waitForIdle(int ms = 60000) {
        // The commercials are idle before the first interlude too, so at least one recorded state
        // is required; without that the wait would end at once.
        return QTest::qWaitFor([&] { return !states.isEmpty() && !com->running(); }, ms);
    }
    int logged(const QString& part) const {
        // Counts entries that contain the text. Entries are numbered from 1, hence the bounds of
        // the loop.
        int n = 0;
        for (int r = 1; r <= window->eventLog()->eventCount(); ++r)
            n += window->eventLog()->entry(r).text.contains(part);
        return n;
    }
    // Looked up in the language in force at the time of the call, so the same number gives another
    // text after a switch.
    QString text(int n) const { return window->texts().text(n); }
    QProgressBar* gauge(const char* name) const {
        return window->findChild<QProgressBar*>(QLatin1String(name));
    }
    QString mode() const { return window->findChild<QLabel*>(QStringLiteral("ModePanel"))->text(); }
    QString status() const { return window->findChild<QLabel*>(QStringLiteral("StatusPanel"))->text(); }
    ComViewer* viewer() const { return window->viewer()->comViewer(); }
    QString sourceName() const { return QFileInfo(window->flags().sourcePicturePath).fileName(); }
};

// Saved as JPEG whatever the name says. Different seeds are used where a test has more than one
// still.
void Still(Stage& s, const QString& name, int seed) {
    Patches(320, 200, seed).save(s.commercial(name), "JPG", 90);
}

// A short test picture video made by the ffmpeg program; false when it cannot be made.
bool MakeVideo(const QString& path, double seconds = 1.5, int rate = 25) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc=size=320x240:rate=%1:duration=%2").arg(rate).arg(seconds),
                  "-pix_fmt", "yuv420p", path});
    // A program that cannot be started fails the first test; a crash, an error code or an empty
    // output fail the others.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// A broken video of each kind an operator may drop into the folder; false when it cannot be made.
bool MakeBrokenVideo(const QString& path, const QString& kind) {
    // Only names the file here; it is opened further down, after MakeVideo() has finished writing
    // it.
    QFile f(path);
    if (kind == QLatin1String("cut short")) {
        // An MP4 keeps its index at the end: its first half has none.
        if (!MakeVideo(path, 2) || !f.open(QIODevice::ReadWrite)) return false;
        return f.resize(f.size() / 2);
    }
    // Opening for writing creates an empty file, which is already what the "zero bytes" kind asks
    // for, so that kind falls through to the end.
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (kind == QLatin1String("random bytes")) {
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        // 64 KiB are filled as 16384 four-byte numbers. The fixed seed gives the same bytes in
        // each run, so a failure can be repeated.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        f.write(noise);
    }
    return true;
}

// Tries the file with the player class that the show uses. It lets a test be skipped where videos
// cannot be played at all, instead of failing.
bool PlayerPlays(const QString& path) {
    VideoPlayer player;
    player.setFileName(path);
    const bool ok = player.connectInput();
    player.disconnectInput();
    return ok;
}

} // namespace

class TestCommercials : public QObject {
    Q_OBJECT
private slots:
    void stillCoversTheRebuildAndHandsBack_data() {
        QTest::addColumn<int>("item"); // of all four transition lists
        QTest::newRow("named effects") << 140;
        QTest::newRow("starburst, the costliest map") << 142;
        QTest::newRow("none") << 0;
        QTest::newRow("random") << 1;
    }
    void stillCoversTheRebuildAndHandsBack() {
        QFETCH(int, item);
        Stage s([](Stage& st) {
            Still(st, "ad.jpg", 3);
            Still(st, "next.jpg", 9);
            QFile notes(st.commercial("notes.txt")); // no commercial: never listed
            QVERIFY(notes.open(QIODevice::WriteOnly));
        });
        TForm1* w = s.window.get();
        // Two stills are listed; notes.txt lies in the same folder and is not counted.
        QCOMPARE(w->sourceLists()->commercialCount(), 2);
        for (const char* box : {"PictTransInBox", "PictTransOutBox", "VideoTransInBox", "VideoTransOutBox"})
            SetControlValue(w, box, item);
        SetControlValue(w, "PictBar", 12); // six seconds: longer than the booth poll
        // Kept to prove later that the mosaic behind the commercial is a new one.
        const QImage before = w->viewer()->picture();
        int pictMax = 0;
        connect(s.gauge("PictProg"), &QProgressBar::valueChanged, this,
                [&pictMax](int v) { pictMax = std::max(pictMax, v); });
        QList<QThread*> madeOn; // the effects' maps are made before the transitions, off this thread
        connect(s.viewer(), &ComViewer::transitionFinished, this,
                [&] { madeOn << (s.viewer()->setupThread()); });

        s.startAndFallDue("ad.jpg");
        QVERIFY(s.waitFor(Commercials::State::PictureIn));
        QCOMPARE(s.com->commercialFile(), s.commercial("ad.jpg"));
        QVERIFY(s.viewer()->isVisible());
        QCOMPARE(s.mode(), s.text(123));
        // A language switch on the air relabels the commercial's mode, not the show's.
        const QString english = s.text(123);
        // Loading a language file while the commercial runs must relabel the mode panel at once.
        QVERIFY(w->findChild<LanguageMenu*>()->ApplyLanguageFile(w->folders().languagesFolder() +
                                                                 QStringLiteral("/Deutsch.lan")));
        // If the two languages had the same text here, the comparison that follows would prove
        // nothing.
        QVERIFY(s.text(123) != english);
        QCOMPARE(s.mode(), s.text(123));
        // During a commercial its own timer runs, while the show timer, the countdown to the next
        // commercial and the poll for new booth photos rest.
        QVERIFY(s.com->pictTimer()->isActive());
        QVERIFY(!s.live->sequence()->showTimer()->isActive());
        QVERIFY(!s.live->sequence()->comTimer()->isActive());
        QVERIFY(!s.live->newTimer()->isActive());
        // Item 1 is "random": it must have been settled to an actual effect from 1 to 240 by now,
        // for both ways.
        if (item == 1) {
            for (int e : {s.com->effects().pictureIn, s.com->effects().pictureOut})
                QVERIFY(e >= 1 && e <= 240);
        }
        // A guest's photo dropped now waits for the end of the commercial.
        Patches(640, 480, 99).save(s.folder("Booth") + "/guest.jpg", "JPG", 90);

        QVERIFY(s.waitFor(Commercials::State::PictureShown));
        // The rebuild goes on while the still covers the viewer, and may finish later than the
        // picture is up.
        QTRY_VERIFY_WITH_TIMEOUT(s.com->mosaicBuilt(), 40000);
        const qint64 builtAt = s.live->sequence()->phaseElapsed();
        // The new mosaic stands behind the commercial, from the next checked source.
        QCOMPARE(QFileInfo(w->flags().sourcePicturePath).fileName(), QStringLiteral("b.jpg"));
        QVERIFY(w->viewer()->picture() != before);
        // Four of the six seconds have passed here. If the mosaic was ready before that, the still
        // must nevertheless stay up, since its display time is not over.
        QVERIFY(QTest::qWaitFor([&] { return s.live->sequence()->phaseElapsed() >= 4000; }, 10000));
        if (builtAt < 4000) // the display time counts; a slow build lets the picture go at once
            QCOMPARE(s.com->state(), Commercials::State::PictureShown);
        // The photo is still in the booth folder because the poll has been off since the
        // commercial began.
        QVERIFY(QFile::exists(s.folder("Booth") + "/guest.jpg"));

        QVERIFY(s.waitForIdle());
        QVERIFY(!s.viewer()->isVisible());
        QCOMPARE(s.status(), QStringLiteral(" ad.jpg"));
        QCOMPARE(s.mode(), s.text(133));
        // Logged once, under text 124.
        QCOMPARE(s.logged(s.text(124) + QStringLiteral(": ad.jpg")), 1);
        // The gauge counts tenths of a second, so six seconds come to 60; 55 allows for the last
        // steps being missed.
        QVERIFY(pictMax >= 55); // tenths of a second, up to the display time
        QCOMPARE(s.gauge("PictProg")->value(), 0);
        QVERIFY(!s.com->pictTimer()->isActive());
        // Handed back: nothing due, the countdown and the poll on, the next cycle under way.
        QVERIFY(!s.live->sequence()->interludeDue());
        QVERIFY(s.live->sequence()->comTimer()->isActive());
        QVERIFY(s.live->newTimer()->isActive());
        QVERIFY(s.live->sequence()->cycleBusy());
        // The index already names the file for the next interlude, not the one just shown.
        QCOMPARE(w->flags().currentCommercialIndex, s.commercialIndex("next.jpg"));
        // With the poll running again the waiting photo is taken out of the folder.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(s.folder("Booth") + "/guest.jpg"), 30000);
        QVERIFY(s.told.isEmpty());
        // Item 0, "none", prepares no effect and has no thread to check. Otherwise two transitions
        // finish, in and out, and each must have been prepared on a thread other than this one.
        if (item > 0) {
            QCOMPARE(madeOn.size(), 2);
            for (QThread* t : madeOn)
                QVERIFY(t && t != QThread::currentThread());
        }
    }

    void stillThatCannotBeReadShowsTheBackground() {
        Stage s([](Stage& st) {
            // The name marks it as a still, so it is listed and put on the air, but it cannot be
            // decoded.
            QFile broken(st.commercial("broken.jpg"));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not a picture");
        });
        // Looked at as the picture stands: on a busy machine the display time may be over at once.
        bool shownBlank = false;
        connect(s.com, &Commercials::stateChanged, this, [&](Commercials::State st) {
            if (st == Commercials::State::PictureShown) shownBlank = s.viewer()->picture().isNull();
        });
        s.startAndFallDue("broken.jpg");
        QVERIFY(s.waitFor(Commercials::State::PictureShown));
        QVERIFY(shownBlank);
        QVERIFY(s.waitForIdle());
        // The unreadable file is reported once and still logged as shown, for the commercial runs
        // its course and the show goes on.
        QCOMPARE(s.logged(QStringLiteral("cannot be read: broken.jpg")), 1);
        QCOMPARE(s.logged(s.text(124) + QStringLiteral(": broken.jpg")), 1);
        QVERIFY(s.live->sequence()->comTimer()->isActive());
        QVERIFY(s.told.isEmpty());
    }

    void deletedCommercialIsSkipped() {
        Stage s([](Stage& st) {
            Still(st, "ad.jpg", 3);
            Still(st, "gone.jpg", 5);
        });
        // Removed only after the window has listed it, so the list still names a file that is no
        // longer there.
        QVERIFY(QFile::remove(s.commercial("gone.jpg")));
        s.startAndFallDue("gone.jpg");
        QVERIFY(s.waitFor(Commercials::State::PictureIn));
        // The missing file is passed over within the same interlude and the next one in the list
        // takes its place.
        QCOMPARE(s.com->commercialFile(), s.commercial("ad.jpg"));
        QCOMPARE(s.logged(QStringLiteral("missing: gone.jpg")), 1);
        QVERIFY(s.waitForIdle());
        // After ad.jpg the two-entry list wraps round to gone.jpg, which stays in the list
        // although its file is missing.
        QCOMPARE(s.window->flags().currentCommercialIndex, s.commercialIndex("gone.jpg"));
    }

    void unplayableVideoIsPassedOverBeforeAnythingShows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("zero bytes") << "empty.mp4"
                                    << "zero bytes";
        QTest::newRow("MP4 cut short, no index") << "cut.mp4"
                                                 << "cut short";
        QTest::newRow("random bytes") << "noise.avi"
                                      << "random bytes";
    }
    void unplayableVideoIsPassedOverBeforeAnythingShows() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        bool made = false;
        Stage s([&](Stage& st) {
            // The result is kept for the check after construction, because QSKIP inside this
            // lambda would only leave the lambda.
            made = MakeBrokenVideo(st.commercial(name), kind);
            Still(st, "ad.jpg", 3);
        });
        if (!made) QSKIP("the broken video could not be made");
        // The open bracket is part of the text looked for: a reason has to follow the file name.
        const QString line = QStringLiteral("cannot be played: ") + name + QStringLiteral(" (");
        for (int round = 1; round <= 2; ++round) {
            // Without this the PictureIn of the first round would satisfy the wait of the second
            // at once.
            s.states.clear();
            if (round == 1)
                s.startAndFallDue(name);
            else
                s.live->sequence()->setInterludeDue();
            QVERIFY(s.waitFor(Commercials::State::PictureIn));
            QCOMPARE(s.com->commercialFile(), s.commercial("ad.jpg"));
            // The file is rejected before the transition in, so the audience never sees an empty
            // video screen.
            QVERIFY(!s.states.contains(Commercials::State::VideoIn));
            // Once, naming the file and why; not again each time round the list.
            QCOMPARE(s.logged(line), 1);
            QVERIFY(s.waitForIdle());
            QCOMPARE(s.logged(s.text(124) + QStringLiteral(": ad.jpg")), round);
            // The list comes round to the broken file again, which is why the second round tries
            // it once more and can show that it is not logged twice.
            QCOMPARE(s.window->flags().currentCommercialIndex, s.commercialIndex(name));
        }
        QVERIFY(s.told.isEmpty());
    }

    void nothingShowableBuildsTheNextMosaic_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("folderGone");
        QTest::newRow("the only file deleted")
            << "gone.jpg"
            << "No commercial can be shown, a new mosaic is built instead" << false;
        QTest::newRow("the only video unplayable")
            << "empty.mp4"
            << "No commercial can be shown, a new mosaic is built instead" << false;
        QTest::newRow("the folder removed")
            << "gone.jpg"
            << "The commercials folder is missing, a new mosaic is built instead" << true;
    }
    void nothingShowableBuildsTheNextMosaic() {
        QFETCH(QString, first);
        QFETCH(QString, line);
        QFETCH(bool, folderGone);
        Stage s([&](Stage& st) {
            if (first.endsWith(QLatin1String(".mp4")))
                QVERIFY(MakeBrokenVideo(st.commercial(first), QStringLiteral("zero bytes")));
            else
                Still(st, first, 5);
            // A second file, so that one entry for the folder can be told from one entry for each
            // file.
            if (folderGone) Still(st, "also-gone.jpg", 6);
        });
        // Done after the window has listed the files, so the show meets the loss while running.
        if (folderGone)
            QVERIFY(QDir(s.folder("Commercials")).removeRecursively());
        else if (first.endsWith(QLatin1String(".jpg")))
            QVERIFY(QFile::remove(s.commercial(first)));
        QCOMPARE(s.sourceName(), QStringLiteral("a.jpg"));
        // Two interludes: each builds the next source's mosaic, as with an empty list.
        for (const char* next : {"b.jpg", "a.jpg"}) {
            // Taken anew in each round, since each interlude must replace the mosaic left by the
            // one before.
            const QImage before = s.window->viewer()->picture();
            // The first round has to start the show; in the second it is running, and starting it
            // again would stop it.
            if (!s.live->sequence()->running())
                s.startAndFallDue(first);
            else
                s.live->sequence()->setInterludeDue();
            // The source alone is not enough: the interlude must also be settled and the next
            // cycle under way, or the checks below would look at a half-finished change.
            QTRY_VERIFY_WITH_TIMEOUT(s.sourceName() == QLatin1String(next) &&
                                         !s.live->sequence()->interludeDue() &&
                                         s.live->sequence()->cycleBusy(),
                                     60000);
            QVERIFY(s.window->viewer()->picture() != before);
            QVERIFY(!s.com->running());
            QVERIFY(!s.viewer()->isVisible());
            QVERIFY(s.live->sequence()->comTimer()->isActive());
            QVERIFY(s.live->newTimer()->isActive());
        }
        // Neither kind of commercial ever began its transition in, in either round.
        QVERIFY(!s.states.contains(Commercials::State::PictureIn));
        QVERIFY(!s.states.contains(Commercials::State::VideoIn));
        // Said once, and for a removed folder once for the folder, not for each of its files.
        QCOMPARE(s.logged(line), 1);
        const bool video = first.endsWith(QLatin1String(".mp4"));
        // A single missing still is named once. For a removed folder the count is 0, as the entry
        // about the folder replaces those for its files.
        QCOMPARE(s.logged(QStringLiteral("missing: ")), !folderGone && !video ? 1 : 0);
        QCOMPARE(s.logged(QStringLiteral("cannot be played: ")), video ? 1 : 0);
        QVERIFY(s.told.isEmpty());
    }

    void videosPlayBetweenTheirTransitions_data() {
        QTest::addColumn<QString>("name");
        for (const char* n : {"clip.avi", "clip.mpg", "clip.wmv", "clip.mp4"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void videosPlayBetweenTheirTransitions() {
        QFETCH(QString, name);
        bool made = false;
        // One and a half seconds at 25 pictures a second, the defaults of MakeVideo().
        Stage s([&](Stage& st) { made = MakeVideo(st.commercial(name)); });
        if (!made) QSKIP("the ffmpeg program could not make the video");
        // The clip exists but cannot be opened, which is taken as a limit of the build rather than
        // a fault of the show.
        if (!PlayerPlays(s.commercial(name))) QSKIP("no video player in this build");
        int frames = 0, screenMax = 0;
        connect(s.com->player(), &VideoPlayer::newFrame, this, [&frames] { ++frames; });
        QList<QThread*> madeOn;
        connect(s.viewer(), &ComViewer::transitionFinished, this,
                [&] { madeOn << (s.viewer()->setupThread()); });
        connect(s.gauge("ScreenProg"), &QProgressBar::valueChanged, this,
                [&screenMax](int v) { screenMax = std::max(screenMax, v); });

        s.startAndFallDue(name);
        QVERIFY(s.waitFor(Commercials::State::VideoPlaying));
        // The state may be reached before the player runs, so the player is waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(s.com->player()->running(), 30000);
        QCOMPARE(s.mode(), s.text(125));
        QCOMPARE(s.logged(s.text(79) + QStringLiteral(": ") + name), 1);
        QCOMPARE(s.status(), QLatin1Char(' ') + name);
        // While a video plays its position gauge takes the place of the countdown gauge; after the
        // hand-back they change over again.
        QVERIFY(s.gauge("ScreenProg")->isVisible());
        QVERIFY(!s.gauge("ComProg")->isVisible());
        QVERIFY(!s.live->newTimer()->isActive());

        QVERIFY(s.waitForIdle());
        // The clip holds about 37 frames (1.5 x 25); more than 20 shows real playing and leaves
        // room for dropped ones.
        QVERIFY(frames > 20);
        // The gauge must get at least halfway and never pass 100, even though it may be read too
        // seldom to catch the very end.
        QVERIFY(screenMax >= 50 && screenMax <= 100);
        QVERIFY(!s.gauge("ScreenProg")->isVisible());
        QCOMPARE(s.gauge("ScreenProg")->value(), 0);
        QVERIFY(s.gauge("ComProg")->isVisible());
        QCOMPARE(s.mode(), s.text(133));
        QVERIFY(!s.com->player()->running());
        QVERIFY(s.live->sequence()->comTimer()->isActive());
        QCOMPARE(s.logged(QStringLiteral("cannot be played")), 0);
        QCOMPARE(madeOn.size(), 2);
        for (QThread* t : madeOn)
            QVERIFY(t && t != QThread::currentThread());
    }

    void stopDynamicsEndsTheCommercialAtOnce_data() {
        QTest::addColumn<QString>("name");
        // Carried as an int, so the enum need not be made known to Qt's meta-type system for a
        // test column.
        QTest::addColumn<int>("state");
        QTest::newRow("still coming in") << "ad.jpg" << int(Commercials::State::PictureIn);
        QTest::newRow("still on screen") << "ad.jpg" << int(Commercials::State::PictureShown);
        QTest::newRow("video coming in") << "long.mp4" << int(Commercials::State::VideoIn);
        QTest::newRow("video playing") << "long.mp4" << int(Commercials::State::VideoPlaying);
    }
    void stopDynamicsEndsTheCommercialAtOnce() {
        QFETCH(QString, name);
        QFETCH(int, state);
        const auto at = Commercials::State(state);
        bool made = true;
        Stage s([&](Stage& st) {
            if (name.endsWith(QLatin1String(".jpg")))
                Still(st, name, 4);
            else
                made = MakeVideo(st.commercial(name), 600, 1); // ten minutes
        });
        if (!made) QSKIP("the ffmpeg program could not make the video");
        if (at == Commercials::State::VideoPlaying && !PlayerPlays(s.commercial(name)))
            QSKIP("no video player in this build");
        TForm1* w = s.window.get();
        // Nothing ends of itself before the stop: a long way in, a long display time.
        const bool comingIn = at == Commercials::State::PictureIn || at == Commercials::State::VideoIn;
        SetControlValue(w, "PictFadeIn", comingIn ? 60.0 : 0.5);
        SetControlValue(w, "VidFadeIn", comingIn ? 60.0 : 0.5);
        // 360 half seconds, that is three minutes, so the still cannot run out before the stop.
        SetControlValue(w, "PictBar", 360);
        s.startAndFallDue(name);
        QVERIFY(s.waitFor(at));
        // The rebuild changes the source picture. It has to be over before the name is noted
        // below, or the later comparison could fail for that reason.
        if (at == Commercials::State::PictureShown) QTRY_VERIFY_WITH_TIMEOUT(s.com->mosaicBuilt(), 40000);
        if (at == Commercials::State::VideoPlaying)
            QTRY_VERIFY_WITH_TIMEOUT(s.com->player()->running(), 30000);
        // waitFor() only says that the state was reached at some time; the stop has to hit it
        // while it still holds.
        QCOMPARE(s.com->state(), at);
        const QString source = s.sourceName();

        auto* start = w->findChild<QPushButton*>(QStringLiteral("StartBtn"));
        // On a running show this call means stop. No wait follows, so the change of state has to
        // happen within the call itself.
        w->StartProcess(start);
        // At once: the transition out runs, the video is stopped.
        QCOMPARE(s.com->state(), name.endsWith(QLatin1String(".jpg")) ? Commercials::State::PictureOut
                                                                      : Commercials::State::VideoOut);
        QVERIFY(!s.com->player()->running());
        QVERIFY(s.waitForIdle());
        QVERIFY(!s.viewer()->isVisible());
        QCOMPARE(s.sourceName(), source); // the mosaic on screen stays
        // The console and the mode panel both say the show is stopped, and no cycle follows.
        QCOMPARE(s.mode(), s.text(111));
        QCOMPARE(start->text(), s.text(89));
        // The sequence must be at rest in each respect: not running, not in a commercial, no cycle
        // and no phase timer left that could start one.
        QVERIFY(!s.live->sequence()->running());
        QVERIFY(!s.live->sequence()->inCommercial());
        QVERIFY(!s.live->sequence()->cycleBusy());
        QVERIFY(!s.live->sequence()->anyPhaseTimerActive());
        QVERIFY(s.gauge("ComProg")->isVisible());
        QVERIFY(!s.gauge("ScreenProg")->isVisible());
        QVERIFY(s.told.isEmpty());
    }

    void resetStopsACommercial_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("state");
        QTest::newRow("still") << "ad.jpg" << int(Commercials::State::PictureIn);
        QTest::newRow("video coming in") << "clip.mp4" << int(Commercials::State::VideoIn);
        QTest::newRow("video playing") << "clip.mp4" << int(Commercials::State::VideoPlaying);
    }
    void resetStopsACommercial() {
        QFETCH(QString, name);
        QFETCH(int, state);
        const auto at = Commercials::State(state);
        bool made = true;
        Stage s([&](Stage& st) {
            if (name.endsWith(QLatin1String(".jpg")))
                Still(st, name, 4);
            else
                made = MakeVideo(st.commercial(name), 6);
        });
        if (!made) QSKIP("the ffmpeg program could not make the video");
        if (at == Commercials::State::VideoPlaying && !PlayerPlays(s.commercial(name)))
            QSKIP("no video player in this build");
        // Two seconds of transition leave time to reset while the commercial is still coming in.
        SetControlValue(s.window.get(), "PictFadeIn", 2.0);
        SetControlValue(s.window.get(), "VidFadeIn", 2.0);
        s.startAndFallDue(name);
        QVERIFY(s.waitFor(at));
        if (at == Commercials::State::VideoPlaying)
            QTRY_VERIFY_WITH_TIMEOUT(s.com->player()->running(), 30000);
        // Unlike a stop, a reset plays no transition out: the checks right after it expect the
        // commercial to be gone already.
        s.window->menu().reset->trigger();
        QVERIFY(!s.com->running());
        QVERIFY(!s.viewer()->isVisible());
        QVERIFY(!s.com->pictTimer()->isActive());
        QVERIFY(!s.com->posTimer()->isActive());
        QVERIFY(!s.com->player()->running());
        QVERIFY(s.gauge("ComProg")->isVisible());
        QVERIFY(!s.gauge("ScreenProg")->isVisible());
        // Longer than the two-second transition in, so a timer or callback left over from it would
        // have fired by now and restarted something.
        QTest::qWait(3000);
        // No later hand-back: the show stays stopped.
        QVERIFY(!s.com->running());
        QVERIFY(!s.live->sequence()->cycleBusy());
        QVERIFY(!s.live->sequence()->comTimer()->isActive());
        // The entry under text 124 marks a still that was shown; one broken off by the reset must
        // not count as such.
        QCOMPARE(s.logged(s.text(124) + QStringLiteral(": ")), 0);
    }

    void closingDuringACommercialIsClean() {
        bool made = false;
        Stage s([&](Stage& st) { made = MakeVideo(st.commercial("clip.mp4"), 6); });
        if (!made) QSKIP("the ffmpeg program could not make the video");
        // Leaves the window with a transition running and a video about to start, the moment when
        // most is still in progress.
        s.startAndFallDue("clip.mp4");
        QVERIFY(s.waitFor(Commercials::State::VideoIn));
        s.window->close();
        // From here on live and com are dangling, so nothing is read from them. The short wait
        // lets late events arrive, and the test passes if none of them reaches a destroyed object
        // and crashes.
        s.window.reset();
        QTest::qWait(100);
    }
};

QTEST_MAIN(TestCommercials)
#include "tst_commercials.moc"
