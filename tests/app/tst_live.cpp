#include "ShowFolders.h"
#include "TestPictures.h"
#include "live/BoothIntake.h"
#include "ui/EventLog.h"
#include "ui/LiveController.h"
#include "ui/MosaViewer.h"
#include "ui/MosaicBuilder.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/SourceLists.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace velmora;

namespace {

using testing::Patches;

// A data folder with a source picture, a small library and the settings naming them; the
// window built on it with short phases, its mosaic initiated.
struct Stage {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> window;
    LiveController* live = nullptr;
    QStringList told;

    QString folder(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // second: another source picture beside "source.jpg", when given.
    explicit Stage(const QImage& second = {}) {
        messages::setSink([this](messages::Kind, const QString& text) {
            told << text;
            return true;
        });
        testing::MakeShowFolders(dir);
        if (!second.isNull()) second.save(folder("Sources") + "/second.png", "PNG");

        window = std::make_unique<TForm1>(dir.path());
        live = window->findChild<LiveController*>();
        TForm1* w = window.get();
        SetControlValue(w, "CellSpin", 24);
        SetControlValue(w, "AmountSpin", 16);
        for (auto [name, value] : {std::pair{"BlendBar", 1},
                                   {"ShowBar", 0},
                                   {"BoothBar", 0},
                                   {"FlyBar", 1},
                                   {"SleepBar", 0},
                                   {"FrameBox", 50},
                                   {"BlendBar2", 0},
                                   {"ColBar2", 0}})
            SetControlValue(w, name, value);
        // The mosaic of "source.jpg", whichever source start-up chose.
        for (int i = 0; i < w->sourceLists()->sourceCount(); ++i)
            if (w->sourceLists()->sourcePath(i).endsWith(QLatin1String("/source.jpg")))
                w->flags().currentSourceIndex = i;
        w->LoadPicture();
        initiate();
    }
    void initiate() { window->AnalyzeAndInitiate(window->findChild<QObject*>(QStringLiteral("InitBtn"))); }
    ~Stage() { messages::setSink({}); }

    void start() { window->StartProcess(window->findChild<QObject*>(QStringLiteral("StartBtn"))); }
    int logged(const QString& part) const {
        int n = 0;
        for (int r = 1; r <= window->eventLog()->eventCount(); ++r)
            n += window->eventLog()->entry(r).text.contains(part);
        return n;
    }
};

// The rectangle holding every pixel that differs between a and b; empty when none does.
QRect Changed(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    QRect r;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (p[col] != q[col]) r |= QRect(col, row, 1, 1);
    }
    return r;
}

// Saturation -100 and red +100: green equals blue everywhere, red lies well above them.
bool GreyWithRedLifted(const QImage& tile, QRect inside) {
    const QImage t = tile.convertToFormat(QImage::Format_RGB32);
    qint64 lift = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = t.pixel(x, y);
            if (qAbs(qGreen(p) - qBlue(p)) > 1 || qRed(p) < qGreen(p)) return false;
            lift += qRed(p) - qGreen(p);
        }
    return lift > 50 * qint64(inside.width()) * inside.height();
}

bool AllOf(const QImage& picture, QRect area, QRgb colour) {
    const QImage t = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((t.pixel(x, y) & 0xffffff) != (colour & 0xffffff)) return false;
    return true;
}

} // namespace

class TestLive : public QObject {
    Q_OBJECT
private slots:
    void cycleLandsOnePictureInOneCell() {
        Stage s;
        QVERIFY(s.live);
        const MosaicGrid& g = s.window->mosaic().grid;
        QVERIFY(g.cellCount() > 1);
        const QImage before = s.window->viewer()->picture();
        QVERIFY(!before.isNull());
        QCOMPARE(s.live->queue().newestPicture(), 12);

        QSignalSpy landed(s.live->sequence(), &LiveSequence::landed);
        QSignalSpy pictures(s.live, &LiveController::pictureLanded);
        s.start();
        QVERIFY(s.live->sequence()->cycleBusy());
        QCOMPARE(s.window->viewer()->flyAlpha(), 0); // prepared, not yet blended in
        QVERIFY(landed.wait(8000));
        const QRect cell(s.live->flyTarget(), QSize(g.cellWidth, g.cellHeight));
        const QRect changed = Changed(before, s.window->viewer()->picture());
        QVERIFY(!changed.isEmpty());
        QVERIFY2(cell.contains(changed), qPrintable(QStringLiteral("changed %1,%2 %3x%4")
                                                        .arg(changed.x())
                                                        .arg(changed.y())
                                                        .arg(changed.width())
                                                        .arg(changed.height())));
        // The shown picture went to the end of the queue with one show counted.
        const PictureQueue& q = s.live->queue();
        QCOMPARE(q.row(q.newestPicture()).shown, 1);
        QVERIFY(s.window->viewer()->flyTile().isNull());
        // Told which picture landed in which cell, for guests looking for their photo.
        QTRY_COMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0][0].toString(), q.row(q.newestPicture()).fileName);
        QCOMPARE(pictures[0][1].toInt(), cell.x() / g.cellWidth);
        QCOMPARE(pictures[0][2].toInt(), cell.y() / g.cellHeight);
        // Running: the pause follows, and after it the next cycle.
        QVERIFY(landed.wait(8000));
        QCOMPARE(s.live->showCounter(), 2);
    }

    void boothPictureFliesInAfterTheCurrentCycle() {
        Stage s;
        SetControlValue(s.window.get(), "SleepBar", 2);
        s.start();
        Patches(640, 480, 99).save(s.folder("Booth") + "/guest.jpg", "JPG", 90);
        // Taken in by the poll and its one-second wait, then shown after the running pause.
        auto* mode = s.window->findChild<QLabel*>(QStringLiteral("ModePanel"));
        QTRY_COMPARE_WITH_TIMEOUT(mode->text(), s.window->texts().text(122), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(s.folder("Library") + "/guest.jpg"), 10000);
        QVERIFY(!QFile::exists(s.folder("Booth") + "/guest.jpg"));
        const PictureQueue& q = s.live->queue();
        QTRY_VERIFY_WITH_TIMEOUT(q.findRow("guest.jpg") && q.row(q.findRow("guest.jpg")).shown == 1, 10000);
        QVERIFY(q.row(q.findRow("guest.jpg")).booth);
        QCOMPARE(s.logged("guest.jpg"), 1);
        // "Booth picture arriving" only while it arrives; nothing waits any more.
        QCOMPARE(mode->text(), s.window->texts().text(133));
        QCOMPARE(s.window->findChild<QLabel*>(QStringLiteral("WaitPanel"))->text(), QString());
    }

    // Booth photos' names reach the status panel and the log as they are: markup is not read as rich
    // text, and a line break cannot add a line of its own to the log on disk.
    void boothNamesShowAsTheyAre() {
        Stage s;
        s.start();
        const QString markup = QStringLiteral("<img src=fifo>.jpg");
        const QString forged = QStringLiteral("a\n 21:00:00, Commercial shown: FAKE.jpg");
        Patches(640, 480, 98).save(s.folder("Booth") + u'/' + markup, "JPG", 90);
        Patches(640, 480, 99).save(s.folder("Booth") + u'/' + forged, "JPG", 90);
        const PictureQueue& q = s.live->queue();
        auto shown = [&q](const QString& name) {
            return q.findRow(name) && q.row(q.findRow(name)).shown > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(markup) && shown(forged), 20000);

        QString onDisk;
        const QDir logs(s.folder("Logs"));
        for (const QString& file : logs.entryList({QStringLiteral("EventLog_*.log")}, QDir::Files)) {
            QFile f(logs.filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            onDisk += QString::fromUtf8(f.readAll());
        }
        const QStringList lines = onDisk.split(u'\n', Qt::SkipEmptyParts);
        const QStringList fake = lines.filter(QStringLiteral("FAKE.jpg"));
        QVERIFY(!fake.isEmpty());
        for (const QString& line : fake)
            QVERIFY2(line.contains(QStringLiteral("a\\n 21:00:00, Commercial shown: FAKE.jpg")),
                     qPrintable(line));
        QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^ 21:00:00,"))).isEmpty());
        QVERIFY(!lines.filter(markup).isEmpty());
        QCOMPARE(s.window->findChild<QLabel*>(QStringLiteral("StatusPanel"))->textFormat(), Qt::PlainText);
    }

    // However a mosaic is built, the queue holds the library, and booth photos not yet shown keep
    // their turn at its head even when the index predates them.
    void everyBuildFillsTheQueue() {
        Stage s;
        TForm1* w = s.window.get();
        PictureQueue& q = s.live->queue();
        Patches(160, 120, 50).save(s.folder("Library") + "/guest.jpg", "JPG", 90);
        q.refill({}); // as after a start with --initiate, the queue never filled
        q.insertBoothPicture("guest.jpg");
        w->AnalyzeAndInitiate(nullptr);
        QCOMPARE(q.newestPicture(), 13);
        QCOMPARE(q.row(1).fileName, QString("guest.jpg"));
        QVERIFY(q.row(1).booth);

        Patches(160, 120, 51).save(s.folder("Library") + "/second.jpg", "JPG", 90);
        q.insertBoothPicture("second.jpg");
        w->AnalyzeAndInitiate(w->findChild<QObject*>(QStringLiteral("InitBtn")));
        QCOMPARE(q.newestPicture(), 14);
        QCOMPARE(q.row(1).fileName, QString("guest.jpg"));
        QCOMPARE(q.row(2).fileName, QString("second.jpg"));
        QVERIFY(q.row(2).booth);
        QCOMPARE(s.live->photosWaiting(), 2);
        auto* waiting = w->findChild<QLabel*>(QStringLiteral("WaitPanel"));
        QCOMPARE(waiting->text(), QStringLiteral("Photos waiting: 2"));
        // VELMORA_SHOTS=folder: the status bar as the operator sees it, for a person to look at.
        if (const QString shots = qEnvironmentVariable("VELMORA_SHOTS"); !shots.isEmpty()) {
            w->show();
            QVERIFY(w->statusBar()->grab().save(shots + "/statusbar-waiting.png"));
        }
    }

    void unreadablePictureEndsItsCycleCleanly() {
        Stage s;
        QFile bad(s.folder("Library") + "/broken.jpg");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9")); // no frame
        bad.close();
        s.live->queue().insertBoothPicture("broken.jpg");

        QSignalSpy landed(s.live->sequence(), &LiveSequence::landed);
        s.start();
        QVERIFY(!s.live->sequence()->cycleBusy());
        QVERIFY(s.live->sequence()->sleepTimer()->isActive());
        QCOMPARE(s.logged("broken.jpg"), 1);
        QCOMPARE(s.live->queue().findRow("broken.jpg"), 0);
        // The show goes on with the next picture.
        QVERIFY(landed.wait(8000));
        QCOMPARE(s.logged("broken.jpg"), 1);
    }

    void flyingTileTakesCorrectionsAndFrame_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("correctBooth");
        QTest::addColumn<bool>("correctLibrary");
        QTest::addColumn<bool>("corrected");
        QTest::newRow("library corrections") << 0 << false << true << true;
        QTest::newRow("booth corrections leave a library picture") << 0 << true << false << false;
        QTest::newRow("firm white frame") << 7 << false << false << false;
        QTest::newRow("frame and corrections") << 7 << false << true << true;
    }
    void flyingTileTakesCorrectionsAndFrame() {
        QFETCH(int, mask);
        QFETCH(bool, correctBooth);
        QFETCH(bool, correctLibrary);
        QFETCH(bool, corrected);
        Stage s;
        TForm1* w = s.window.get();
        SetControlValue(w, "MaskBox", mask);
        SetControlValue(w, "CorrectBox", correctBooth);
        SetControlValue(w, "CorrectBox2", correctLibrary);
        SetControlValue(w, "SaturationBar", -100);
        SetControlValue(w, "RedBar", 100);
        QSignalSpy landed(s.live->sequence(), &LiveSequence::landed);
        s.start();
        const QImage tile = w->viewer()->flyTile();
        QVERIFY(!tile.isNull());
        const int border = mask ? 12 : 0;
        const QRect inside = tile.rect().adjusted(border, border, -border - 1, -border - 1);
        QCOMPARE(GreyWithRedLifted(tile, inside), corrected);
        QCOMPARE(AllOf(tile, QRect(0, 0, tile.width(), 12), qRgb(250, 250, 250)), mask != 0);
        QCOMPARE(AllOf(tile, QRect(0, 0, 12, tile.height()), qRgb(250, 250, 250)), mask != 0);

        // The frame flies; the landed picture has none.
        QVERIFY(landed.wait(8000));
        const MosaicGrid& g = w->mosaic().grid;
        QVERIFY(!AllOf(w->viewer()->picture(), QRect(s.live->flyTarget(), QSize(g.cellWidth, 1)),
                       qRgb(250, 250, 250)));
    }

    void flyOutShowsTheFrameOnArrival() {
        Stage s;
        TForm1* w = s.window.get();
        SetControlValue(w, "MaskBox", 7);
        SetControlValue(w, "CBInvert", 1);
        SetControlValue(w, "FlyBar", 2);
        const QImage before = w->viewer()->picture();
        s.start();
        QVERIFY(s.live->sequence()->flyTimerOut()->isActive());
        const auto framed = [&] {
            const QImage t = w->viewer()->flyTile();
            return !t.isNull() && AllOf(t, QRect(0, 0, t.width(), 12), qRgb(250, 250, 250));
        };
        QVERIFY(!framed());
        QTRY_VERIFY_WITH_TIMEOUT(!s.live->sequence()->flyTimerOut()->isActive(), 8000);
        QVERIFY(framed());
        QVERIFY(Changed(before, w->viewer()->picture()).isEmpty());
    }

    // "Correct booth pictures" reaches the next mosaic once the show took a booth picture.
    void boothPictureCorrectsTheNextMosaic() {
        Stage s;
        TForm1* w = s.window.get();
        SetControlValue(w, "DistBar", 1); // no random choice: every build gives the same mosaic
        SetControlValue(w, "CorrectBox", 1);
        SetControlValue(w, "SleepBar", 20); // the pause after the landing holds the next picture back
        QVERIFY(w->builder()->initiate());
        const QImage plain = w->pictures().cleanMosaic;
        QVERIFY(QFile::copy(s.folder("Library") + "/tile3.jpg", s.folder("Library") + "/guest.jpg"));
        s.live->queue().insertBoothPicture("guest.jpg");
        QSignalSpy landed(s.live->sequence(), &LiveSequence::landed);
        s.start();
        QVERIFY(landed.wait(8000));
        s.window->ResetViewer();
        QVERIFY(w->builder()->initiate());
        QVERIFY(w->pictures().cleanMosaic != plain);
        SetControlValue(w, "CorrectBox", 0);
        QVERIFY(w->builder()->initiate());
        QCOMPARE(w->pictures().cleanMosaic, plain);
    }

    // The window's beat: the viewer screen's refresh with smooth motion, FrameBox without; and
    // "Speed" is the viewer's painted frames, whatever ticked.
    void smoothMotionAndSpeedInTheWindow() {
        Stage s;
        TForm1* w = s.window.get();
        LiveSequence* seq = s.live->sequence();
        const QScreen* screen = w->viewer()->screen();
        const int refresh =
            int(std::lround(1000.0 / (screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60)));
        QCOMPARE(seq->flyTimer()->interval(), refresh);
        SetControlValue(w, "SmoothMotion", 0);
        QCOMPARE(seq->flyTimer()->interval(), 20); // FrameBox 50
        SetControlValue(w, "SmoothMotion", 1);
        QCOMPARE(seq->blendTimer()->interval(), refresh);

        for (int i = 0; i < 7; ++i)
            emit w->viewer()->framePainted();
        seq->fpsTimerTimer();
        QVERIFY2(w->statusPanels()->fpsPanel()->text().endsWith(QStringLiteral(": 7 fps")),
                 qPrintable(w->statusPanels()->fpsPanel()->text()));
    }

    void lastFlightFrameIsTheCell_data() {
        QTest::addColumn<int>("path");  // FlyBox
        QTest::addColumn<int>("block"); // RebuildBox with " Clear"; -1: a fly-in
        QTest::newRow("linear") << 0 << -1;
        QTest::newRow("wobble") << 1 << -1;
        QTest::newRow("spiral") << 2 << -1;
        QTest::newRow("rebuild block 2 x 2") << 0 << 1;
    }
    void lastFlightFrameIsTheCell() {
        QFETCH(int, path);
        QFETCH(int, block);
        Stage s;
        TForm1* w = s.window.get();
        SetControlValue(w, "FlyBox", path);
        SetControlValue(w, "FlyBar", 2);
        if (block >= 0) {
            SetControlValue(w, "CBClear", 1);
            SetControlValue(w, "RebuildBox", block);
            s.initiate();
        }
        LiveSequence* seq = s.live->sequence();
        QList<QRectF> shown; // the layer's place as each flight tick found it
        connect(seq, &LiveSequence::frameTick, this, [&] {
            if (seq->flyTimer()->isActive()) shown << w->viewer()->flyRect();
        });
        QSignalSpy landed(seq, &LiveSequence::landed);
        s.start();
        QVERIFY(landed.wait(8000));
        const MosaicGrid& g = w->mosaic().grid;
        const int n = block < 0 ? 1 : block + 1;
        QVERIFY(shown.size() > 5);
        QCOMPARE(shown.last(), QRectF(s.live->flyTarget(), QSizeF(n * g.cellWidth, n * g.cellHeight)));
        QVERIFY(shown[shown.size() - 2] != shown.last()); // it flew there
    }

    void initiateWithTheTileInTheAirDropsIt() {
        Stage s;
        TForm1* w = s.window.get();
        SetControlValue(w, "FlyBar", 4);
        LiveSequence* seq = s.live->sequence();
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(seq->flyTimer()->isActive(), 8000);
        s.start(); // stopped: the flight goes on
        SetControlValue(w, "CellSpin", 32);
        QSignalSpy landed(seq, &LiveSequence::landed);
        s.initiate();
        QVERIFY(!seq->cycleBusy());
        QVERIFY(!seq->anyPhaseTimerActive());
        QVERIFY(w->viewer()->flyTile().isNull());
        QTest::qWait(2500); // the old flight's end
        QCOMPARE(landed.count(), 0);
        QVERIFY(Changed(w->builder()->last().mosaic, w->viewer()->picture()).isEmpty());
        // The next start flies onto the new grid.
        s.start();
        QVERIFY(landed.wait(8000));
        QCOMPARE(w->mosaic().grid.cellWidth, 32);
        QCOMPARE(s.live->flyTarget().x() % 32, 0);
    }

    void clearChangedDuringTheShow_data() {
        QTest::addColumn<bool>("builtClear"); // the mosaic shown was built with " Clear", 2 x 2 blocks
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("checked: fly-ins until the next mosaic") << false << QStringList{"CBClear=1"} << false;
        QTest::newRow("engine changed: the blocks go on") << true << QStringList{"EngineBox=3"} << true;
        QTest::newRow("unchecked and checked again: the blocks keep their size")
            << true << QStringList{"CBClear=0", "CBClear=1"} << true;
        QTest::newRow("unchecked: fly-ins") << true << QStringList{"CBClear=0"} << false;
    }
    void clearChangedDuringTheShow() {
        QFETCH(bool, builtClear);
        QFETCH(QStringList, changes);
        QFETCH(bool, rebuild);
        Stage s;
        TForm1* w = s.window.get();
        if (builtClear) {
            SetControlValue(w, "CBClear", 1);
            SetControlValue(w, "RebuildBox", 1);
            s.initiate();
        }
        LiveSequence* seq = s.live->sequence();
        QSignalSpy landed(seq, &LiveSequence::landed);
        s.start();
        QVERIFY(landed.wait(8000));
        for (const QString& change : changes)
            SetControlValue(w, change.section('=', 0, 0).toLatin1().constData(),
                            change.section('=', 1).toInt());
        QVERIFY(landed.wait(8000)); // the cycle in the air when the box changed
        for (int cycle = 0; cycle < 2; ++cycle) {
            const QImage before = w->viewer()->picture();
            QVERIFY(landed.wait(8000));
            QCOMPARE(seq->currentKind(), rebuild ? CycleKind::Rebuild : CycleKind::FlyIn);
            const MosaicGrid& g = w->mosaic().grid;
            const int n = rebuild ? 2 : 1;
            const QRect target(s.live->flyTarget(), QSize(n * g.cellWidth, n * g.cellHeight));
            const QRect changed = Changed(before, w->viewer()->picture());
            QVERIFY(target.contains(changed));
            if (rebuild) QVERIFY(changed.width() > g.cellWidth && changed.height() > g.cellHeight);
        }
    }

    void failedNewMosaicKeepsMatchingTheMosaicShown() {
        // 600 rows at the stage's 16 columns: too many, so the next mosaic fails to build.
        QImage tall(60, 3000, QImage::Format_RGB888);
        tall.fill(Qt::magenta);
        Stage s(tall);
        TForm1* w = s.window.get();
        LiveSequence* seq = s.live->sequence();
        QSignalSpy landed(seq, &LiveSequence::landed);
        s.start();
        QVERIFY(landed.wait(8000));
        const qsizetype told = s.told.size();
        seq->setInterludeDue(); // the pause's end builds the next mosaic
        QTRY_VERIFY_WITH_TIMEOUT(s.told.size() > told, 8000);
        QVERIFY(s.told.last().contains(QLatin1String("rows")));
        QCOMPARE(w->pictures().sourcePicture.height(), 3000); // the new source is loaded
        // The show goes on with the old mosaic, and its cells are matched against the old source.
        for (int cycle = 0; cycle < 2; ++cycle) {
            QVERIFY(landed.wait(8000));
            const QImage cell = w->pictures().targetCellPicture.convertToFormat(QImage::Format_RGB888);
            QVERIFY(!cell.isNull());
            QVERIFY(!AllOf(cell, cell.rect(), qRgb(255, 0, 255)));
        }
    }

    // During the show the source is read while events flow; a choice made meanwhile is the one
    // loaded, and nothing builds on the old picture.
    void sourceReadDuringTheShowKeepsEventsFlowing() {
        Stage s(Patches(3000, 2000, 5));
        TForm1* w = s.window.get();
        int second = -1;
        for (int i = 0; i < w->sourceLists()->sourceCount(); ++i)
            if (w->sourceLists()->sourcePath(i).endsWith(QLatin1String("/second.png"))) second = i;
        QVERIFY(second >= 0);
        s.start();
        const QString first = w->flags().sourcePicturePath;
        bool ran = false, buildRefused = false;
        QTimer::singleShot(0, w, [&] {
            ran = true;
            w->flags().currentSourceIndex = second;
            w->LoadPicture(); // taken up by the read under way
            QSignalSpy built(w, &TForm1::mosaicBuilt);
            w->AnalyzeAndInitiate(nullptr); // as the show's own rebuild asks
            buildRefused = built.isEmpty();
        });
        w->LoadPicture();
        QVERIFY(ran);
        QVERIFY(buildRefused);
        QVERIFY(w->flags().sourcePicturePath.endsWith(QLatin1String("/second.png")));
        QVERIFY(w->flags().sourcePicturePath != first);
        QCOMPARE(w->pictures().sourcePicture.size(), QSize(3000, 2000));
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("StartBtn"))->isEnabled());
    }

    void resetStopsEverything() {
        Stage s;
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.live->sequence()->flyTimer()->isActive(), 8000);
        s.window->ResetViewer();
        LiveSequence* seq = s.live->sequence();
        QVERIFY(!seq->anyPhaseTimerActive());
        QVERIFY(!seq->comTimer()->isActive());
        QVERIFY(!seq->fpsTimer()->isActive());
        QVERIFY(!s.live->newTimer()->isActive());
        QVERIFY(!s.live->waitTimer()->isActive());
        QVERIFY(!seq->cycleBusy());
        QCOMPARE(s.window->viewer()->flyAlpha(), 0);
        QVERIFY(!s.window->flags().dynamicsRunning);
        QTest::qWait(300);
        QVERIFY(!seq->anyPhaseTimerActive());
    }
};

QTEST_MAIN(TestLive)
#include "tst_live.moc"
