/*
 * Runs the cinema through a chain of timers. The countdown hands over to a polling timer, which
 * waits for the live show's pause, stops it and prepares the tables; a ticker then takes the
 * steps, and a single-shot timer holds it at the farthest point. When a step reports the end, the
 * snapshot is shown again and, if the dynamics still run, the show's pause and the countdown
 * restart. The tables carry the progress between ticks, and the frames are images shared with the
 * viewer and the recording.
 */
#include "ui/CinemaController.h"

#include "cinema/Cinema.h"
#include "ui/LiveController.h"
#include "ui/MosaViewer.h"
#include "ui/MosaicBuilder.h"
#include "ui/SettingsBinder.h"
#include "ui/SourceLists.h"
#include "ui/TForm1.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QProgressBar>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

namespace velmora {

namespace {

// The pause lasts as long as seven ticks of the 50 ms ticker.
constexpr int FarthestPauseMs = 350;

// The owner is both parent and connection context, so the timer and its handler go with it. The
// timer is returned stopped.
QTimer* makeTimer(QObject* owner, int interval, std::function<void()> handler) {
    auto* t = new QTimer(owner);
    t->setInterval(interval);
    QObject::connect(t, &QTimer::timeout, owner, std::move(handler));
    return t;
}

} // namespace

CinemaController::CinemaController(TForm1* window)
    : QObject(window), w_(window), tables_(std::make_unique<CinemaTables>()) {
    setObjectName(QStringLiteral("CinemaController"));
    cinemaTimer_ = makeTimer(this, 500, [this] { CinemaTimerTimer(); });
    movieTimer_ = makeTimer(this, 250, [this] { MovieTimerTimer(); });
    cineTicker_ = makeTimer(this, 50, [this] { CineTickerTimer(); });
    farthestPause_ = makeTimer(this, FarthestPauseMs, [this] { cineTicker_->start(); });
    // A repeating timer would start the ticker again every 350 ms, even after the animation has
    // ended.
    farthestPause_->setSingleShot(true);

    if (auto* box = w_->findChild<QAbstractButton*>(QStringLiteral("CBVideo")))
        connect(box, &QAbstractButton::clicked, this, [this] { ActivateCinema(); });
    if (auto* b = w_->findChild<QAbstractButton*>(QStringLiteral("ForceCinemaBtn")))
        connect(b, &QAbstractButton::clicked, this, [this] { ForceCinemaNow(); });
    if (auto* b = w_->findChild<QAbstractButton*>(QStringLiteral("TestCinemaBtn")))
        connect(b, &QAbstractButton::clicked, this, [this] { TestCinema(); });
    if (auto* masks = w_->findChild<QListWidget*>(QStringLiteral("MultiMask"))) {
        // With no row selected currentRow() is -1, which is stored here as 0.
        tables_->selectedMask = std::max(0, masks->currentRow());
        connect(masks, &QListWidget::currentRowChanged, this, [this](int row) { MultiMaskImageSelect(row); });
    }
    connect(w_, &TForm1::dynamicsToggled, this, [this](bool running) {
        // ActivateCinema() starts the countdown whether or not the dynamics run, so the stop has
        // to come after it.
        if (value("CBVideo", 0) != 0) ActivateCinema();
        if (!running) cinemaTimer_->stop();
    });
    connect(w_->builder(), &MosaicBuilder::buildStarting, this, &CinemaController::stop);
}

CinemaController::~CinemaController() = default;

int CinemaController::value(const char* name, int fallback) const {
    return int(std::nearbyint(ControlValue(w_, name, fallback)));
}

// The ticker stands still during the farthest pause, so both timers must be asked.
bool CinemaController::animating() const {
    return cineTicker_->isActive() || farthestPause_->isActive();
}

// Every click restarts the countdown, whatever the box's new state; only stopping the dynamics
// stops it.
void CinemaController::ActivateCinema() {
    if (!w_->flags().activatedOnce) return;
    tables_->start = now();
    cinemaTimer_->start();
    // The bar counts seconds: a FreqBox of 6 gives 3600 / 6 = 600. Zero is raised to 1, which
    // avoids the division by zero and gives a full hour.
    if (auto* prog = w_->findChild<QProgressBar*>(QStringLiteral("CineProg")))
        prog->setMaximum(int(std::nearbyint(3600.0 / std::max(1, value("FreqBox", 6)))));
}

void CinemaController::CinemaTimerTimer() {
    const qint64 seconds = tables_->start.secsTo(now());
    if (auto* prog = w_->findChild<QProgressBar*>(QStringLiteral("CineProg")))
        prog->setValue(int(std::clamp<qint64>(seconds, prog->minimum(), prog->maximum())));
    // FreqBox is read again on each tick, so a change moves the end of a running countdown.
    // Seconds are whole: 7 gives 514.3, so 514 still waits and 515 goes on.
    if (double(seconds) < 3600.0 / std::max(1, value("FreqBox", 6))) return;
    cinemaTimer_->stop();
    movieTimer_->start();
}

// Polls every 250 ms until the show's sleep timer is running and no animation is. Stopping that
// timer holds the show until CineTickerTimer() restarts the pause at the end.
void CinemaController::MovieTimerTimer() {
    auto* live = w_->findChild<LiveController*>();
    QTimer* sleep = live ? live->sequence()->sleepTimer() : nullptr;
    if (!sleep || !sleep->isActive() || animating()) return;
    sleep->stop();
    movieTimer_->stop();
    tables_->frame = 0;
    PrepareCinema();
}

// Skips the countdown but not the wait: MovieTimerTimer() still holds back until the show pauses.
void CinemaController::ForceCinemaNow() {
    movieTimer_->start();
}

// Plays at once, without a pause to wait for, and therefore only while the dynamics are off. At
// the end CineTickerTimer() then leaves the show and the countdown alone.
void CinemaController::TestCinema() {
    auto* start = w_->findChild<QAbstractButton*>(QStringLiteral("StartBtn"));
    if (w_->flags().dynamicsRunning || !start || !start->isEnabled() || animating()) return;
    tables_->frame = 0;
    PrepareCinema();
}

void CinemaController::MultiMaskImageSelect(int index) {
    tables_->selectedMask = index;
}

void CinemaController::PrepareCinema() {
    emit animationStarting();
    CinemaMasks masks;
    // The mask list ends at the first empty path.
    for (int i = 0; !w_->sourceLists()->maskPath(i).isEmpty(); ++i)
        masks.files << w_->sourceLists()->maskPath(i);
    masks.selected = tables_->selectedMask;
    const CinemaSettings settings{ControlValue(w_, "DuraEdit", 8.0), ControlValue(w_, "FrameBox", 15.0),
                                  value("DynamicBox", 0)};
    // The qualified name picks the free function; without it the call would find this member.
    velmora::PrepareCinema(*tables_, settings, w_->builder()->shown().grid, w_->mosaic().placement,
                           w_->viewer()->picture(), masks, w_->random(),
                           [this](const QString& line) { w_->EventLogAppend(line); });
    // Must come before the prepare below, since it clears screen_ as well as the last run's
    // frames.
    release();
    if (screenDrawing_)
        screen_.prepare(*tables_, w_->builder()->shown().grid, w_->viewer()->pictureRect().size(),
                        QThreadPool::globalInstance());
    cineTicker_->start();
}

void CinemaController::CineTickerTimer() {
    CinemaTables& c = *tables_;
    const MosaicGrid& grid = w_->builder()->shown().grid;
    const QRgb background = w_->viewer()->background().rgb();
    // CinemaAdvance() is used when showStep() draws the step; CinemaTick() also draws it into the
    // canvas.
    const CinemaStep step = screenDrawing_ ? CinemaAdvance(c) : CinemaTick(c, grid, background);
    if (step.drawn) {
        if (screenDrawing_) {
            showStep(grid, background);
        } else {
            w_->viewer()->setPicture(c.canvas);
            // The viewer holds this frame now; the next one is drawn into the frame it let go of.
            std::swap(c.canvas, spare_);
        }
        emit stepDrawn();
    }
    if (step.pause) {
        cineTicker_->stop();
        farthestPause_->start();
    }
    if (!step.finished) return;
    cineTicker_->stop();
    // Covers a last step that also asked for a pause, which would otherwise start the ticker
    // again.
    farthestPause_->stop();
    if (screenDrawing_)
        w_->viewer()->setScreenFrame({}); // the picture under it is the snapshot still
    else
        w_->viewer()->setPicture(c.snapshot);
    release();
    emit animationFinished();
    if (!w_->flags().dynamicsRunning) return;
    if (auto* live = w_->findChild<LiveController*>()) live->sequence()->restartPause();
    c.start = now();
    cinemaTimer_->start();
}

void CinemaController::showStep(const MosaicGrid& grid, QRgb background) {
    MosaViewer* viewer = w_->viewer();
    const QSize size = viewer->pictureRect().size();
    // Without a visible area nothing is drawn, but the step has been taken, so the animation keeps
    // its pace.
    if (size.isEmpty()) return;
    // The viewer was resized (detached, full screen): the tiles are scaled again for it.
    if (screen_.size() != size) screen_.prepare(*tables_, grid, size, QThreadPool::globalInstance());
    screen_.draw(*tables_, grid, background, frame_, QThreadPool::globalInstance());
    viewer->setScreenFrame(frame_);
    // At equal sizes the recording shares the viewer's frame and the second drawing is saved.
    if (recordingSize_ == size) {
        recordingFrame_ = frame_;
    } else if (!recordingSize_.isEmpty()) {
        if (recordingScreen_.size() != recordingSize_)
            recordingScreen_.prepare(*tables_, grid, recordingSize_, QThreadPool::globalInstance());
        // The recording may still hold the last one: a new picture, not a copy of it.
        if (!recordingFrame_.isDetached()) recordingFrame_ = QImage();
        recordingScreen_.draw(*tables_, grid, background, recordingFrame_, QThreadPool::globalInstance());
    }
    // The viewer now shares the frame just shown. Drawing into it would make Qt copy it first, so
    // the next step takes the other image.
    std::swap(frame_, spare_);
}

void CinemaController::setRecordingSize(QSize size) {
    recordingSize_ = size;
    // A cleared screen has an empty size, which makes showStep() prepare it at the next step.
    recordingScreen_.clear();
    recordingFrame_ = QImage();
}

void CinemaController::release() {
    screen_.clear();
    recordingScreen_.clear();
    recordingFrame_ = QImage();
    frame_ = QImage();
    spare_ = QImage();
}

// Unlike a normal end, this emits no animationFinished() and restarts neither pause nor countdown.
void CinemaController::stop() {
    cineTicker_->stop();
    farthestPause_->stop();
    w_->viewer()->setScreenFrame({});
    release();
}

} // namespace velmora
