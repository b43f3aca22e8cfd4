/*
 * Connects the running show to the window: the sequence asks through hooks for settings, pictures
 * and flight steps, and the booth intake asks for timers and gauges. A cycle starts in prepare(),
 * which picks a fly-in, a fly-out or a rebuild and fills the shared flight state (path, start and
 * target size, target point, landing picture). flightStep() then moves the tile at each tick, and
 * for fly-ins and rebuilds land() draws it into the mosaic. That state holds one cycle at a time,
 * so a new build drops it first. Pictures come from a queue and may be prepared ahead in the
 * background.
 */
#include "ui/LiveController.h"

#include "engine/ColourOps.h"
#include "engine/Composition.h"
#include "engine/Crop.h"
#include "engine/JpegDecode.h"
#include "engine/Resample.h"
#include "live/BoothIntake.h"
#include "live/LibraryQueueNames.h"
#include "live/RebuildOrders.h"
#include "platform/SafeWrite.h"
#include "ui/CorrectionsPanel.h"
#include "ui/FramesPanel.h"
#include "ui/MosaViewer.h"
#include "ui/MosaicBuilder.h"
#include "ui/SettingsBinder.h"
#include "ui/SourcesPanel.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"
#include "ui/panels/ColourSwatch.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <exception>
#include <utility>

namespace velmora {

namespace {

constexpr int EngineFullyRandomized = 3; // EngineBox
constexpr int StillBarMaximum = 120;

int round(double v) {
    return int(std::nearbyint(v));
}

// Keeps half pixels: a 301 x 200 tile on a 1000 x 800 mosaic starts at 349.5, 300. A tile larger
// than the mosaic gets a negative corner.
QRectF centred(QSize mosaic, QSize tile) {
    return QRectF((mosaic.width() - tile.width()) / 2.0, (mosaic.height() - tile.height()) / 2.0,
                  tile.width(), tile.height());
}

// Any pixel of the mask's rectangle fully opaque (pure white).
bool hasOpaquePixel(const QImage& mask, QRect r) {
    // Without a mask nothing is cut away, so each block counts as visible.
    if (mask.isNull()) return true;
    // A block may hang over the mosaic's edge, and scan lines outside the image must not be read.
    // A rectangle wholly outside becomes empty, the loops do not run and the answer is false.
    r &= mask.rect();
    const QImage m =
        mask.format() == QImage::Format_RGB888 ? mask : mask.convertToFormat(QImage::Format_RGB888);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* row = m.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x)
            if (row[3 * x] == 255 && row[3 * x + 1] == 255 && row[3 * x + 2] == 255) return true;
    }
    return false;
}

// True while a cycle's picture is being prepared, however the preparation ends.
class PreparingGuard {
public:
    // Holds a reference, so the flag must outlive the guard. The destructor also runs on an early
    // return or an exception; it sets false rather than the earlier value, so guards on one flag
    // must not be nested.
    explicit PreparingGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~PreparingGuard() { flag_ = false; }
    PreparingGuard(const PreparingGuard&) = delete;
    PreparingGuard& operator=(const PreparingGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

// The hooks capture this and look up intake_ and the timers only when called, which is why they
// can be written before those exist. The signals are connected last, once the sequence, the intake
// and both timers have been made.
LiveController::LiveController(TForm1* window)
    : QObject(window), w_(window), queue_(window->pictureQueue()),
      corrections_(window->findChild<CorrectionsPanel*>()), frames_(window->findChild<FramesPanel*>()) {
    setObjectName(QStringLiteral("LiveController"));
    LiveHooks h;
    h.settings = [this] { return phaseSettings(); };
    h.rebuilding = [this] { return rebuilding(); };
    h.prepare = [this](CycleKind kind) { return prepare(kind); };
    h.flightStep = [this](CycleKind kind, qint64 e, qint64 d) { return flightStep(kind, e, d); };
    h.layerAlpha = [this](int alpha) { w_->viewer()->setFlyAlpha(alpha); };
    h.gauge = [this](const char* name, int v) { gauge(name, v); };
    h.mode = [this](const QString& s) { w_->statusPanels()->setMode(s); };
    h.fps = [this](int frames) {
        // Before a language is applied text 26 is empty, and the panel would otherwise read ": 15
        // fps".
        const QString caption =
            w_->texts().text(26).isEmpty() ? QStringLiteral("Speed") : w_->texts().text(26);
        w_->statusPanels()->fpsPanel()->setText(QStringLiteral("%1: %2 fps").arg(caption).arg(frames));
    };
    h.text = [this](int n) { return w_->texts().text(n); };
    h.headIsBooth = [this] { return queue_.headIsBooth(); };
    h.invertChecked = [this] { return checked("CBInvert"); };
    h.hasCommercials = [this] {
        auto* list = w_->findChild<QListWidget*>(QStringLiteral("MultiVideo"));
        return list && list->count() > 0 && w_->flags().currentCommercialIndex >= 0;
    };
    h.nextReady = [this] { return nextReady(); };
    h.pauseTick = [this] { prefetch(); };
    h.rearmIntake = [this] {
        intake_->rearm();
        // Look at once: at a busy booth the next guest should not wait for the poll's next turn.
        refreshIntakeSettings();
        intake_->poll();
        refreshWaiting();
    };
    h.makeNewMosaic = [this] { makeNewMosaic(); };
    h.showCommercial = [this] { emit commercialDue(); };
    // Must come before h is moved into the sequence below; after that move h no longer holds
    // usable hooks.
    keepUp_.attach(
        h, [this] { return photosWaiting(); },
        [this] {
            return KeepUp::Options{checked("GuestEnabled") && checked("GuestKeepUp"),
                                   value("GuestKeepUpFloor", 40)};
        },
        [this](int percent) { emit keepUpChanged(percent); });
    sequence_ = new LiveSequence(std::move(h), {}, this);

    IntakeHooks ih;
    ih.log = [this](const QString& s) { w_->EventLogAppend(s); };
    ih.text = [this](int n) { return w_->texts().text(n); };
    ih.pollTimer = [this](bool on) { on ? newTimer_->start() : newTimer_->stop(); };
    ih.waitTimer = [this](bool on) { on ? waitTimer_->start() : waitTimer_->stop(); };
    ih.waitBar = [this](int position) {
        // The detection's short wait is not the operator's choice: the remembered position stays.
        settingWaitBar_ = true;
        SetControlValue(w_, "WaitBar", position);
        settingWaitBar_ = false;
    };
    ih.waitProgress = [this](int v) { gauge("WaitProg", v); };
    ih.mode = [this](const QString& s) {
        QLabel* panel = w_->statusPanels()->modePanel();
        // Remembered only when the panel shows something else. If the same arrival text is set
        // twice, the second call would otherwise save that text as the one to return to.
        if (panel->text() != s) modeBeforeArrival_ = panel->text();
        arrivalMode_ = s;
        w_->statusPanels()->setMode(s);
    };
    ih.arrivalOver = [this] {
        // Back to what the panel said before, unless the show has put its own text there since.
        if (!arrivalMode_.isNull() && w_->statusPanels()->modePanel()->text() == arrivalMode_)
            w_->statusPanels()->setMode(modeBeforeArrival_);
        // A null text means no arrival is being shown, so a further call leaves the panel alone.
        arrivalMode_ = QString();
        refreshWaiting();
    };
    intake_ = std::make_unique<BoothIntake>(queue_, std::move(ih));
    // The work runs on a pool thread and must not touch widgets; done comes back on this object's
    // thread and may.
    intake_->setRunner([this](std::function<void()> work, std::function<void()> done) {
        runTransfer(std::move(work), std::move(done));
    });

    newTimer_ = new QTimer(this);
    newTimer_->setInterval(2000);
    connect(newTimer_, &QTimer::timeout, this, &LiveController::CheckForNewImage);
    waitTimer_ = new QTimer(this);
    waitTimer_->setInterval(200);
    connect(waitTimer_, &QTimer::timeout, this, [this] { intake_->tick(); });

    connect(w_, &TForm1::dynamicsToggled, this, [this](bool running) { sequence_->setRunning(running); });
    connect(w_, &TForm1::interludeRestarted, this, [this] {
        sequence_->restartInterlude();
        refreshIntakeSettings();
        if (!sequence_->inCommercial()) intake_->start(); // the commercial's end starts the poll
        // The cell by cell rebuild begins a new round with the restarted interlude.
        rebuildCursor_ = 0;
    });
    connect(w_, &TForm1::newMosaicStarting, sequence_, &LiveSequence::newMosaicStarting);
    // The cells' signatures are made with the mosaic, not at its first fly-in.
    connect(w_, &TForm1::mosaicBuilt, this, [this] {
        // Ahead of the signatures, so the queue is filled even when making them throws.
        fillQueueForMosaic();
        // An exception must not leave a slot through Qt's signal delivery. The fly-in passes the
        // same replacement_ on again, and what is thrown there is caught and logged in prepare().
        try {
            replacement_.prepare(shown().source, shown().grid);
        } catch (const std::exception&) {
            // Said to the operator by the fly-in that needs it.
        }
    });
    connect(w_, &TForm1::liveCycleRestart, sequence_, &LiveSequence::AutoStartNewMosaic);
    // A tile still in the air belongs to the mosaic being replaced: it never lands in the new one.
    connect(w_->builder(), &MosaicBuilder::buildStarting, this, [this] {
        // The cycle is dropped before its data is cleared, so no flight goes on with half of it.
        // With landing_ null, land() draws nothing, and with landingFile_ empty it reports no
        // picture.
        sequence_->dropCycle();
        landing_ = QImage();
        landingFile_.clear();
        w_->viewer()->setFlyAlpha(0);
        w_->viewer()->clearFly();
    });
    connect(w_, &TForm1::resetRequested, this, [this] {
        sequence_->reset();
        intake_->stop();
        w_->viewer()->setFlyAlpha(0);
        w_->viewer()->clearFly();
    });

    if (auto* frameBox = w_->findChild<QSpinBox*>(QStringLiteral("FrameBox")))
        connect(frameBox, &QSpinBox::valueChanged, sequence_, &LiveSequence::SetFrameRate);
    if (auto* smooth = w_->findChild<QCheckBox*>(QStringLiteral("SmoothMotion")))
        connect(smooth, &QCheckBox::toggled, sequence_, &LiveSequence::SetFrameRate);
    connect(w_->viewer(), &MosaViewer::framePainted, sequence_, &LiveSequence::framePresented);
    if (auto* invert = w_->findChild<QCheckBox*>(QStringLiteral("CBInvert")))
        connect(invert, &QCheckBox::toggled, sequence_, &LiveSequence::SetReverse);
    if (auto* clear = w_->findChild<QCheckBox*>(QStringLiteral("CBClear")))
        connect(clear, &QCheckBox::toggled, this, &LiveController::CBClearClick);
    if (auto* wait = w_->findChild<QSlider*>(QStringLiteral("WaitBar"))) {
        // valueChanged tells only of later moves, so the slider's present position is handed over
        // once by hand.
        intake_->setWaitBar(wait->value());
        // The flag is up while the intake moves the slider itself; only other moves are taken as
        // the operator's choice.
        connect(wait, &QSlider::valueChanged, this, [this](int v) {
            if (!settingWaitBar_) intake_->setWaitBar(v);
        });
    }
    if (auto* sources = w_->findChild<SourcesPanel*>())
        connect(sources, &SourcesPanel::noCommercialChecked, sequence_, &LiveSequence::clearInterludeDue);
    // toggled is sent only on a change, so a box already ticked at start-up has to be passed on
    // here.
    sequence_->SetReverse(checked("CBInvert"));
    connect(w_, &TForm1::languageChanged, this, &LiveController::refreshWaiting);
}

// Only the copying is waited for. The finished signal needs the event loop, so the follow-up in
// done() does not run any more.
LiveController::~LiveController() {
    // A booth picture on its way into the library arrives whole; it is queued at the next start,
    // where the library folder's pictures that the index lacks join the queue.
    transfer_.waitForFinished();
}

void LiveController::makeNewMosaic() {
    w_->MakeNewMosaic();
    // A new mosaic that could not be built leaves the show on the old one instead of stopping it.
    if (sequence_->running() && !sequence_->cycleBusy() && !sequence_->anyPhaseTimerActive())
        sequence_->AutoStartNewMosaic();
}

// Does by hand what a commercial's end would have done: the poll stays off during a commercial, so
// it has to be started here before the new mosaic is made.
void LiveController::newMosaicInstead() {
    sequence_->commercialWithdrawn();
    intake_->start();
    makeNewMosaic();
}

// The watcher is a child of this object and deletes itself after the run. transfer_ keeps just the
// latest run, which is the one the destructor waits for.
void LiveController::runTransfer(std::function<void()> work, std::function<void()> done) {
    auto* watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture(), because work that ends at once could otherwise finish
    // unnoticed and done() would never be called.
    connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done();
    });
    transfer_ = QtConcurrent::run(std::move(work));
    watcher->setFuture(transfer_);
}

// Controls are looked up by name once and then kept, since the settings are read at every tick and
// a search through the window's children is slow. The QPointer turns null when a control is
// destroyed, which leads to a new search instead of a dangling pointer.
int LiveController::value(const char* name, int fallback) const {
    QPointer<QWidget>& control = controls_[QByteArray(name)];
    if (!control) control = w_->findChild<QWidget*>(QLatin1String(name));
    return int(ControlValue(control.data(), fallback));
}

// Found gauges are kept as plain pointers, so they have to live as long as this controller is
// used. One that is not found is searched for again at the next call. On a 0..100 gauge a value of
// 130 shows as 100.
void LiveController::gauge(const char* name, int v) {
    QProgressBar*& bar = gauges_[QByteArray(name)];
    if (!bar) bar = w_->findChild<QProgressBar*>(QLatin1String(name));
    // A value past the maximum would be ignored and leave the gauge where it was.
    if (bar) bar->setValue(std::clamp(v, bar->minimum(), bar->maximum()));
}

const ShownMosaic& LiveController::shown() const {
    return w_->builder()->shown();
}

const MosaicGrid& LiveController::grid() const {
    return shown().grid;
}

// Both the mosaic's own setting and today's check box must agree. Ticking the box later therefore
// has no effect until a mosaic is built with it, while unticking it counts from the next question
// on.
bool LiveController::rebuilding() const {
    return shown().settings.clear && checked("CBClear");
}

PhaseSettings LiveController::phaseSettings() const {
    PhaseSettings s;
    s.blend = value("BlendBar", 8);
    s.show = value("ShowBar", 10);
    s.booth = value("BoothBar", 10);
    s.fly = value("FlyBar", 10);
    s.sleep = value("SleepBar", 10);
    s.interlude = value("ComBar", 1200);
    s.frameBox = value("FrameBox", 15);
    s.smooth = value("SmoothMotion", 1) != 0;
    // Asked at every tick: a viewer moved to another screen takes up that screen's rate.
    const QScreen* screen = w_->viewer()->screen();
    // 0 stands for a rate that is not known.
    s.refreshRate = screen ? screen->refreshRate() : 0;
    return s;
}

// Gives an invalid size while there is no usable grid. The preparing methods test isValid() before
// they take a picture, so the queue loses nothing to a cycle that cannot start.
QSize LiveController::startSize() const {
    const MosaicGrid& g = grid();
    if (g.mosaicWidth < 1 || g.mosaicHeight < 1 || g.cellWidth < 1 || g.cellHeight < 1) return {};
    const TileStartSize s =
        StartTileSize(g.mosaicWidth, g.mosaicHeight, g.cellWidth, g.cellHeight, value("StartSizeBar", 100));
    return {s.width, s.height};
}

// Shared by the preparation ahead of time and by the cycle itself; both pass the queue row's booth
// flag and file name, so they ask for the same treatment as long as no control is moved in
// between.
PrepareParams LiveController::prepareParams(bool booth, const QString& fileName) const {
    PrepareParams p;
    p.cellAspect = grid().cellAspect;
    p.startSize = startSize();
    p.saveReduced = checked("CBCopy");
    // The fly-out and the block rebuild pass no name and so never name an original copy.
    if (p.saveReduced && !fileName.isEmpty()) {
        // The preparation compares the bytes before it replaces anything; a copy of the same name
        // from an earlier evening counts when it holds the same bytes.
        p.originalCopy = intake_->copyOf(fileName);
        if (p.originalCopy.isEmpty() && !w_->folders().copyFolder.isEmpty())
            p.originalCopy = w_->folders().copyFolder + QLatin1Char('/') + fileName;
    }
    p.forceGray = checked("CBForceGray");
    if (frames_) {
        p.frame = frames_->frameForTile();
        // The border counts only with a frame; without one the picture fills the tile.
        p.frameBorder = p.frame.isNull() ? 0 : frames_->FrameBorder();
    }
    // The rebuild corrects a picture only together with its frame.
    const bool rebuild = rebuilding();
    // CorrectBox2 covers pictures of any origin, CorrectBox booth pictures only. In a rebuild a
    // ticked box still has no effect while no frame is chosen.
    const bool applies = checked("CorrectBox2") || (booth && checked("CorrectBox"));
    if (corrections_ && applies && (!rebuild || !p.frame.isNull())) p.correct = corrections_->corrections();
    return p;
}

// Entry 3 draws one of the kinds anew for each flight. Other values are forced into 0..2, so -1
// becomes 0 and 4 becomes 2.
int LiveController::pathKind() {
    const int box = value("FlyBox", 3);
    return box == 3 ? w_->random().next(3) : std::clamp(box, 0, 2);
}

void LiveController::refillQueue() {
    const QStringList names = LibraryQueueNames(w_->mosaic().library, w_->folders().initialFolder);
    queue_.refillRandom(names, [this](int n) { return w_->random().next(n); });
    // The picture prepared ahead was chosen from the old order and need not be next any more.
    preparer_.discard();
    refreshWaiting();
}

void LiveController::fillQueueForMosaic() {
    // Every mode needs the queue, however the mosaic was started: the fly-out and the rebuild
    // never fill it themselves. A queue in use keeps its order and gains what it lacks.
    if (queue_.newestPicture() == queue_.unshownBoothCount())
        refillQueue();
    else
        queue_.addMissing(LibraryQueueNames(w_->mosaic().library, w_->folders().initialFolder));
    refreshWaiting();
}

// Adds the pictures still with the intake to those already queued but not yet shown, so a photo
// goes on counting after its move into the library. The waiting panel and the keep-up logic both
// use this sum.
int LiveController::photosWaiting() const {
    return intake_->boothWaiting() + queue_.unshownBoothCount();
}

// With nothing waiting the panel gets a null text instead of a count of 0. Otherwise it reads, for
// example, "Photos waiting: 3".
void LiveController::refreshWaiting() {
    QString caption = w_->texts().caption(QStringLiteral("WaitPanel"));
    if (caption.isEmpty()) caption = QStringLiteral("Photos waiting");
    const int n = photosWaiting();
    w_->statusPanels()->setWaiting(n > 0 ? QStringLiteral("%1: %2").arg(caption.trimmed()).arg(n)
                                         : QString());
}

// Rebuilding and the reverse flight do not go together, so ticking this box unticks CBInvert.
// Unticking it sets the block size back to its first entry.
void LiveController::CBClearClick(bool on) {
    if (on) {
        SetControlValue(w_, "CBInvert", 0);
    } else {
        SetControlValue(w_, "RebuildBox", 0);
    }
}

// Runs every two seconds while the poll timer is on. The settings are read again before the poll,
// so a changed folder or check box takes effect at the next turn without a restart.
void LiveController::CheckForNewImage() {
    w_->statusPanels()->refreshMemory();
    w_->statusPanels()->refreshDate();
    refreshIntakeSettings();
    intake_->poll();
    refreshWaiting();
}

void LiveController::refreshIntakeSettings() {
    IntakeSettings& s = intake_->settings();
    const FolderSet& f = w_->folders();
    s.boothFolder = f.boothFolder;
    s.libraryFolder = f.initialFolder;
    s.copyFolder = f.copyFolder;
    s.libraryIndexFile = f.libraryIndexFile();
    s.saveCopy = checked("CBCopy");
    s.refreshRate = value("RefreshSpin", 50);
    s.acceptSnapshots = w_->flags().acceptSnapshots;
}

// Each name is logged once, so a damaged picture that is met again does not fill the log.
void LiveController::logUnreadable(const QString& name, const QString& reason) {
    if (unreadableLogged_.contains(name)) return;
    unreadableLogged_.insert(name);
    w_->EventLogAppend(QStringLiteral("%1 cannot be shown (%2); it leaves the queue").arg(name, reason));
}

// Looks without taking, so the queue stays as it is. Rows count from 1, and 0 means that no queued
// file lies in the library folder.
QString LiveController::nextPath() const {
    const int r = queue_.peekNext(PictureQueue::inFolder(w_->folders().initialFolder));
    return r ? w_->folders().initialFolder + QLatin1Char('/') + queue_.row(r).fileName : QString();
}

// Prepares the next queued picture during a pause. The reverse flight and the block rebuild show
// pictures the mosaic already holds and take none from the queue, so nothing is prepared for them;
// the cell by cell rebuild does take one and goes on.
void LiveController::prefetch() {
    if (!background_ || sequence_->reverseFlying()) return;
    if (rebuilding() && shown().settings.computation.engine != EngineFullyRandomized) return;
    const int r = queue_.peekNext(PictureQueue::inFolder(w_->folders().initialFolder));
    if (!r) return;
    const PrepareParams params = prepareParams(queue_.row(r).booth, queue_.row(r).fileName);
    if (!params.startSize.isValid()) return;
    preparer_.prepare(w_->folders().initialFolder + QLatin1Char('/') + queue_.row(r).fileName, params);
}

// False only when the very picture that comes next is still being prepared. If a booth picture has
// moved ahead of it in the meantime, waiting for the pending one would gain nothing, so the answer
// is true.
bool LiveController::nextReady() const {
    if (!background_ || preparer_.pendingPath().isEmpty()) return true;
    const QString next = nextPath();
    return next.isEmpty() || next != preparer_.pendingPath() || preparer_.isReady();
}

// A result that is not ok means this cycle is skipped. Exceptions end here: they are logged, the
// half prepared tile is removed and the show can go on.
Prepared LiveController::prepare(CycleKind kind) {
    onTarget_ = false;
    // The tables are half written while a mosaic is built (events run meanwhile): no cycle then.
    if (w_->builder()->building()) return {};
    try {
        const Prepared p = kind == CycleKind::FlyOut    ? PhotoFlyOut()
                           : kind == CycleKind::Rebuild ? PhotoRebuild()
                                                        : PhotoFlyIn();
        // The next mosaic's booth correction follows the picture taken last.
        if (p.ok) w_->flags().isBoothPicture = p.booth;
        return p;
    } catch (const std::exception& e) {
        w_->EventLogAppend(QString::fromUtf8(e.what()));
        w_->viewer()->clearFly();
        return {};
    }
}

// Sets the start of the path; the target, the kind and the signs are left to the caller. The
// opacity is set before the tile, so that a tile starting at 0 does not flash up over the mosaic.
void LiveController::startTile(const QImage& tile, QSize size, int alpha) {
    MosaViewer* v = w_->viewer();
    const QRectF where = centred(QSize(grid().mosaicWidth, grid().mosaicHeight), size);
    v->setFlyAlpha(alpha);
    v->setFlyTile(tile);
    v->setFlyRect(where);
    // The path counts in whole pixels although the rectangle just set may lie on a half.
    path_.x0 = round(where.left());
    path_.y0 = round(where.top());
    path_.slow = checked("CBSlow");
    startSize_ = size;
}

// Takes a queued picture, lays it invisibly in the middle and lets FindReplacement() choose the
// cell by the picture's signature. The path's kind and signs come from that result as well, so
// pathKind() is not asked here.
Prepared LiveController::PhotoFlyIn() {
    const PreparingGuard preparing(w_->flags().preparingPicture);
    MosaViewer* v = w_->viewer();
    v->setFlyAlpha(0);
    v->clearFly();
    const QSize size = startSize();
    // Tested before a picture is taken, as a taken one would lose its turn for nothing.
    if (!size.isValid() || v->picture().isNull()) return {};
    bool booth = false;
    const PreparedPicture p = takeQueuedPicture(booth);
    if (!p.ok) return {};
    // The flying tile may carry a frame; what lands is kept apart and scaled to the cell only in
    // land().
    landing_ = p.landing;
    startTile(p.tile, size, 0);

    MosaicData& data = w_->mosaic();
    ReplacementSettings rs;
    rs.accuracy = value("RelaxBar", 80);
    rs.flyPath = value("FlyBox", 3);
    const Replacement r =
        FindReplacement(p.signature.signature, p.path, shown().source, grid(), data.cells.cellVisible, rs,
                        data.placement, replacement_, w_->random());
    w_->pictures().targetCellPicture = r.targetCellPicture;
    target_ = QPoint(r.flyTargetX, r.flyTargetY);
    path_.x1 = r.flyTargetX;
    path_.y1 = r.flyTargetY;
    path_.kind = r.flyPathKind;
    path_.signX = r.flySignX;
    path_.signY = r.flySignY;
    targetSize_ = QSize(grid().cellWidth, grid().cellHeight);
    return {true, booth};
}

// Used by the fly-in and the cell by cell rebuild. The path, the booth flag and the landing name
// are set from the pick; a file that cannot be prepared is logged and taken out of the queue, so
// it does not come round again.
PreparedPicture LiveController::takeQueuedPicture(bool& booth) {
    ++showCounter_;
    if (queue_.newestPicture() == 0) refillQueue();
    const QString folder = w_->folders().initialFolder;
    const PictureQueue::Pick pick = queue_.takeNext(PictureQueue::inFolder(folder));
    if (!pick.found) return {}; // no queued file: this cycle is skipped
    // Remembered because the block rebuild takes no picture of its own and uses the booth flag of
    // the last one taken.
    booth = lastBooth_ = pick.booth;
    landingFile_ = pick.fileName;
    const QString path = folder + QLatin1Char('/') + pick.fileName;
    const PrepareParams params = prepareParams(pick.booth, pick.fileName);
    PreparedPicture p = background_ ? preparer_.take(path, params) : PreparePicture(path, params);
    if (pick.booth) refreshWaiting();
    w_->statusPanels()->setStatus(QStringLiteral(" %1. %2").arg(showCounter_).arg(pick.fileName));
    if (!p.ok) {
        logUnreadable(pick.fileName, p.error);
        queue_.removeFile(pick.fileName);
    }
    return p;
}

// Flies a picture the mosaic already holds from its cell to the middle. Unlike the other cycles it
// is opaque from the start, takes nothing from the queue and leaves the mosaic as it is.
Prepared LiveController::PhotoFlyOut() {
    MosaicData& data = w_->mosaic();
    const MosaicGrid& g = grid();
    const QSize size = startSize();
    if (!size.isValid()) return {};
    ++showCounter_;
    MosaViewer* v = w_->viewer();
    v->setFlyAlpha(255);
    v->clearFly();
    // Entries count from 1 and entry 0 is not used, hence the size less one. A table still empty
    // gives -1, so there is no entry to choose.
    const int count = std::min(g.cellCount(), int(data.placement.size()) - 1);
    const int entry = ChooseFlyOutEntry(
        count,
        [&](int k) {
            const TPlaced& e = data.placement[std::size_t(k)];
            return e.cell >= 1 && e.cell <= g.cellCount() &&
                   data.cells.cellVisible[std::size_t(e.cell)] == 1 && !e.fileName.isEmpty() &&
                   QFileInfo::exists(e.fileName);
        },
        [this](int n) { return w_->random().next(n); });
    if (!entry) return {}; // no visible picture to fly out
    const TPlaced& placed = data.placement[std::size_t(entry)];
    const QString name = QFileInfo(placed.fileName).fileName();
    // 0 when the picture is not in the queue; it then counts as no booth picture and no show is
    // counted for it.
    const int row = queue_.findRow(name);
    const bool booth = row && queue_.row(row).booth;
    PrepareParams params = prepareParams(booth);
    params.reduceAbove = 0;
    const PreparedPicture p = PreparePicture(placed.fileName, params);
    w_->statusPanels()->setStatus(QStringLiteral(" %1. %2").arg(showCounter_).arg(name));
    if (row) queue_.countShow(row);
    if (!p.ok) {
        logUnreadable(name, p.error);
        return {};
    }
    // The cell's upper left corner in mosaic pixels: column 3, row 2 with cells of 40 x 30 gives
    // 120, 60.
    target_ = QPoint(g.cellColumn(placed.cell) * g.cellWidth, g.cellRow(placed.cell) * g.cellHeight);
    // As in startTile(), x0 and y0 are the middle and x1 and y1 the cell, although this flight
    // runs the other way; the rectangle set below therefore begins on the cell.
    path_.x0 = round((g.mosaicWidth - size.width()) / 2.0);
    path_.y0 = round((g.mosaicHeight - size.height()) / 2.0);
    path_.x1 = target_.x();
    path_.y1 = target_.y();
    path_.kind = pathKind();
    // Each axis draws its own sign, so the two do not always bend the same way.
    path_.signX = w_->random().next(100) < 51 ? 1 : -1;
    path_.signY = w_->random().next(100) < 51 ? 1 : -1;
    path_.slow = checked("CBSlow");
    startSize_ = size;
    targetSize_ = QSize(g.cellWidth, g.cellHeight);
    // The frame shows only once the picture has arrived in the middle.
    flyOutArrived_ = p.tile;
    v->setFlyTile(p.landing.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    v->setFlyRect(QRectF(target_, targetSize_));
    return {true, booth};
}

Prepared LiveController::PhotoRebuild() {
    const PreparingGuard preparing(w_->flags().preparingPicture);
    MosaViewer* v = w_->viewer();
    v->setFlyAlpha(0);
    v->clearFly();
    if (!startSize().isValid() || v->picture().isNull()) return {};
    // The build-up orders were made with the mosaic: its engine and block size, not today's choice.
    const MosaicSettings& built = shown().settings;
    if (built.computation.engine == EngineFullyRandomized) return rebuildCell();
    // The setting counts from 0: 0 rebuilds single cells, 2 blocks of 3 x 3.
    return rebuildBlock(built.rebuildBlock + 1);
}

// Puts the pictures of n x n cells together again from their files, larger than in the mosaic, and
// sends them in as one tile. The placement table is only read.
Prepared LiveController::rebuildBlock(int n) {
    MosaicData& data = w_->mosaic();
    const MosaicGrid& g = grid();
    ComputationTables& work = w_->builder()->work();
    const QImage& mask = w_->builder()->last().fittedMask;
    const bool cut = value("TransparentBox", 0) == 1;

    std::vector<QPoint> order;
    // rebuildCount is the last index used, not a count: with 24 the entries 0 to 24 are copied,
    // which makes 25.
    for (int i = 0; i <= work.rebuildCount && i < MaxRebuildEntries; ++i)
        order.emplace_back(work.rebuildOrder[std::size_t(i)].column, work.rebuildOrder[std::size_t(i)].row);
    int pos = work.rebuildPos;
    // With the cut switched on, a block without one pure white mask pixel would be invisible and
    // is passed over.
    const BlockPick pick = NextRebuildBlock(order, pos, [&](QPoint o) {
        return !cut || hasOpaquePixel(mask, QRect(o.x() * g.cellWidth, o.y() * g.cellHeight, n * g.cellWidth,
                                                  n * g.cellHeight));
    });
    // Stored even when no block was found, so the next cycle goes on from there.
    work.rebuildPos = pos;
    if (pick.roundCompleted && w_->flags().commercialTriggerMode == 1) sequence_->setInterludeDue();
    if (!pick.found) return {}; // no block with an opaque pixel

    const QSize size = startSize();
    const QColor background = w_->viewer()->background();
    QImage block(size, QImage::Format_RGB888);
    // A new QImage holds undefined pixels, and cells without a readable picture are not painted
    // over.
    block.fill(background);
    {
        // The braces end the painter before the image is copied below; copying it while it is
        // still being painted on would force a deep copy.
        QPainter painter(&block);
        for (const BlockCell& bc : BlockCells(pick.origin, n, g.rows, size)) {
            if (bc.cell < 1 || bc.cell > g.cellCount()) continue;
            QString file;
            // Searched from the end, so that the later entry counts when two name the same cell.
            for (int k = int(data.placement.size()) - 1; k >= 1; --k)
                if (data.placement[std::size_t(k)].cell == bc.cell) {
                    file = data.placement[std::size_t(k)].fileName;
                    break;
                }
            if (file.isEmpty()) continue;
            QImage picture = DecodeJpegAtLeast(file, bc.place.width(), bc.place.height());
            if (picture.isNull()) continue; // drawn as background, like an empty cell
            // Cropped to the cell's shape first; scaling without regard to the aspect then
            // distorts by rounding at most.
            picture = CropViewToAspect(picture, g.cellAspect);
            painter.drawImage(bc.place.topLeft(), picture.scaled(bc.place.size(), Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation));
        }
    }
    // Kept before corrections and frame, which are applied to the flying tile only. The two images
    // share their pixels until the tile is changed.
    landing_ = block;
    QImage tile = block;
    const PrepareParams framing = prepareParams(lastBooth_); // corrections only with a frame here
    if (!framing.frame.isNull()) {
        if (framing.correct) ApplyCorrections(tile, *framing.correct);
        tile = FramedTile(tile, framing.frame, framing.frameBorder, size);
    }
    if (cut)
        CutToSourceShape(tile, mask,
                         QRect(pick.origin.x() * g.cellWidth, pick.origin.y() * g.cellHeight, n * g.cellWidth,
                               n * g.cellHeight),
                         background);
    startTile(tile.convertToFormat(QImage::Format_ARGB32_Premultiplied), size, 0);
    path_.kind = pathKind();
    target_ = QPoint(pick.origin.x() * g.cellWidth, pick.origin.y() * g.cellHeight);
    path_.x1 = target_.x();
    path_.y1 = target_.y();
    targetSize_ = QSize(n * g.cellWidth, n * g.cellHeight);
    return {true, lastBooth_};
}

// Fills one cell with a new picture from the queue, in the random order made with the mosaic.
// Unlike the block rebuild it changes the placement table.
Prepared LiveController::rebuildCell() {
    MosaicData& data = w_->mosaic();
    const MosaicGrid& g = grid();
    ComputationTables& work = w_->builder()->work();
    const CellPick pick = NextRebuildCell(rebuildCursor_, work.randomOrderCount);
    if (pick.roundCompleted) {
        // Saved before the next tile is prepared, so the file shows the finished round.
        saveRoundPicture();
        if (w_->flags().commercialTriggerMode == 1) sequence_->setInterludeDue();
    }
    if (!pick.entry) return {};
    TPlaced& entry = data.placement[std::size_t(pick.entry)];

    bool booth = false;
    const PreparedPicture p = takeQueuedPicture(booth);
    if (!p.ok) return {};
    // The entry names the picture that really fills the cell, as the fly-out and saved lists expect.
    entry.fileName = p.path;
    landing_ = p.landing;
    QImage tile = p.tile;
    // Made from the entry's own column and row, which land() turns back into the cell it reports.
    target_ = QPoint(entry.column * g.cellWidth, entry.row * g.cellHeight);
    if (value("TransparentBox", 0) == 1)
        CutToSourceShape(tile, w_->builder()->last().fittedMask,
                         QRect(target_, QSize(g.cellWidth, g.cellHeight)), w_->viewer()->background());
    startTile(tile.convertToFormat(QImage::Format_ARGB32_Premultiplied), startSize(), 0);
    path_.kind = pathKind();
    path_.x1 = target_.x();
    path_.y1 = target_.y();
    targetSize_ = QSize(g.cellWidth, g.cellHeight);
    return {true, booth};
}

// A failure is only logged; the show does not stop because a picture could not be written.
void LiveController::saveRoundPicture() {
    const QString folder = w_->folders().picturesFolder;
    QDir().mkpath(folder); // a fresh account may have no Pictures folder yet
    const QString name = RoundPictureName(folder, QTime::currentTime());
    QString error;
    if (!WritePictureSafely(name, w_->viewer()->picture(), "JPG", 90, &error)) w_->EventLogAppend(error);
}

// Returns true once the flight is over. A fly-in or rebuild needs two ticks at its end: the first
// with land set moves the tile onto the target, sets onTarget_ and returns false; the next one
// calls land() and returns true.
bool LiveController::flightStep(CycleKind kind, qint64 elapsed, qint64 duration) {
    MosaViewer* v = w_->viewer();
    if (kind == CycleKind::FlyOut) {
        const FlyOutStep step = FlyOutTick(path_, startSize_, targetSize_, elapsed, duration);
        // Clearing flyOutArrived_ makes the exchange happen once, even if further ticks report the
        // flight as finished.
        if (step.finished && !flyOutArrived_.isNull()) {
            v->setFlyTile(flyOutArrived_);
            flyOutArrived_ = QImage();
        }
        if (step.location) v->setFlyRect(*step.location);
        return step.finished;
    }
    const FlyInStep step = FlyInTick(path_, startSize_, targetSize_, elapsed, duration);
    if (!step.land || !onTarget_) {
        // The last frame of the flight shows the tile exactly on its target, so it does not snap
        // into place when it lands at the next tick.
        if (step.location) v->setFlyRect(*step.location);
        onTarget_ = step.land;
        return false;
    }
    land();
    return true;
}

void LiveController::land() {
    MosaViewer* v = w_->viewer();
    v->setFlyAlpha(0);
    v->clearFly();
    // A landing picture dropped by a new build ends here. The test of the target size also guards
    // the divisions by it further down.
    if (landing_.isNull() || targetSize_.isEmpty()) return;
    QImage tile = ResizePicture(landing_, targetSize_.width(), targetSize_.height(), LinearFilter);
    if (tile.format() != QImage::Format_RGB888) tile = tile.convertToFormat(QImage::Format_RGB888);
    const BuiltMosaic& last = w_->builder()->last();
    // Read from the controls at the moment of landing, so a change of the mix shows with the next
    // tile.
    MixSettings mix = w_->builder()->settingsFromControls().composition.mix;
    const bool rebuild = sequence_->currentKind() == CycleKind::Rebuild;
    // The rebuild always composes, so its cut to the source's shape applies.
    if ((rebuild || mix.mixes()) && !last.blurredSource.isNull() && !last.fittedMask.isNull())
        ComposeTile(tile, target_.x(), target_.y(), last.blurredSource, last.fittedMask, mix);
    v->drawIntoPicture(tile, target_);
    landing_ = QImage();
    // Dividing the target by the cell size gives the column and row: 120, 60 with cells of 40 x 30
    // is column 3, row 2. The name is emptied before the slots run, so it is reported once; a
    // block rebuild sets none and reports nothing.
    if (!landingFile_.isEmpty())
        emit pictureLanded(std::exchange(landingFile_, QString()), target_.x() / targetSize_.width(),
                           target_.y() / targetSize_.height());
}

} // namespace velmora
