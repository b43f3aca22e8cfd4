#include "ui/Commercials.h"

#include "live/BoothIntake.h"
#include "live/LiveSequence.h"
#include "media/CommercialKinds.h"
#include "media/VideoPlayer.h"
#include "ui/ComViewer.h"
#include "ui/LiveController.h"
#include "ui/MosaViewer.h"
#include "ui/SettingsBinder.h"
#include "ui/SourceLists.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTimer>
#include <cmath>

namespace velmora {

namespace {

constexpr const char* TransitionLists[] = {"PictTransInBox", "PictTransOutBox", "VideoTransInBox",
                                           "VideoTransOutBox"};

} // namespace

Commercials::Commercials(TForm1* window, LiveController* live)
    : QObject(window), w_(window), live_(live), viewer_(window->viewer()->comViewer()),
      player_(new VideoPlayer(this)) {
    setObjectName(QStringLiteral("Commercials"));
    pictTimer_ = new QTimer(this);
    pictTimer_->setInterval(200);
    connect(pictTimer_, &QTimer::timeout, this, &Commercials::PictTimerTimer);
    posTimer_ = new QTimer(this);
    posTimer_->setInterval(250);
    connect(posTimer_, &QTimer::timeout, this, &Commercials::PosTimerTimer);

    connect(player_, &VideoPlayer::newFrame, this, &Commercials::ComViewerDShowNewFrame);
    connect(player_, &VideoPlayer::eventPending, this, &Commercials::ComViewerDShowEvent);
    connect(player_, &VideoPlayer::logMessage, w_, &TForm1::EventLogAppend);

    connect(live_, &LiveController::commercialDue, this, &Commercials::ShowCommercial);
    connect(w_, &TForm1::resetRequested, this, &Commercials::abort);
    connect(w_, &TForm1::stopVideoRequested, this, &Commercials::abort);
    // A language switch writes the show's mode; a commercial on screen keeps naming itself.
    connect(w_, &TForm1::languageChanged, this, [this] {
        if (state_ == State::PictureIn || state_ == State::PictureShown || state_ == State::PictureOut)
            w_->statusPanels()->setMode(w_->texts().text(123));
        else if (state_ == State::VideoPlaying || state_ == State::VideoOut)
            w_->statusPanels()->setMode(w_->texts().text(125));
    });
    for (const char* name : TransitionLists)
        if (auto* box = w_->findChild<QComboBox*>(QLatin1String(name)))
            connect(box, &QComboBox::currentIndexChanged, this, &Commercials::SetTransitionType);
}

Commercials::~Commercials() {
    // The window is half gone by now: only what this object owns is stopped.
    player_->stop();
    player_->disconnectInput();
    if (ComViewer* v = viewer()) {
        v->setTransitionEndHandler({});
        v->cancelTransition();
    }
}

ComViewer* Commercials::viewer() const {
    return viewer_.data();
}

void Commercials::SetTransitionType() {
    int items[4] = {};
    for (int i = 0; i < 4; ++i)
        items[i] = int(ControlValue(w_, TransitionLists[i], 0));
    effects_ = ChooseTransitionEffects(items, [this](int n) { return w_->random().next(n); });
}

void Commercials::ShowCommercial() {
    if (running() || !viewer()) return;
    SetTransitionType();
    const int count = w_->sourceLists()->commercialCount();
    // An item that cannot be shown is skipped for the next one, at most once round the list.
    for (int tries = 0; tries < count; ++tries) {
        file_ = w_->sourceLists()->commercialPath(w_->flags().currentCommercialIndex);
        const CommercialKind kind = CommercialKindOf(file_);
        if (kind == CommercialKind::Unknown) {
            log(QStringLiteral("CommercialUnknownKind"),
                QStringLiteral("Commercial skipped, its kind of file is unknown"));
        } else if (!QFileInfo(file_).isFile()) {
            log(QStringLiteral("CommercialMissing"),
                QStringLiteral("Commercial skipped, the file is missing"));
        } else {
            ++run_;
            if (kind == CommercialKind::Still)
                ShowCommercialPicture();
            else
                PrepareCommercialVideo();
            return;
        }
        advanceCommercial();
    }
    // Nothing in the list can be shown: the show goes on, and the interlude counts afresh.
    live_->sequence()->commercialStarting();
    handBack();
}

// Still sequence.

void Commercials::ShowCommercialPicture() {
    ComViewer* v = viewer();
    setState(State::PictureIn);
    built_ = false;
    gauge("ComProg", 0);
    live_->sequence()->commercialStarting();
    live_->intake().stopPolling();
    posTimer_->stop();

    v->setFilter(ComViewer::Filter::Bicubic);
    v->setPicture(mosaicAsShown());
    v->show();
    v->raise();
    v->prepareTransition();
    if (!v->loadPicture(file_))
        log(QStringLiteral("CommercialUnreadable"), QStringLiteral("The commercial picture cannot be read"));
    // The mosaic is rebuilt once the picture covers the screen, so nothing moves meanwhile.
    v->setTransitionEndHandler([this] { pictureInEnded(); });
    v->runTransition(effects_.pictureIn, fadeMs("PictFadeIn"), seed());
    w_->statusPanels()->setMode(w_->texts().text(123));
    pictTimer_->start();
}

void Commercials::pictureInEnded() {
    viewer()->setTransitionEndHandler({});
    if (state_ != State::PictureIn) return;
    setState(State::PictureShown);
    if (!buildNextMosaic()) return;
    built_ = true;
    PictTimerTimer(); // a display time already over goes on at once
}

void Commercials::PictTimerTimer() {
    const qint64 elapsed = live_->sequence()->phaseElapsed();
    gauge("PictProg", int(std::nearbyint(elapsed / 100.0)));
    if (elapsed < qint64(ControlValue(w_, "PictBar", 10)) * 500) return;
    if (!built_ || state_ != State::PictureShown) return; // the transition out reveals the new mosaic
    pictTimer_->stop();
    setState(State::PictureOut);
    ComViewer* v = viewer();
    v->setFilter(ComViewer::Filter::Bicubic);
    v->setTransitionEndHandler([this] { ComViewerTransitionStop(); });
    v->prepareTransition();
    v->setPicture(mosaicAsShown());
    v->runTransition(effects_.pictureOut, fadeMs("PictFadeOut"), seed());
}

void Commercials::ComViewerTransitionStop() {
    if (state_ != State::PictureOut) return;
    ComViewer* v = viewer();
    v->setTransitionEndHandler({});
    setState(State::Idle);
    gauge("PictProg", 0);
    v->hide();
    v->setFilter(ComViewer::Filter::None);
    v->freePicture();
    handBack();
    // As after a video: the panel would otherwise name the still through the live cycles after it.
    w_->statusPanels()->setMode(w_->texts().text(133));
    advanceCommercial();
    w_->statusPanels()->setStatus(QLatin1Char(' ') + fileName());
    w_->EventLogAppend(w_->texts().text(124) + QStringLiteral(": ") + fileName());
}

// Video sequence.

void Commercials::PrepareCommercialVideo() {
    ComViewer* v = viewer();
    setState(State::VideoIn);
    built_ = false;
    live_->sequence()->commercialStarting();
    live_->intake().stopPolling();
    showGauge("ComProg", false);
    v->setTransitionEndHandler([this] { ComViewerTransitionStop_2(); });
    v->setFilter(ComViewer::Filter::Bicubic);
    v->setPicture(mosaicAsShown());
    v->show();
    v->raise();
    v->prepareTransition();
    // A video that cannot be read comes in as the background; playing it then fails and is logged.
    v->setPicture(VideoPlayer::loadFrame(file_, 1));
    v->runTransition(effects_.videoIn, fadeMs("VidFadeIn"), seed());
}

void Commercials::ComViewerTransitionStop_2() {
    if (state_ != State::VideoIn) return;
    viewer()->setTransitionEndHandler({});
    viewer()->setFilter(ComViewer::Filter::None);
    ShowCommercialVideo();
}

void Commercials::ShowCommercialVideo() {
    setState(State::VideoPlaying);
    if (!buildNextMosaic()) return;
    built_ = true;
    showGauge("ScreenProg", true);
    if (player_->running()) {
        player_->stop();
        player_->disconnectInput();
    }
    w_->statusPanels()->setMode(w_->texts().text(125));
    player_->setFileName(file_);
    player_->setFrameGrabbing(true);
    audio_ = ControlValue(w_, "CBMute", 1) == 0;
    player_->setAudio(audio_);
    if (!player_->connectInput()) {
        log(QStringLiteral("VideoNotPlayable"), QStringLiteral("The commercial video cannot be played"),
            player_->errorString());
        videoOut();
        return;
    }
    player_->setPosition(0);
    viewer()->update();
    sinceFrame_.start();
    playing_.start();
    player_->run();
    gauge("ComProg", 0);
    posTimer_->start();
    viewer()->fitToView();
    viewer()->update();
    w_->statusPanels()->setStatus(QLatin1Char(' ') + fileName());
    w_->EventLogAppend(w_->texts().text(79) + QStringLiteral(": ") + fileName());
}

void Commercials::ComViewerDShowNewFrame() {
    if (state_ != State::VideoPlaying) return;
    ComViewer* v = viewer();
    sinceFrame_.start();
    QImage& picture = v->pictureForWrite();
    if (picture.isNull()) {
        // The first frame could not be read ahead: the video's own size, fitted once.
        picture = player_->currentFrame();
        v->fitToView();
    } else {
        player_->copyFrame(picture);
    }
    v->show();
    v->pictureChanged();
}

void Commercials::PosTimerTimer() {
    const qint64 duration = player_->duration();
    gauge("ScreenProg", duration > 0 ? int(std::nearbyint(100.0 * player_->position() / duration)) : 0);
    if (state_ != State::VideoPlaying) return;
    if (sinceFrame_.elapsed() >= VideoPlayer::StallMs) {
        log(QStringLiteral("VideoStalled"), QStringLiteral("The commercial video stalled"));
        videoOut();
    } else if (duration > 0 &&
               playing_.elapsed() > duration * 1000 / VideoPlayer::UnitsPerSecond + OverrunMs) {
        log(QStringLiteral("VideoOverrun"), QStringLiteral("The commercial video ran past its end"));
        videoOut();
    }
}

void Commercials::ComViewerDShowEvent() {
    if (!player_->connected()) return;
    int code = 0;
    while (state_ == State::VideoPlaying && player_->takeEvent(code)) {
        if (code == VideoPlayer::Complete) {
            videoOut();
        } else if (code == VideoPlayer::ErrorAbort) {
            log(QStringLiteral("VideoAborted"), QStringLiteral("The commercial video broke off"),
                player_->errorString());
            videoOut();
        } else if (code == VideoPlayer::Stalled) {
            log(QStringLiteral("VideoStalled"), QStringLiteral("The commercial video stalled"));
            videoOut();
        }
    }
}

void Commercials::videoOut() {
    if (state_ != State::VideoPlaying) return;
    setState(State::VideoOut);
    posTimer_->stop();
    player_->stop();
    player_->disconnectInput();
    ComViewer* v = viewer();
    v->setFilter(ComViewer::Filter::Bicubic);
    v->setTransitionEndHandler([this] { StopVideoTransition(); });
    v->prepareTransition(); // the last frame shown
    v->setPicture(mosaicAsShown());
    v->runTransition(effects_.videoOut, fadeMs("VidFadeOut"), seed());
}

void Commercials::StopVideoTransition() {
    if (state_ != State::VideoOut) return;
    ComViewer* v = viewer();
    v->setTransitionEndHandler({});
    v->setFilter(ComViewer::Filter::None);
    setState(State::Idle);
    showGauge("ComProg", true);
    showGauge("ScreenProg", false);
    v->hide();
    v->freePicture();
    handBack();
    gauge("ScreenProg", 0);
    w_->statusPanels()->setMode(w_->texts().text(133));
    advanceCommercial();
    v->blank();
}

void Commercials::abort() {
    ++run_;
    pictTimer_->stop();
    posTimer_->stop();
    player_->stop();
    player_->disconnectInput();
    if (ComViewer* v = viewer()) {
        v->setTransitionEndHandler({});
        v->cancelTransition();
        v->hide();
        v->setFilter(ComViewer::Filter::None);
        v->freePicture();
    }
    if (state_ == State::Idle) return;
    setState(State::Idle);
    gauge("PictProg", 0);
    gauge("ScreenProg", 0);
    showGauge("ScreenProg", false);
    showGauge("ComProg", true);
}

void Commercials::setState(State state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state);
}

bool Commercials::buildNextMosaic() {
    const quint64 run = run_;
    int k = w_->flags().currentSourceIndex;
    NextInBox(k, w_->sourceLists()->sourceCount(), w_->sourceLists()->sourceChecks());
    w_->flags().currentSourceIndex = k;
    w_->LoadPicture();
    w_->AnalyzeAndInitiate(nullptr);
    return run == run_; // a reset or an exit during the build ends the commercial
}

void Commercials::handBack() {
    // The timeline's side: both clocks, the due flag, one cycle, the countdown; then the booth poll.
    live_->sequence()->commercialEnded();
    live_->intake().start();
}

void Commercials::advanceCommercial() {
    int k = w_->flags().currentCommercialIndex;
    if (k < 0) return;
    NextInBox(k, w_->sourceLists()->commercialCount(), w_->sourceLists()->commercialChecks());
    w_->flags().currentCommercialIndex = k;
}

QImage Commercials::mosaicAsShown() const {
    MosaViewer* mosaic = w_->viewer();
    const qreal dpr = mosaic->devicePixelRatioF();
    QImage out(QSize(int(std::lround(mosaic->width() * dpr)), int(std::lround(mosaic->height() * dpr))),
               QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.setDevicePixelRatio(dpr);
    out.fill(mosaic->background());
    // The viewer alone, not the commercial viewer lying over it.
    mosaic->render(&out, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    out.setDevicePixelRatio(1.0);
    return out;
}

int Commercials::fadeMs(const char* field) const {
    return int(std::lround(ControlValue(w_, field, 4.5) * 1000.0));
}

quint32 Commercials::seed() const {
    return QRandomGenerator::global()->generate();
}

void Commercials::gauge(const char* name, int value) const {
    if (auto* bar = w_->findChild<QProgressBar*>(QLatin1String(name)))
        bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

void Commercials::showGauge(const char* name, bool visible) const {
    if (auto* bar = w_->findChild<QProgressBar*>(QLatin1String(name))) bar->setVisible(visible);
}

void Commercials::log(const QString& key, const QString& english, const QString& detail) {
    QString line = w_->texts().message(key, english) + QStringLiteral(": ") + fileName();
    if (!detail.isEmpty()) line += QStringLiteral(" (") + detail + QLatin1Char(')');
    w_->EventLogAppend(line);
}

QString Commercials::fileName() const {
    return QFileInfo(file_).fileName();
}

} // namespace velmora
