/*
 * Drives the recorder inside a real window built on temporary folders and judges the AVI files it
 * leaves by counting their frames with ffprobe. Each test makes a Stage, which loads and builds a
 * small mosaic, collects the operator messages and replaces the recorder's clock with a plain
 * number. Most recordings then advance by setting that number and calling tick(), so the frame
 * counts follow from arithmetic and not from the machine's speed; the animation test uses the real
 * clock. Conversions run against small scripts put in ffmpeg's place on the path.
 */
#include "FailingFile.h"
#include "FakeProgram.h"
#include "ShowFolders.h"
#include "TestPictures.h"
#include "media/AviWriter.h"
#include "ui/CinemaController.h"
#include "ui/CodecBox.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/Recorder.h"
#include "ui/SettingsBinder.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>
#include <optional>

using namespace velmora;

namespace {

// ffprobe's view of a file: "codec,rate,frames" of its video streams, one line each.
QStringList probe(const QString& path) {
    QProcess p;
    // With -count_frames ffprobe decodes the file and counts what it really finds, instead of
    // trusting a number in the header. The fields come in ffprobe's own order, not the order asked
    // for, so a line reads "mjpeg,video,24/1,13".
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-count_frames", "-show_entries",
             "stream=codec_type,codec_name,r_frame_rate,nb_read_frames", "-of", "csv=p=0", path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct Told {
    messages::Kind kind;
    QString text;
};

// A window with a small built mosaic; the message boxes answer `yes` and are kept.
struct Stage {
    // Declared first and so destroyed last: the window that works in this folder is gone before
    // the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<TForm1> window;
    Recorder* recorder = nullptr;
    CinemaController* cinema = nullptr;
    QList<Told> told;
    bool yes = true;
    // Milliseconds, read by the recorder as its clock; time stands still until a test changes it.
    qint64 now = 0;

    QString folder(const char* name) const { return dir.filePath(QLatin1String(name)); }

    Stage() {
        // Set before the window exists, so that messages given while it is built are caught too.
        // The sink and the clock below both hold this object's address, so a Stage must stay where
        // it was made.
        messages::setSink([this](messages::Kind kind, const QString& text) {
            told.append({kind, text});
            return yes;
        });
        testing::MakeShowFolders(dir);

        window = std::make_unique<TForm1>(dir.path());
        recorder = window->findChild<Recorder*>();
        cinema = window->findChild<CinemaController*>();
        recorder->clock = [this] { return now; };
        TForm1* w = window.get();
        w->flags().activatedOnce = true;
        SetControlValue(w, "CellSpin", 24);
        SetControlValue(w, "AmountSpin", 16);
        for (auto [name, value] : {std::pair{"FrameBox", 10}, {"DuraEdit", 6}, {"DynamicBox", 2}})
            SetControlValue(w, name, value);
        w->LoadPicture();
        w->AnalyzeAndInitiate(w->findChild<QObject*>(QStringLiteral("InitBtn")));
        selectCodec(QStringLiteral("mjpeg"));
        // Whatever was said while building is dropped, so a test counts only the messages it
        // causes itself.
        told.clear();
    }
    // Runs before the members are destroyed, so a message from the closing window can no longer
    // reach the list, which dies before the window does.
    ~Stage() { messages::setSink({}); }

    template <typename T = QWidget> T* get(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    // Picks the entry by its code, an empty code standing for "Uncompressed". A code that is not
    // in the box falls back to the first entry.
    void selectCodec(const QString& code) {
        auto* box = get<QComboBox>("CodecBox");
        const int i = box->findData(code);
        box->setCurrentIndex(i >= 0 ? i : 0);
    }
    // One tick of the ticker, driven by the test's clock; the encoder gets a moment, as in a show.
    void tick() {
        // The real timer is stopped on every tick because a start or a frame may have it running;
        // a tick of its own would mix real time with the test's clock.
        recorder->recTicker()->stop();
        recorder->RecordFrame();
        QTest::qWait(5);
    }
    // The frames offered as expected, and ffprobe finds every frame the writer kept.
    void verifyFile(const QString& codecAndRate, qint64 offered, const char* name = "Recording.avi") {
        const Recorder::Frames f = recorder->lastFrames();
        QCOMPARE(f.offered, offered);
        // A frame the encoder had no room for counts as dropped, not lost from the sum. The file
        // itself must then hold exactly the written ones, so a slow machine does not fail the
        // test.
        QCOMPARE(f.written + f.dropped, offered);
        QCOMPARE(probe(recording(name)), QStringList{codecAndRate + QStringLiteral(",%1").arg(f.written)});
    }
    QString caption() const { return get<QAbstractButton>("RecordBtn")->text(); }
    QString recording(const char* name = "Recording.avi") const {
        return folder("Recordings") + QLatin1Char('/') + QLatin1String(name);
    }
    int count(messages::Kind kind) const {
        return int(std::count_if(told.begin(), told.end(), [kind](const Told& t) { return t.kind == kind; }));
    }
    // All texts in one line, for searching and for the failure output.
    QString all() const {
        QStringList texts;
        for (const Told& t : told)
            texts << t.text;
        return texts.join(QLatin1Char('|'));
    }
};

} // namespace

class TestRecorder : public QObject {
    Q_OBJECT
private slots:
    void codecListFillsTheBox();
    void refusedStartsLeaveNothing_data();
    void refusedStartsLeaveNothing();
    void rateSetsBothTickers_data();
    void rateSetsBothTickers();
    void durationStopsAfterMoreWholeSeconds();
    void recordingReplacesAnEarlierOne();
    void cinemaStepsAreRecorded();
    void unattendedStartWaitsForTheShow();
    void writeFailureStopsAtOnce_data();
    void writeFailureStopsAtOnce();
    void conversionOutcomeIsTold_data();
    void conversionOutcomeIsTold();
    void conversionKeepsItsOwnGauge();
};

void TestRecorder::codecListFillsTheBox() {
    Stage s;
    auto* box = s.get<QComboBox>("CodecBox");
    const QList<RecordingCodec> items = CodecBoxItems(box);
    QCOMPARE(items.size(), ListRecordingCodecs().size());
    QVERIFY(!items.isEmpty());
    QVERIFY(items.last().code.isEmpty()); // "Uncompressed" closes the list
    // 99 stands for a stored choice beyond the end of a short list; the window must hold the same
    // index that such a choice resolves to.
    QCOMPARE(s.window->flags().codecIndex, ResolveCodecIndex(items, 99));
}

// Nothing runs, nothing is written, the button still offers the start.
void TestRecorder::refusedStartsLeaveNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("errors");
    QTest::newRow("confirmation answered No") << "no" << 0;
    QTest::newRow("options dialog cancelled") << "cancel" << 0;
    QTest::newRow("file cannot be created") << "blocked" << 1;
}

void TestRecorder::refusedStartsLeaveNothing() {
    QFETCH(QString, how);
    QFETCH(int, errors);
    Stage s;
    const QString before = s.caption();
    // Set only now, since the Stage was built with every question answered Yes.
    if (how == "no") s.yes = false;
    bool dialogShown = false;
    if (how == "cancel") {
        // The empty code picks "Uncompressed", whose start by hand asks for options; this row
        // needs that dialog.
        s.selectCodec(QString());
        // StartRecording does not return while the dialog is open, so its rejection has to be
        // queued beforehand. The timer fires in the dialog's own event loop and finds it among the
        // top-level windows by its object name.
        QTimer::singleShot(0, [&dialogShown] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(top); d && d->objectName() == "RecordOptionsDialog") {
                    dialogShown = true;
                    d->reject();
                }
        });
    }
    // The recording folder is made to point at a picture file, so no file can be created beneath
    // it, whatever rights the user running the test has.
    if (how == "blocked") s.window->folders().recordingFolder = s.dir.filePath("Sources/source.jpg");
    QSignalSpy started(s.recorder, &Recorder::recordingStarted);
    s.recorder->StartRecording();
    // Also proves that the other two rows never reached the dialog, and that the cancel row did
    // not pass for some other reason.
    QCOMPARE(dialogShown, how == "cancel");
    QVERIFY(!s.recorder->active());
    QVERIFY(!s.recorder->recTicker()->isActive());
    QCOMPARE(started.size(), 0);
    QCOMPARE(s.caption(), before);
    QVERIFY(!QFile::exists(s.recording()));
    QCOMPARE(s.count(messages::Kind::Error), errors);
    if (errors) QVERIFY2(s.all().contains("unable to create AVI file"), qPrintable(s.all()));
}

void TestRecorder::rateSetsBothTickers_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("interval");
    // The interval is 1000 / rate rounded to whole milliseconds: 24 frames give 41.67, hence 42.
    QTest::newRow("10") << 10 << 100;
    QTest::newRow("24") << 24 << 42;
    QTest::newRow("50") << 50 << 20;
}

void TestRecorder::rateSetsBothTickers() {
    QFETCH(int, rate);
    QFETCH(int, interval);
    Stage s;
    SetControlValue(s.window.get(), "RateBox", rate);
    // A name with another ending is turned into an AVI name at the start, and the edit field shows
    // the name really used.
    s.get<QLineEdit>("RecordName")->setText("Gala.mp4");
    s.recorder->StartRecording();
    QVERIFY2(s.recorder->active(), qPrintable(s.all()));
    QCOMPARE(s.get<QLineEdit>("RecordName")->text(), QStringLiteral("Gala.avi"));
    QCOMPARE(s.caption(), s.window->texts().text(321));
    QCOMPARE(s.recorder->recTicker()->interval(), interval);
    QCOMPARE(s.cinema->cineTicker()->interval(), interval);
    // The times are reckoned from the rate and not from the rounded interval: at 24 the ticks fall
    // at 41, 83 and so on up to exactly 1000 ms, so rounding errors do not add up.
    for (int i = 1; i <= rate; ++i) { // one second of ticks
        s.now = i * 1000 / rate;
        s.tick();
    }
    s.recorder->StopRecording();
    QCOMPARE(s.caption(), s.window->texts().text(320));
    QCOMPARE(s.cinema->cineTicker()->interval(), interval); // the stop does not set it back
    // One frame belongs to time 0 and one to each period after it, so a full second at 24 offers
    // 25 frames.
    s.verifyFile(QStringLiteral("mjpeg,video,%1/1").arg(rate), rate + 1, "Gala.avi");
}

void TestRecorder::durationStopsAfterMoreWholeSeconds() {
    Stage s;
    SetControlValue(s.window.get(), "Duration", 5);
    QSignalSpy stopped(s.recorder, &Recorder::recordingStopped);
    s.recorder->StartRecording();
    QVERIFY(s.recorder->active());
    // The last tick in the loop is at 142 * 42 = 5964 ms, still within the sixth second, so the
    // recording goes on although 5 seconds have passed. The loop leaves the clock at 6006 for the
    // tick below.
    for (s.now = 42; s.now < 6000; s.now += 42) {
        s.tick();
        QVERIFY2(s.recorder->active(), qPrintable(QString::number(s.now)));
    }
    s.tick(); // 6 whole seconds: more than 5
    QVERIFY(!s.recorder->active());
    QCOMPARE(stopped.size(), 1);
    // 6006 ms at 24 frames a second hold 144 full periods, and the frame at time 0 makes 145.
    s.verifyFile("mjpeg,video,24/1", 6 * 24 + 1);

    // 0: until stopped, however long.
    SetControlValue(s.window.get(), "Duration", 0);
    s.now = 0;
    s.recorder->StartRecording();
    // A whole hour in one step: with a duration of 0 no elapsed time ends the recording.
    s.now = 3'600'000;
    s.tick();
    QVERIFY(s.recorder->active());
    // click() does nothing on a disabled button, so the button is enabled by hand to make sure the
    // stop goes through it.
    s.get<QAbstractButton>("RecordBtn")->setEnabled(true);
    s.get<QAbstractButton>("RecordBtn")->click();
    QVERIFY(!s.recorder->active());
}

void TestRecorder::recordingReplacesAnEarlierOne() {
    Stage s;
    QFile earlier(s.recording());
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    // A megabyte of filler, so that a file opened without being emptied would keep old bytes
    // behind the new recording.
    earlier.write(QByteArray(1 << 20, 'x'));
    earlier.close();
    s.recorder->StartRecording();
    for (s.now = 100; s.now <= 500; s.now += 100)
        s.tick();
    s.recorder->StopRecording();
    // Only five ticks were given, but 500 ms at 24 are 12 periods and one frame for time 0. A late
    // tick thus offers as many frames as the elapsed time calls for.
    s.verifyFile("mjpeg,video,24/1", 13);
}

// The animation hands over its steps; the ticker rests meanwhile and takes over at its end.
void TestRecorder::cinemaStepsAreRecorded() {
    Stage s;
    // The animation runs on its own real timers, so the recorder needs the real time here as well.
    s.recorder->clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    QSignalSpy steps(s.cinema, &CinemaController::stepDrawn);
    s.recorder->StartRecording();
    QVERIFY(s.recorder->active());
    QCOMPARE(s.cinema->cineTicker()->interval(), 42);
    s.cinema->TestCinema();
    QVERIFY(s.cinema->animating());
    QVERIFY(!s.recorder->recTicker()->isActive());
    const qint64 before = s.recorder->writer()->framesOffered();
    // Each step comes at the recording's size as well, so the encoders need not scale it.
    QTRY_VERIFY_WITH_TIMEOUT(!s.cinema->recordingFrame().isNull(), 20000);
    QCOMPARE(s.cinema->recordingFrame().size(), s.window->viewer()->picture().size());
    // The two sizes must differ, or the comparison above could not tell the recording's picture
    // from the one on screen.
    QVERIFY(s.window->viewer()->screenFrame().size() != s.window->viewer()->picture().size());
    QTRY_VERIFY_WITH_TIMEOUT(!s.cinema->animating(), 20000);
    QVERIFY(s.recorder->recTicker()->isActive());
    QVERIFY(steps.size() > 30);
    // No step may be passed over: the recording was offered at least one frame for each step drawn
    // since the count was taken.
    QVERIFY(s.recorder->writer()->framesOffered() - before >= steps.size());
    s.recorder->StopRecording();
}

void TestRecorder::unattendedStartWaitsForTheShow() {
    Stage s;
    s.selectCodec(QString()); // "Uncompressed": no options asked either
    // This only arms the recording for 3 seconds; it begins inside StartProcess, once the show
    // runs.
    s.recorder->recordOnceRunning(3);
    QVERIFY(!s.recorder->active());
    s.window->StartProcess(s.get<QObject>("StartBtn"));
    QVERIFY2(s.recorder->active(), qPrintable(s.all()));
    QVERIFY(s.told.isEmpty()); // no confirmation
    for (s.now = 42; s.now < 3000; s.now += 42)
        s.tick();
    QVERIFY(s.recorder->active());
    // Here the recording ends at exactly 3 whole seconds, while the operator's duration has to be
    // exceeded first. The last tick before was at 71 * 42 = 2982 ms. 3000 ms hold 72 periods, so
    // with the first frame 73 are offered.
    s.now = 3000;
    s.tick();
    QVERIFY(!s.recorder->active());
    s.verifyFile("rawvideo,video,24/1", 73);
}

// A recording that cannot be written stops at the first failure, not at the operator's stop: the
// console offers the start again, the recording's panel turns red with the cause, a notice that
// waits for nobody tells the rest, and the frames written before still play.
void TestRecorder::writeFailureStopsAtOnce_data() {
    QTest::addColumn<int>("error"); // 0: the Recordings folder is removed
    // Whether the file still carries its index after the failure: expected after a full disk, not
    // after a failing drive.
    QTest::addColumn<bool>("indexed");
    QTest::newRow("full disk") << ENOSPC << true;
    QTest::newRow("drive fails in a frame") << EIO << false;
    QTest::newRow("folder removed") << 0 << false;
}

void TestRecorder::writeFailureStopsAtOnce() {
    QFETCH(int, error);
    QFETCH(bool, indexed);
    Stage s;
    // Automatic conversion is switched on so that the later check on converting() means something:
    // it is the failure that holds the conversion back.
    s.get<QAbstractButton>("CBAutoConv")->setChecked(true);
    // Must be in place before StartRecording, which creates the file. The first frames still go
    // through, as the check on written frames below requires.
    if (error) s.recorder->openFile = FailingFile::Factory(150 * 1024, error);
    QSignalSpy stopped(s.recorder, &Recorder::recordingStopped);
    s.recorder->StartRecording();
    QVERIFY(s.recorder->active());
    s.told.clear(); // the confirmation
    auto* panel = s.get<QLabel>("RecPanel");
    QVERIFY(panel);
    QVERIFY(!panel->isHidden());
    QCOMPARE(panel->text(), s.window->texts().text(334));
    // On Linux a file that is open can still be written after its name is gone, so the writes
    // alone need not fail. The recorder has to notice the loss, and tells it as ENOENT.
    if (!error) QVERIFY(QDir(s.folder("Recordings")).removeRecursively());
    // The limit ends the test after 500 ticks, 21 seconds of recorded time, should the recorder
    // never stop by itself.
    for (int n = 0; n < 500 && s.recorder->active(); ++n) {
        s.now += 42;
        s.tick();
    }
    QVERIFY(!s.recorder->active());
    QVERIFY(!s.recorder->recTicker()->isActive());
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(s.caption(), s.window->texts().text(320));

    // The operator is to read the system's own words for the error, so the same function gives the
    // expected text.
    const QString cause = QString::fromLocal8Bit(std::strerror(error ? error : ENOENT));
    QVERIFY2(panel->text().endsWith(cause), qPrintable(panel->text()));
    QVERIFY(!panel->isHidden());
    QVERIFY(panel->autoFillBackground());
    const QColor back = panel->palette().color(QPalette::Window);
    QVERIFY(back.red() > 150 && back.green() < 80 && back.blue() < 80);
    QCOMPARE(s.count(messages::Kind::Error), 0);
    QCOMPARE(s.count(messages::Kind::Notice), 1);
    QVERIFY2(s.told[0].text.contains(cause), qPrintable(s.all()));
    QVERIFY(!s.recorder->converting()); // a failed recording is not converted

    const Recorder::Frames f = s.recorder->lastFrames();
    QCOMPARE(f.written + f.dropped, f.offered);
    if (error) {
        QVERIFY(f.written >= 1);
        QVERIFY2(s.told[0].text.contains(s.recording()), qPrintable(s.all())); // the frames kept
        QProcess ffmpeg;
        // Decodes the whole file into nothing. With only errors printed, an empty error output
        // means that every frame kept can be played.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-i", s.recording(), "-f", "null", "-"});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.readAllStandardError(), QByteArray());
        QCOMPARE(ffmpeg.exitCode(), 0);
        QCOMPARE(probe(s.recording()), QStringList{QStringLiteral("mjpeg,video,24/1,%1").arg(f.written)});
        QFile file(s.recording());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // idx1 is the name of the AVI index chunk, searched for in the raw bytes.
        QCOMPARE(file.readAll().contains("idx1"), indexed);
    }

    // The next recording starts afresh.
    s.recorder->openFile = {};
    // Needed after the row that removed the folder; for the others it changes nothing.
    QVERIFY(QDir().mkpath(s.folder("Recordings")));
    s.recorder->StartRecording();
    QVERIFY(s.recorder->active());
    QCOMPARE(panel->text(), s.window->texts().text(334));
    QVERIFY(!panel->autoFillBackground());
    s.recorder->StopRecording();
    QVERIFY(panel->isHidden());
}

// A conversion is told as finished only when ffmpeg said so; a failure is always told.
void TestRecorder::conversionOutcomeIsTold_data() {
    QTest::addColumn<QString>("ffmpeg"); // empty: none on the path
    QTest::addColumn<bool>("ok");
    // A conversion failing on its way is told without a modal box: it may end mid-show.
    QTest::addColumn<int>("kind");
    QTest::newRow("finished") << "exit 0\n" << true << int(messages::Kind::Information);
    QTest::newRow("ffmpeg fails") << "echo 'Conversion failed!' >&2\nexit 1\n"
                                  << false << int(messages::Kind::Notice);
    QTest::newRow("ffmpeg missing") << QString() << false << int(messages::Kind::Error);
}

void TestRecorder::conversionOutcomeIsTold() {
    QFETCH(QString, ffmpeg);
    QFETCH(bool, ok);
    QFETCH(int, kind);
    Stage s;
    QDir().mkpath(s.folder("bin"));
    if (!ffmpeg.isEmpty()) testing::WriteScript(s.folder("bin") + "/ffmpeg", ffmpeg.toUtf8());
    // The path holds nothing but this folder, so an absent script means an absent ffmpeg. The
    // optional lets the override end at reset(), before the checks.
    std::optional<testing::PathOverride> path(std::in_place, s.folder("bin"));
    QFile avi(s.recording());
    // An empty file is enough: the button needs a recording to convert, and the script in ffmpeg's
    // place never reads it.
    QVERIFY(avi.open(QIODevice::WriteOnly));
    avi.close();
    s.get<QAbstractButton>("CBMessage")->setChecked(true);
    QSignalSpy done(s.recorder, &Recorder::conversionFinished);
    s.get<QAbstractButton>("ManualBtn")->click();
    // The outcome can come during the click, as when ffmpeg cannot be started. Waiting then would
    // wait for a second signal, so the count is looked at first.
    QVERIFY(done.size() == 1 || done.wait(10000));
    path.reset();
    QCOMPARE(done[0][0].toBool(), ok);
    QVERIFY(s.get("ManualBtn")->isEnabled());
    QCOMPARE(s.told.size(), 1);
    QCOMPARE(int(s.told[0].kind), kind);
    if (ok) QCOMPARE(s.told[0].text, s.window->texts().text(333));
}

// The conversion's progress has a gauge of its own: a mosaic built meanwhile shows its own
// progress beside it and leaves the conversion's alone.
void TestRecorder::conversionKeepsItsOwnGauge() {
    Stage s;
    QDir().mkpath(s.folder("bin"));
    const QString go = s.folder("go");
    // The script reports a length of 10 seconds and then 7,500,000 microseconds done, over and
    // over, which is 75 %. It holds there until the file "go" appears, so the build below is sure
    // to fall into a running conversion.
    testing::WriteScript(s.folder("bin") + "/ffmpeg",
                         "echo '  Duration: 00:00:10.00, start: 0.000000' >&2\n"
                         "while [ ! -e '" +
                             go.toUtf8() +
                             "' ]; do echo out_time_us=7500000; sleep 0.05; done\n"
                             "echo progress=end\n");
    testing::PathOverride path(s.folder("bin"));
    QFile avi(s.recording());
    QVERIFY(avi.open(QIODevice::WriteOnly));
    avi.close();
    auto* conversion = s.get<QProgressBar>("ConvGauge");
    auto* build = s.get<QProgressBar>("ProgGauge");
    QVERIFY(conversion && build);
    QVERIFY(conversion->isHidden());
    QSignalSpy done(s.recorder, &Recorder::conversionFinished);
    s.get<QAbstractButton>("ManualBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(conversion->value(), 75, 20000);
    QVERIFY(!conversion->isHidden());
    QCOMPARE(conversion->text(), s.window->texts().text(335) + QStringLiteral(" 75 %"));

    bool both = false; // seen while the build lets events run
    // The build blocks this function, so the look at both gauges is queued and runs when the build
    // handles events. Before and after the build its own gauge is hidden.
    QTimer::singleShot(0, [&] { both = !build->isHidden() && !conversion->isHidden(); });
    s.window->AnalyzeAndInitiate(s.get<QObject>("InitBtn"));
    QVERIFY(both);
    QVERIFY(build->isHidden());
    QVERIFY(!conversion->isHidden());
    QCOMPARE(conversion->value(), 75);

    // The script only asks whether the file exists, so creating it empty lets the conversion end.
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(done.size() == 1 || done.wait(20000));
    QVERIFY(done[0][0].toBool());
    QVERIFY(conversion->isHidden());
}

QTEST_MAIN(TestRecorder)
#include "tst_recorder.moc"
