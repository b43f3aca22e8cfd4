/*
 * Runs one commercial at a time as a state machine on the window's thread, while a worker reads
 * the picture and prepares the transitions. ShowCommercial gathers candidates and prepared takes
 * the showable one; a still then goes through the Picture states, a video through the Video
 * states, and both end in Idle and handBack. Timer ticks, player events and transition end
 * handlers drive the steps, so they check state_ to ignore calls that come late. run_ tells a
 * worker's result or a mosaic rebuild that its commercial has been ended meanwhile. Unlike those
 * ends, abort hands nothing back.
 */
#include "ui/Commercials.h"

#include "live/BoothIntake.h"
#include "live/LiveSequence.h"
#include "media/CommercialKinds.h"
#include "media/VideoPlayer.h"
#include "ui/ComViewer.h"
#include "ui/CommercialPreparation.h"
#include "ui/ConsoleState.h"
#include "ui/LiveController.h"
#include "ui/MosaViewer.h"
#include "ui/SettingsBinder.h"
#include "ui/SourceLists.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The position counts: SetTransitionType fills its array in this order, and
// ChooseTransitionEffects receives only the numbers, not the names.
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
    // Switching the show on needs no step here, as commercials start from commercialDue.
    connect(w_, &TForm1::dynamicsToggled, this, [this](bool running) {
        if (!running) stopShow();
    });
    // A language switch writes the show's mode; a commercial on screen keeps naming itself.
    connect(w_, &TForm1::languageChanged, this, [this] {
        if (!live_->sequence()->running()) return; // a stopped show's commercial is on its way out
        if (state_ == State::PictureIn || state_ == State::PictureShown || state_ == State::PictureOut)
            w_->statusPanels()->setMode(w_->texts().text(123));
        else if (state_ == State::VideoPlaying || state_ == State::VideoOut)
            w_->statusPanels()->setMode(w_->texts().text(125));
    });
    // A new choice in one of these lists draws the effects again at once, so effects() follows the
    // console even between commercials.
    for (const char* name : TransitionLists)
        if (auto* box = w_->findChild<QComboBox*>(QLatin1String(name)))
            connect(box, &QComboBox::currentIndexChanged, this, &Commercials::SetTransitionType);
}

Commercials::~Commercials() {
    // The window is half gone by now: only what this object owns is stopped.
    player_->stop();
    player_->disconnectInput();
    if (ComViewer* v = viewer()) {
        // The handler captures this object, so it is cleared before the transition is cancelled
        // and before the object is gone.
        v->setTransitionEndHandler({});
        v->cancelTransition();
    }
}

// Null once the viewer has been destroyed, as viewer_ is a QPointer; the destructor and abort test
// for that because they can run while the window is being torn down.
ComViewer* Commercials::viewer() const {
    return viewer_.data();
}

// Random choices draw from the window's own generator, while the transition seeds come from Qt's
// global one in seed().
void Commercials::SetTransitionType() {
    int items[4] = {};
    for (int i = 0; i < 4; ++i)
        items[i] = int(ControlValue(w_, TransitionLists[i], 0));
    effects_ = ChooseTransitionEffects(items, [this](int n) { return w_->random().next(n); });
}

// Ignored unless the state is Idle, so a second commercialDue cannot disturb a commercial already
// preparing or on screen. The effects are drawn anew for each commercial.
void Commercials::ShowCommercial() {
    if (running() || !viewer()) return;
    SetTransitionType();
    // The list's order from the current item, each item once: those that cannot be shown are
    // passed over for the next.
    QList<CommercialItem> items;
    const int count = w_->sourceLists()->commercialCount();
    const QList<bool> checks = w_->sourceLists()->commercialChecks();
    int k = w_->flags().currentCommercialIndex;
    // The walk ends after count tries, on a negative index or on an index already taken. If
    // NextInBox leads from 2 to 0 and back to 2, the items are 2 and 0. An empty list still goes
    // to the worker, which answers with item -1, and prepared then asks for a new mosaic.
    for (int tries = 0; tries < count && k >= 0; ++tries) {
        if (std::any_of(items.cbegin(), items.cend(), [k](const CommercialItem& i) { return i.index == k; }))
            break;
        items.append({k, w_->sourceLists()->commercialPath(k)});
        NextInBox(k, count, checks);
    }
    // Size, effects and seeds are fixed here on the window's thread, so the worker needs no access
    // to widgets.
    const TransitionPlan plan{effects_, viewer()->deviceSize(), seed(), seed()};
    setState(State::Preparing);
    const quint64 run = ++run_;
    // The sequence and the booth polling are held from here on, before anything is visible.
    // handBack is the counterpart, which is why stopShow calls it even in Preparing.
    live_->sequence()->commercialStarting();
    live_->intake().stopPolling();
    // Opening a video and making a transition's map take a while: the window goes on meanwhile.
    auto* watcher = new QFutureWatcher<PreparedCommercial>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, items] {
        watcher->deleteLater();
        // The state alone is not enough: a commercial started as run 1 and aborted makes run_ 2,
        // and the next one makes it 3. If the first result arrives now, the state is Preparing
        // again, and only the number shows that it is stale.
        if (run == run_ && state_ == State::Preparing) prepared(items, watcher->result());
    });
    // The future is set after the signal is connected, so the finish of a fast worker is not
    // missed. The task gets its own copies of items and plan.
    watcher->setFuture(QtConcurrent::run(PrepareCommercial, items, plan));
}

void Commercials::prepared(const QList<CommercialItem>& items, const PreparedCommercial& result) {
    logSkips(result);
    if (result.item < 0) {
        // As with an empty list: the interlude builds the next mosaic, and the show goes on.
        setState(State::Idle);
        if (!nothingLogged_) {
            const QString folder = w_->folders().commercialsFolder;
            if (!QFileInfo(folder).isDir())
                w_->EventLogAppend(w_->texts().message(QStringLiteral("CommercialsFolderMissing"),
                                                       QStringLiteral("The commercials folder is missing, a "
                                                                      "new mosaic is built instead")) +
                                   QStringLiteral(": ") + folder);
            else
                w_->EventLogAppend(w_->texts().message(
                    QStringLiteral("CommercialsNoneShowable"),
                    QStringLiteral("No commercial can be shown, a new mosaic is built instead")));
            nothingLogged_ = true;
        }
        live_->newMosaicInstead();
        return;
    }
    nothingLogged_ = false;
    // result.item counts within the list captured when the worker started, not within the
    // commercials list, which may have changed since.
    const CommercialItem& item = items.at(result.item);
    // The current index moves to the item really shown, so advanceCommercial goes on from there
    // and not from one that was skipped.
    w_->flags().currentCommercialIndex = item.index;
    file_ = item.path;
    skipLogged_.remove(file_);
    picture_ = result.picture;
    in_ = result.in;
    out_ = result.out;
    if (result.kind == CommercialKind::Still)
        ShowCommercialPicture();
    else
        PrepareCommercialVideo();
}

void Commercials::logSkips(const PreparedCommercial& result) {
    // With the folder gone every file is missing: the one line for the whole list says so.
    const bool folderGone = !QFileInfo(w_->folders().commercialsFolder).isDir();
    for (const CommercialSkip& skip : result.skipped) {
        // Not entered in skipLogged_, so a file that is still missing once the folder is back gets
        // its own line then.
        if (skip.reason == CommercialSkip::Reason::Missing && folderGone) continue;
        // The reason is compared too: a file missing twice gives one line, and if it then turns up
        // but cannot be played, it gives another.
        auto logged = skipLogged_.constFind(skip.path);
        if (logged != skipLogged_.cend() && *logged == int(skip.reason)) continue;
        skipLogged_.insert(skip.path, int(skip.reason));
        const QString name = QFileInfo(skip.path).fileName();
        switch (skip.reason) {
        case CommercialSkip::Reason::UnknownKind:
            log(QStringLiteral("CommercialUnknownKind"),
                QStringLiteral("Commercial skipped, its kind of file is unknown"), name, {});
            break;
        case CommercialSkip::Reason::Missing:
            log(QStringLiteral("CommercialMissing"),
                QStringLiteral("Commercial skipped, the file is missing"), name, {});
            break;
        case CommercialSkip::Reason::Unplayable:
            log(QStringLiteral("VideoNotPlayable"), QStringLiteral("The commercial video cannot be played"),
                name, skip.cause);
            break;
        }
    }
}

// Still sequence.

void Commercials::ShowCommercialPicture() {
    ComViewer* v = viewer();
    setState(State::PictureIn);
    built_ = false;
    gauge("ComProg", 0);
    posTimer_->stop();

    // The viewer first takes a copy of the mosaic, so laying it over the real one changes nothing
    // visible. prepareTransition keeps that as the starting picture, and the picture set after it
    // is the one faded to; swapping these steps would lose the start.
    v->setFilter(ComViewer::Filter::Bicubic);
    v->setPicture(mosaicAsShown());
    v->show();
    v->raise();
    v->prepareTransition();
    v->setPicture(picture_);
    if (picture_.isNull())
        log(QStringLiteral("CommercialUnreadable"), QStringLiteral("The commercial picture cannot be read"));
    picture_ = QImage();
    // The mosaic is rebuilt once the picture covers the screen, so nothing moves meanwhile.
    v->setTransitionEndHandler([this] { pictureInEnded(); });
    v->runTransition(in_, fadeMs("PictFadeIn"));
    w_->statusPanels()->setMode(w_->texts().text(123));
    pictTimer_->start();
}

// Runs the rebuild on the window's thread under the covering picture. When buildNextMosaic returns
// false, abort has already cleaned up, so nothing more may be touched.
void Commercials::pictureInEnded() {
    viewer()->setTransitionEndHandler({});
    if (state_ != State::PictureIn) return;
    setState(State::PictureShown);
    if (!buildNextMosaic()) return;
    // Set only after the build has ended, so a timer tick or stopShow during the build cannot
    // start the transition out to an unfinished mosaic.
    built_ = true;
    PictTimerTimer(); // a display time already over goes on at once
}

void Commercials::PictTimerTimer() {
    const qint64 elapsed = live_->sequence()->phaseElapsed();
    // The gauge counts tenths of a second and PictBar half seconds. At a PictBar of 10 the time is
    // over at 5000 ms, when the gauge value is 50. The time is that of the sequence's phase, so it
    // includes the fade in and the rebuild.
    gauge("PictProg", int(std::nearbyint(elapsed / 100.0)));
    // A show stopped during the rebuild lets the picture go as soon as the new mosaic stands.
    if (elapsed < qint64(ControlValue(w_, "PictBar", 10)) * 500 && live_->sequence()->running()) return;
    // The timer also ticks during the fade in and the rebuild, so the time can be over too early
    // for the way out; a later tick or pictureInEnded tries again.
    if (!built_ || state_ != State::PictureShown) return; // the transition out reveals the new mosaic
    pictureOut();
}

void Commercials::pictureOut() {
    pictTimer_->stop();
    setState(State::PictureOut);
    ComViewer* v = viewer();
    v->setFilter(ComViewer::Filter::Bicubic);
    // stopShow may call this during PictureIn. Replacing the handler then keeps pictureInEnded,
    // and with it a rebuild, from running.
    v->setTransitionEndHandler([this] { ComViewerTransitionStop(); });
    v->prepareTransition(); // a transition in still running goes out from where it stands
    v->setPicture(mosaicAsShown());
    v->runTransition(out_, fadeMs("PictFadeOut"));
}

void Commercials::ComViewerTransitionStop() {
    if (state_ != State::PictureOut) return;
    ComViewer* v = viewer();
    v->setTransitionEndHandler({});
    // Idle is set before handBack, because ShowCommercial refuses a commercialDue that arrives
    // while running() is true.
    setState(State::Idle);
    gauge("PictProg", 0);
    v->hide();
    v->setFilter(ComViewer::Filter::None);
    v->freePicture();
    handBack();
    // As after a video: the panel would otherwise name the still through the live cycles after it.
    w_->statusPanels()->setMode(modeText());
    advanceCommercial();
    // file_ still names the commercial just shown, although advanceCommercial has moved the index
    // on.
    w_->statusPanels()->setStatus(QLatin1Char(' ') + fileName());
    w_->EventLogAppend(w_->texts().text(124) + QStringLiteral(": ") + fileName());
}

// Video sequence.

void Commercials::PrepareCommercialVideo() {
    ComViewer* v = viewer();
    // The first frame stands as a fixed picture through the fade in and the rebuild; the player
    // opens the file only afterwards, in ShowCommercialVideo.
    setState(State::VideoIn);
    built_ = false;
    showGauge("ComProg", false);
    v->setTransitionEndHandler([this] { ComViewerTransitionStop_2(); });
    v->setFilter(ComViewer::Filter::Bicubic);
    v->setPicture(mosaicAsShown());
    v->show();
    v->raise();
    v->prepareTransition();
    v->setPicture(picture_); // read ahead: a video without a first frame never comes this far
    picture_ = QImage();
    v->runTransition(in_, fadeMs("VidFadeIn"));
}

void Commercials::ComViewerTransitionStop_2() {
    if (state_ != State::VideoIn) return;
    viewer()->setTransitionEndHandler({});
    viewer()->setFilter(ComViewer::Filter::None);
    ShowCommercialVideo();
}

// The rebuild comes before playback because it occupies this thread and would hold up the frames.
// The state is already VideoPlaying during it, so built_ is what tells the rebuild from real
// playback.
void Commercials::ShowCommercialVideo() {
    setState(State::VideoPlaying);
    if (!buildNextMosaic()) return;
    built_ = true;
    // stopShow leaves a rebuild alone while built_ is false, so a stop that came during it is
    // carried out here.
    if (!live_->sequence()->running()) { // stopped during the rebuild
        videoOut();
        return;
    }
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
        // The first frame is still on screen and the new mosaic stands, so the usual way out works
        // although nothing was played.
        videoOut();
        return;
    }
    player_->setPosition(0);
    viewer()->update();
    // Both clocks start together with playback, so a video that never delivers a frame is also
    // caught as stalled.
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
    // A frame that arrives after videoOut would overwrite the mosaic being faded to.
    if (state_ != State::VideoPlaying) return;
    ComViewer* v = viewer();
    sinceFrame_.start();
    // A reference to the viewer's own image: frames are copied into it in place, so the viewer has
    // to be told through pictureChanged.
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
    // Position and duration share one unit, so 50 of 200 gives 25 percent. A duration of 0 leaves
    // the gauge at 0 and switches off the overrun test below, so only the stall test remains.
    gauge("ScreenProg", duration > 0 ? int(std::nearbyint(100.0 * player_->position() / duration)) : 0);
    if (state_ != State::VideoPlaying) return;
    // These two limits end a video whose player reports no end. Dividing by UnitsPerSecond turns
    // the duration into milliseconds: a video of 30 seconds gives 30000, and with OverrunMs it may
    // play for 40000.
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
    // The state is tested before each event because videoOut leaves VideoPlaying and disconnects
    // the input; events still waiting are then not taken.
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

// The shared way out for a normal end, an error, a stall, an overrun and a stop. The first call
// moves the state to VideoOut, so a second one cannot restart the transition.
void Commercials::videoOut() {
    if (state_ != State::VideoPlaying && state_ != State::VideoIn) return;
    setState(State::VideoOut);
    posTimer_->stop();
    player_->stop();
    player_->disconnectInput();
    ComViewer* v = viewer();
    v->setFilter(ComViewer::Filter::Bicubic);
    v->setTransitionEndHandler([this] { StopVideoTransition(); });
    v->prepareTransition(); // the last frame shown, or where a transition in stands
    // The rebuilt mosaic after playback, but the old one when stopped during VideoIn, where no
    // rebuild has begun.
    v->setPicture(mosaicAsShown());
    v->runTransition(out_, fadeMs("VidFadeOut"));
}

void Commercials::StopVideoTransition() {
    if (state_ != State::VideoOut) return;
    ComViewer* v = viewer();
    v->setTransitionEndHandler({});
    v->setFilter(ComViewer::Filter::None);
    setState(State::Idle);
    // Undoes the swap made for the video, where ComProg was hidden and ScreenProg shown.
    showGauge("ComProg", true);
    showGauge("ScreenProg", false);
    v->hide();
    v->freePicture();
    handBack();
    gauge("ScreenProg", 0);
    w_->statusPanels()->setMode(modeText());
    advanceCommercial();
    v->blank();
}

void Commercials::abort() {
    // Makes a pending worker result stale and lets a buildNextMosaic that is still on the stack
    // return false. The number changes even when the state is Idle.
    ++run_;
    picture_ = QImage();
    pictTimer_->stop();
    posTimer_->stop();
    player_->stop();
    player_->disconnectInput();
    if (ComViewer* v = viewer()) {
        // Cleared before the cancel, so no end step can run and hand the screen back to the
        // sequence.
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

void Commercials::stopShow() {
    switch (state_) {
    case State::Preparing: // nothing on screen yet
        // The worker is not interrupted; its result is dropped when it arrives.
        ++run_;
        setState(State::Idle);
        handBack();
        break;
    case State::PictureIn:
        pictureOut(); // the mosaic on screen stays: no rebuild for a stopped show
        break;
    case State::PictureShown:
        if (built_) pictureOut(); // else the rebuild's end lets it go
        break;
    case State::VideoIn:
    case State::VideoPlaying:
        if (state_ == State::VideoIn || built_) videoOut();
        break;
    default: // on its way out already
        break;
    }
}

void Commercials::setState(State state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state);
}

bool Commercials::buildNextMosaic() {
    // abort can run while the mosaic is built, so the number is noted before and compared after. A
    // stop through stopShow leaves run_ unchanged here, so callers have to check the sequence's
    // running() themselves.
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
    in_ = out_ = TransitionSetup(); // their maps are large at the event screen's size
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
    // Logical size times the pixel ratio: 1280 x 720 at 1.5 gives 1920 x 1080. A viewer without
    // width or height gives a null image, returned before anything is drawn.
    QImage out(QSize(int(std::lround(mosaic->width() * dpr)), int(std::lround(mosaic->height() * dpr))),
               QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.setDevicePixelRatio(dpr);
    out.fill(mosaic->background());
    // The viewer alone, not the commercial viewer lying over it.
    mosaic->render(&out, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // The ratio was needed to scale the drawing; afterwards the image counts as plain device
    // pixels.
    out.setDevicePixelRatio(1.0);
    return out;
}

// The field holds seconds: 4.5 becomes 4500 ms.
int Commercials::fadeMs(const char* field) const {
    return int(std::lround(ControlValue(w_, field, 4.5) * 1000.0));
}

quint32 Commercials::seed() const {
    return QRandomGenerator::global()->generate();
}

void Commercials::gauge(const char* name, int value) const {
    // QProgressBar ignores a value outside its range, so without the clamp a long phase would
    // leave the bar short of its end.
    if (auto* bar = w_->findChild<QProgressBar*>(QLatin1String(name)))
        bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

void Commercials::showGauge(const char* name, bool visible) const {
    if (auto* bar = w_->findChild<QProgressBar*>(QLatin1String(name))) bar->setVisible(visible);
}

// Names file_, so it fits only once prepared has set it; logSkips passes the name itself because a
// skipped file is not file_.
void Commercials::log(const QString& key, const QString& english, const QString& detail) {
    log(key, english, fileName(), detail);
}

void Commercials::log(const QString& key, const QString& english, const QString& name,
                      const QString& detail) {
    // Gives "text: clip.mp4 (detail)", or "text: clip.mp4" when there is no detail.
    QString line = w_->texts().message(key, english) + QStringLiteral(": ") + name;
    if (!detail.isEmpty()) line += QStringLiteral(" (") + detail + QLatin1Char(')');
    w_->EventLogAppend(line);
}

QString Commercials::modeText() const {
    return ModeText(live_->sequence()->running(), w_->texts());
}

QString Commercials::fileName() const {
    return QFileInfo(file_).fileName();
}

} // namespace velmora
