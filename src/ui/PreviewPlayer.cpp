/*
 * Connects the sources panel's preview signals to one VideoPlayer and carries its output back:
 * frames to the preview widget, event codes to the panel, log lines to the window. Control comes
 * in through open(), play(), pause(), rewind() and close(). Frames and events are not carried by
 * the player's signals; showFrame() and takeEvents() fetch them when told that something is there.
 */
#include "ui/PreviewPlayer.h"

#include "media/VideoPlayer.h"
#include "ui/SourcesPanel.h"
#include "ui/TForm1.h"
#include "ui/panels/PicturePreview.h"

namespace velmora {

// A child of the panel, with the player a child of this object, so destroying the panel takes both
// along.
PreviewPlayer::PreviewPlayer(TForm1* window, SourcesPanel* panel)
    : QObject(panel), window_(window), panel_(panel), player_(new VideoPlayer(this)) {
    connect(panel, &SourcesPanel::previewOpen, this, &PreviewPlayer::open);
    connect(panel, &SourcesPanel::previewPlay, this, &PreviewPlayer::play);
    connect(panel, &SourcesPanel::previewPause, this, &PreviewPlayer::pause);
    connect(panel, &SourcesPanel::previewStop, this, &PreviewPlayer::rewind);
    connect(window, &TForm1::stopVideoRequested, this, &PreviewPlayer::close);
    connect(player_, &VideoPlayer::newFrame, this, &PreviewPlayer::showFrame);
    connect(player_, &VideoPlayer::eventPending, this, &PreviewPlayer::takeEvents);
    connect(player_, &VideoPlayer::logMessage, window, &TForm1::EventLogAppend);
    // Every player says it in the operator's language, the commercials' one as well.
    connect(window, &TForm1::languageChanged, this, [window] {
        VideoPlayer::setNoAudioText(window->texts().message(
            QStringLiteral("NoAudioDevice"), QStringLiteral("No audio device: videos play without sound")));
    });
}

void PreviewPlayer::open(const QString& path, bool muted) {
    // The old input is let go first, then name, grabbing and sound are set, and only then is the
    // new input connected.
    player_->disconnectInput();
    player_->setFileName(path);
    player_->setFrameGrabbing(true);
    player_->setAudio(!muted);
    // One that cannot be opened leaves the preview as it was; the log says why.
    if (!player_->connectInput()) {
        window_->EventLogAppend(player_->errorString());
        return;
    }
    // Goes to the start without calling run(); playing begins with play().
    player_->setPosition(0);
}

void PreviewPlayer::play() {
    player_->run();
}

void PreviewPlayer::pause() {
    player_->pause();
}

void PreviewPlayer::rewind() {
    // With no input connected there is nothing to rewind, for example after close() or a failed
    // open().
    if (!player_->connected()) return;
    player_->pause();
    player_->setPosition(0);
}

void PreviewPlayer::close() {
    player_->disconnectInput();
}

void PreviewPlayer::showFrame() {
    // Looked up for each frame; while no such widget exists the frame is dropped.
    auto* preview = window_->findChild<PicturePreview*>(QStringLiteral("Previewer"));
    if (!preview) return;
    // Copied at the preview's size: the frame may be far larger than the small view.
    const QImage frame = player_->currentFrame();
    if (frame.isNull()) return;
    // Fitted inside the view with its proportions kept: a 1920 x 1080 frame in a 320 x 240 view
    // becomes 320 x 180.
    preview->setPicture(
        frame.scaled(preview->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PreviewPlayer::takeEvents() {
    int code;
    // Empties the queue, since one signal may stand for several events. code has a value only
    // after takeEvent() returned true.
    while (player_->takeEvent(code))
        panel_->PreviewerDShowEvent(code);
}

} // namespace velmora
