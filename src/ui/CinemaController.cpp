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
#include <QTimer>
#include <cmath>

namespace velmora {

namespace {

constexpr int FarthestPauseMs = 350;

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
    farthestPause_->setSingleShot(true);

    if (auto* box = w_->findChild<QAbstractButton*>(QStringLiteral("CBVideo")))
        connect(box, &QAbstractButton::clicked, this, [this] { ActivateCinema(); });
    if (auto* b = w_->findChild<QAbstractButton*>(QStringLiteral("ForceCinemaBtn")))
        connect(b, &QAbstractButton::clicked, this, [this] { ForceCinemaNow(); });
    if (auto* b = w_->findChild<QAbstractButton*>(QStringLiteral("TestCinemaBtn")))
        connect(b, &QAbstractButton::clicked, this, [this] { TestCinema(); });
    if (auto* masks = w_->findChild<QListWidget*>(QStringLiteral("MultiMask"))) {
        tables_->selectedMask = std::max(0, masks->currentRow());
        connect(masks, &QListWidget::currentRowChanged, this, [this](int row) { MultiMaskImageSelect(row); });
    }
    connect(w_, &TForm1::dynamicsToggled, this, [this](bool running) {
        if (value("CBVideo", 0) != 0) ActivateCinema();
        if (!running) cinemaTimer_->stop();
    });
    connect(w_->builder(), &MosaicBuilder::buildStarting, this, &CinemaController::stop);
}

CinemaController::~CinemaController() = default;

int CinemaController::value(const char* name, int fallback) const {
    return int(std::nearbyint(ControlValue(w_, name, fallback)));
}

bool CinemaController::animating() const {
    return cineTicker_->isActive() || farthestPause_->isActive();
}

// Every click restarts the countdown, whatever the box's new state; only stopping the dynamics
// stops it.
void CinemaController::ActivateCinema() {
    if (!w_->flags().activatedOnce) return;
    tables_->start = now();
    cinemaTimer_->start();
    if (auto* prog = w_->findChild<QProgressBar*>(QStringLiteral("CineProg")))
        prog->setMaximum(int(std::nearbyint(3600.0 / std::max(1, value("FreqBox", 6)))));
}

void CinemaController::CinemaTimerTimer() {
    const qint64 seconds = tables_->start.secsTo(now());
    if (auto* prog = w_->findChild<QProgressBar*>(QStringLiteral("CineProg")))
        prog->setValue(int(std::clamp<qint64>(seconds, prog->minimum(), prog->maximum())));
    if (double(seconds) < 3600.0 / std::max(1, value("FreqBox", 6))) return;
    cinemaTimer_->stop();
    movieTimer_->start();
}

void CinemaController::MovieTimerTimer() {
    auto* live = w_->findChild<LiveController*>();
    QTimer* sleep = live ? live->sequence()->sleepTimer() : nullptr;
    if (!sleep || !sleep->isActive() || animating()) return;
    sleep->stop();
    movieTimer_->stop();
    tables_->frame = 0;
    PrepareCinema();
}

void CinemaController::ForceCinemaNow() {
    movieTimer_->start();
}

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
    for (int i = 0; !w_->sourceLists()->maskPath(i).isEmpty(); ++i)
        masks.files << w_->sourceLists()->maskPath(i);
    masks.selected = tables_->selectedMask;
    const CinemaSettings settings{ControlValue(w_, "DuraEdit", 8.0), ControlValue(w_, "FrameBox", 15.0),
                                  value("DynamicBox", 0)};
    velmora::PrepareCinema(*tables_, settings, w_->builder()->shown().grid, w_->mosaic().placement,
                           w_->viewer()->picture(), masks, w_->random(),
                           [this](const QString& line) { w_->EventLogAppend(line); });
    spare_ = QImage(tables_->canvas.size(), tables_->canvas.format());
    cineTicker_->start();
}

void CinemaController::CineTickerTimer() {
    CinemaTables& c = *tables_;
    const CinemaStep step = CinemaTick(c, w_->builder()->shown().grid, w_->viewer()->background().rgb());
    if (step.drawn) {
        w_->viewer()->setPicture(c.canvas);
        // The viewer holds this frame now; the next one is drawn into the frame it let go of.
        std::swap(c.canvas, spare_);
        emit stepDrawn();
    }
    if (step.pause) {
        cineTicker_->stop();
        farthestPause_->start();
    }
    if (!step.finished) return;
    cineTicker_->stop();
    farthestPause_->stop();
    w_->viewer()->setPicture(c.snapshot);
    emit animationFinished();
    if (!w_->flags().dynamicsRunning) return;
    if (auto* live = w_->findChild<LiveController*>()) live->sequence()->restartPause();
    c.start = now();
    cinemaTimer_->start();
}

void CinemaController::stop() {
    cineTicker_->stop();
    farthestPause_->stop();
}

} // namespace velmora
