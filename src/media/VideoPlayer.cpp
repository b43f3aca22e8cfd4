#include "media/VideoPlayer.h"

#include <QStringList>

namespace velmora {

// Placeholder until the decoder lands: nothing opens, so every caller meets the error path.
struct VideoPlayer::State {
    QString fileName;
    QStringList events;
};

VideoPlayer::VideoPlayer(QObject* parent) : QObject(parent), d_(std::make_unique<State>()) {}
VideoPlayer::~VideoPlayer() = default;
void VideoPlayer::setFileName(const QString& path) {
    d_->fileName = path;
}
QString VideoPlayer::fileName() const {
    return d_->fileName;
}
void VideoPlayer::setFrameGrabbing(bool) {}
void VideoPlayer::setAudio(bool) {}
bool VideoPlayer::connectInput() {
    return false;
}
void VideoPlayer::disconnectInput() {}
bool VideoPlayer::connected() const {
    return false;
}
bool VideoPlayer::running() const {
    return false;
}
void VideoPlayer::setPosition(qint64) {}
qint64 VideoPlayer::position() const {
    return 0;
}
qint64 VideoPlayer::duration() const {
    return 0;
}
void VideoPlayer::run() {}
void VideoPlayer::pause() {}
void VideoPlayer::stop() {}
bool VideoPlayer::takeEvent(int&) {
    return false;
}
QString VideoPlayer::errorString() const {
    return QStringLiteral("video playback is not available");
}
QImage VideoPlayer::currentFrame() const {
    return {};
}
bool VideoPlayer::copyFrame(QImage&) const {
    return false;
}
QImage VideoPlayer::loadFrame(const QString&, int, QString* error) {
    if (error) *error = QStringLiteral("video playback is not available");
    return {};
}

} // namespace velmora
