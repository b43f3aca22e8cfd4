/*
 * Runs the camera tab: it lists the cameras, reads their formats, switches capture on and off,
 * shows the frames and saves timed snapshots. The first activation of the window fills the camera
 * list, a worker reads the chosen camera's formats, and a double-click or a newly picked format
 * starts the capture. Frames are corrected, kept in picture_ and shown, and the snapshot timer
 * writes that same picture. cameraConnected_ says the camera is switched on, frameSinceConnect_
 * that it has delivered a frame. Failures end in Disconnect, which draws the "off" picture.
 */
#include "ui/CameraController.h"

#include "media/CameraCapture.h"
#include "media/FrameCorrections.h"
#include "media/SnapshotFile.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"
#include "ui/panels/PicturePreview.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTime>
#include <QTimer>
#include <QtConcurrent>
#include <cmath>

namespace velmora {

namespace {

// Draws a status dot with a darker rim, centred in a 16 by 16 transparent picture: 2.5 pixels of
// margin on both sides of 11.
QPixmap panelPicture(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return pixmap;
}

} // namespace

CameraController::CameraController(TForm1* window)
    : QObject(window), w_(window), capture_(new CameraCapture(this)), snapshot_(new QTimer(this)) {
    setObjectName(QStringLiteral("CameraController"));
    snapshot_->setObjectName(QStringLiteral("Snapshot"));
    snapshot_->setInterval(60'000);
    connect(snapshot_, &QTimer::timeout, this, &CameraController::SnapshotTimer);

    // The controls are looked up by object name and any of them may be null, which is why they are
    // tested wherever they are used.
    camBox_ = w_->findChild<QComboBox*>(QStringLiteral("CamBox"));
    formatBox_ = w_->findChild<QComboBox*>(QStringLiteral("FormatBox"));
    view_ = w_->findChild<PicturePreview*>(QStringLiteral("CamView"));
    interOn_ = w_->findChild<QAbstractButton*>(QStringLiteral("RBInterOn"));
    mirror_ = w_->findChild<QAbstractButton*>(QStringLiteral("CBMirror"));
    snap_ = w_->findChild<QAbstractButton*>(QStringLiteral("CBSnap"));
    snapEdit_ = w_->findChild<QSpinBox*>(QStringLiteral("SnapEdit"));
    camPanel_ = w_->statusPanels() ? w_->statusPanels()->camPanel() : nullptr;
    setCamPanel(false);

    if (view_) {
        connect(view_, &PicturePreview::doubleClicked, this, &CameraController::CamViewDblClick);
        view_->installEventFilter(this);
    }
    if (snap_) connect(snap_, &QAbstractButton::toggled, this, &CameraController::CBSnapClick);
    if (snapEdit_) connect(snapEdit_, &QSpinBox::valueChanged, this, &CameraController::CBSnapClick);
    if (formatBox_)
        connect(formatBox_, &QComboBox::currentIndexChanged, this, [this] {
            // fillingLists_ is set while the code itself fills or selects in a box, so that this
            // does not pass for the operator's choice and switch the camera on.
            if (!fillingLists_) SetWebcamSize();
        });
    // Another camera brings its own formats; it is switched on by a double-click as at start.
    if (camBox_)
        connect(camBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
            // Selecting the camera whose formats were last asked for changes nothing, so a running
            // capture is not cut off.
            if (fillingLists_ || index < 0 || index == probedSource_) return;
            Disconnect();
            ShowVideoFormats();
        });

    // The watcher reports on this object's thread, so showFormats may touch the widgets although
    // the formats were read on a worker.
    connect(&formatProbe_, &QFutureWatcher<Probe>::finished, this,
            [this] { showFormats(formatProbe_.result()); });
    connect(capture_, &CameraCapture::frameReady, this, &CameraController::CamViewDShowNewFrame);
    connect(capture_, &CameraCapture::failed, this, [this](const QString& reason) {
        cameraFailed(QStringLiteral("CameraNotOpened"), QStringLiteral("The camera could not be switched on"),
                     reason);
    });
    connect(capture_, &CameraCapture::noAnswer, this, [this](int seconds) {
        cameraFailed(QStringLiteral("CameraNotOpened"), QStringLiteral("The camera could not be switched on"),
                     noAnswerText(seconds));
    });
    connect(capture_, &CameraCapture::lost, this, [this](const QString& reason) {
        cameraFailed(QStringLiteral("CameraLost"), QStringLiteral("The camera stopped and was switched off"),
                     reason);
    });

    connect(w_, &TForm1::firstActivation, this, &CameraController::InitiateCam);
    connect(w_, &TForm1::dynamicsToggled, this, [this] { applySnapshotRule(); });
    connect(w_, &TForm1::resetRequested, snapshot_, &QTimer::stop); // the reset ends the show
    connect(w_, &TForm1::languageChanged, this, [this] {
        // Redraws the text in the new language, but only if an "off" picture already stands; a
        // live picture is left alone.
        if (!cameraConnected_ && !picture_.isNull()) drawCameraOff();
    });
}

CameraController::~CameraController() = default;

void CameraController::InitiateCam() {
    // The box gets one entry per source in this order, so its index is also the index into
    // sources_. Connect, ShowVideoFormats and sourceText rely on that.
    sources_ = ListCaptureDevices();
    sources_ += ParseExtraSources(w_->settings().camera.extraSources);
    if (!camBox_) return;
    // Clearing the box and adding its first entry both change the current index, which would start
    // a probe while the list is still being built.
    fillingLists_ = true;
    camBox_->clear();
    for (const CameraSource& s : sources_)
        camBox_->addItem(s.text);
    fillingLists_ = false;
    if (sources_.isEmpty() || sources_.first().text.isEmpty()) return;
    fillingLists_ = true;
    camBox_->setCurrentIndex(0);
    fillingLists_ = false;
    ShowVideoFormats();
}

// The formats are read on a worker: a network camera may take seconds to answer. The camera
// stays off meanwhile, as it does after the list is shown.
void CameraController::ShowVideoFormats() {
    if (!camBox_ || camBox_->currentIndex() < 0 || camBox_->currentIndex() >= sources_.size()) return;
    // Remembered so that showFormats can drop an answer for a camera that is no longer the
    // selected one.
    probedSource_ = camBox_->currentIndex();
    // The worker gets its own copy, since sources_ may be replaced on the window's thread while it
    // runs.
    const CameraSource source = sources_[probedSource_];
    // An earlier device's answer, still to come, is dropped with its watcher's old future.
    formatProbe_.setFuture(QtConcurrent::run([source] {
        Probe probe;
        probe.formats =
            ListCameraFormats(source, &probe.error, CameraCapture::OpenTimeoutMs, &probe.noAnswer);
        return probe;
    }));
}

void CameraController::showFormats(const Probe& probe) {
    if (!camBox_ || camBox_->currentIndex() != probedSource_) return;
    formats_ = probe.formats;
    if (formatBox_) {
        fillingLists_ = true;
        formatBox_->clear();
        for (const CameraFormat& f : formats_)
            formatBox_->addItem(f.text());
        // Must happen before the flag is cleared: otherwise SetWebcamSize would run and switch the
        // camera on merely because its formats were listed.
        formatBox_->setCurrentIndex(FirstOfWidest(formats_));
        fillingLists_ = false;
    }
    if (!probe.error.isEmpty())
        w_->EventLogAppend(
            QStringLiteral("%1: %2 (%3)")
                .arg(w_->texts().message(QStringLiteral("CameraNoFormats"),
                                         QStringLiteral("The camera's video formats are unknown")),
                     sourceText(),
                     probe.noAnswer ? noAnswerText(CameraCapture::OpenTimeoutMs / 1000) : probe.error));
    takeSelectedFormat();
    // With the camera off, this redraws the "off" picture for the new view size. If the operator
    // switched it on while the formats were being read, it keeps running.
    if (!cameraConnected_) Disconnect();
    emit formatsShown();
}

// Without a valid selection the earlier width and height stay in force, and Connect goes on using
// them.
void CameraController::takeSelectedFormat() {
    const int index = formatBox_ ? formatBox_->currentIndex() : -1;
    if (index < 0 || index >= formats_.size()) return;
    cameraWidth_ = formats_[index].width;
    cameraHeight_ = formats_[index].height;
    fitViewHeight();
}

void CameraController::fitViewHeight() {
    if (view_ && cameraWidth_ > 0)
        view_->setFixedHeight(ViewHeightFor(view_->width(), cameraWidth_, cameraHeight_));
}

// The view's width is only known once its tab is laid out, and changes with the window: the height
// follows it, and the "off" picture is drawn again at the new size.
bool CameraController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // Fixing the height causes another resize event in which the width is unchanged; comparing
        // widths keeps that from setting the height again.
        if (resize->size().width() != resize->oldSize().width()) fitViewHeight();
        if (!cameraConnected_ && !picture_.isNull()) drawCameraOff();
    }
    return QObject::eventFilter(watched, event);
}

void CameraController::Connect() {
    if (cameraConnected_) return;
    const int index = camBox_ ? camBox_->currentIndex() : -1;
    if (index < 0 || index >= sources_.size()) return;
    setCamPanel(true);
    CameraFormat format;
    const int f = formatBox_ ? formatBox_->currentIndex() : -1;
    // With no format selected a default one is used, and its size still comes from cameraWidth_
    // and cameraHeight_.
    if (f >= 0 && f < formats_.size()) format = formats_[f];
    format.width = cameraWidth_;
    format.height = cameraHeight_;
    capture_->start(sources_[index], format);
    // Set as soon as the start is requested, before any picture has come. Until the first one
    // arrives, frameSinceConnect_ stays false and no snapshot is taken.
    cameraConnected_ = true;
    frameSinceConnect_ = false;
}

// Can also be called while the camera is off, where it serves to draw the "off" picture. Stopping
// the snapshot timer here means no further snapshot falls due after the switch-off.
void CameraController::Disconnect() {
    setCamPanel(false);
    capture_->stop();
    drawCameraOff();
    snapshot_->stop();
    cameraConnected_ = false;
}

void CameraController::drawCameraOff() {
    // At the view's own size, so the text reads at the size it was drawn.
    QSize size = view_ ? view_->contentsRect().size() : QSize();
    // Before the view has a size, the last picture's size is used, then the camera's. If none is
    // known, picture_ stays null, and the redraws on resize and language change test for that.
    if (size.isEmpty()) size = picture_.size();
    if (size.isEmpty()) size = QSize(cameraWidth_, cameraHeight_);
    if (size.isEmpty()) return;
    picture_ = QImage(size, QImage::Format_RGB32);
    picture_.fill(QColor(72, 72, 72));
    QPainter p(&picture_);
    QFont font = p.font();
    font.setPointSize(16);
    p.setFont(font);
    p.setPen(Qt::white);
    // The line starts 16 pixels above the middle: in a view 240 high, at 240 / 2 - 16 = 104.
    const QRect line(0, size.height() / 2 - 16, size.width(), p.fontMetrics().height());
    p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, w_->texts().text(231));
    p.end();
    if (view_) view_->setPicture(picture_);
}

void CameraController::CamViewDblClick() {
    if (cameraConnected_)
        Disconnect();
    else
        Connect();
}

// Disconnecting first clears cameraConnected_, so the toggle at the end can only switch on.
// Picking a format thus starts the camera even if it was off.
void CameraController::SetWebcamSize() {
    Disconnect();
    takeSelectedFormat();
    CamViewDblClick();
}

void CameraController::CamViewDShowNewFrame() {
    QImage frame = capture_->takeFrame();
    // A frame announced before the switch-off may be delivered after it; dropping it keeps the
    // "off" picture in place.
    if (frame.isNull() || !cameraConnected_) return;
    // The corrections are made before the frame is stored, so the snapshots show them just as the
    // view does.
    if (interOn_ && interOn_->isChecked()) DeinterlaceByLineDoubling(frame);
    if (mirror_ && mirror_->isChecked()) MirrorLeftRight(frame);
    picture_ = std::move(frame);
    frameSinceConnect_ = true;
    if (view_) view_->setPicture(picture_);
}

void CameraController::CBSnapClick() {
    // The box holds seconds and the timer takes milliseconds: 60 becomes 60000.
    if (snapEdit_) snapshot_->setInterval(int(std::nearbyint(snapEdit_->value() * 1000.0)));
    applySnapshotRule();
}

// Snapshots need the show running, the camera on and the box ticked. A timer that already runs is
// not started again, as that would begin its wait anew.
void CameraController::applySnapshotRule() {
    const bool on = w_->flags().dynamicsRunning && cameraConnected_ && snap_ && snap_->isChecked();
    if (!on)
        snapshot_->stop();
    else if (!snapshot_->isActive())
        snapshot_->start();
}

void CameraController::SnapshotTimer() {
    // A camera still opening has no picture of its own: the "off" picture is no guest's photo.
    if (!cameraConnected_ || !frameSinceConnect_ || picture_.isNull()) return;
    // Folder, picture and time are copied here because the worker must not read the window's
    // state, and picture_ may be replaced by the next frame while the file is being written.
    const QString folder = w_->folders().boothFolder;
    const QImage picture = picture_;
    const QTime now = QTime::currentTime();
    // Each snapshot has its own watcher, so a slow write still reports its result when the next
    // one starts. deleteLater is used because the watcher is still sending its signal when the
    // handler runs.
    auto* watcher = new QFutureWatcher<std::pair<QString, QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const auto [path, error] = watcher->result();
        watcher->deleteLater();
        if (path.isEmpty())
            w_->EventLogAppend(QStringLiteral("%1 (%2)").arg(
                w_->texts().message(QStringLiteral("SnapshotFailed"),
                                    QStringLiteral("The snapshot was not saved")),
                error));
        // Sent after a failure too, with an empty path, so receivers have to test it.
        emit snapshotWritten(path);
    });
    watcher->setFuture(QtConcurrent::run([folder, picture, now] {
        QString error;
        QString path = WriteSnapshot(folder, picture, now, &error);
        return std::pair(path, error);
    }));
}

void CameraController::setCamPanel(bool on) {
    if (!camPanel_) return;
    camPanel_->setPixmap(panelPicture(on ? QColor(220, 30, 30) : QColor(128, 128, 128)));
    camPanel_->setProperty("imageIndex", on ? 0 : 1); // "Red" 0, "Gray" 1
}

void CameraController::cameraFailed(const QString& key, const QString& english, const QString& reason) {
    // Disconnect below clears this flag, so a second report for the same capture is not logged
    // again, nor is one that arrives after the operator switched off.
    if (!cameraConnected_) return;
    w_->EventLogAppend(QStringLiteral("%1: %2 (%3)")
                           .arg(w_->texts().message(key, english), sourceText(), reasonText(reason)));
    Disconnect();
}

// FFmpeg's own reasons stay as FFmpeg words them.
QString CameraController::reasonText(const QString& reason) const {
    const InterfaceTexts& t = w_->texts();
    // The capture's own two reasons are fixed texts, recognised here by comparison and replaced by
    // the translated message. The limit is shown in whole seconds.
    if (reason == CameraCapture::stallReason())
        return t.message(QStringLiteral("CameraNoPicture"), QStringLiteral("no picture for %1 seconds"))
            .arg(CameraCapture::StallMs / 1000);
    if (reason == CameraCapture::endReason())
        return t.message(QStringLiteral("CameraStreamEnded"), CameraCapture::endReason());
    return reason;
}

QString CameraController::noAnswerText(int seconds) const {
    return w_->texts()
        .message(QStringLiteral("CameraNoAnswer"), QStringLiteral("no answer within %1 s"))
        .arg(seconds);
}

// Gives an empty text when no camera is selected, so the log lines can be built without a further
// check.
QString CameraController::sourceText() const {
    const int index = camBox_ ? camBox_->currentIndex() : -1;
    return index >= 0 && index < sources_.size() ? sources_[index].text : QString();
}

} // namespace velmora
