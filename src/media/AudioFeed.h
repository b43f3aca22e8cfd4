#pragma once
// The sound side of the player, living on the owner's thread: the QAudioSink, a timer that moves
// decoded samples into it, and the audio clock the pictures follow while sound plays.

#include "media/PlayerQueues.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class QAudioSink;
class QIODevice;

namespace velmora::player {

struct SoundChunk {
    QByteArray samples;
    qint64 pts = 0; // 100 ns from the first frame
    bool end = false;
};
using SoundQueue = SerialQueue<SoundChunk>;

struct SoundFormat {
    int rate = 48000;
    int channels = 2;
    int sampleKind = 0; // SoundConverter::Sample
    int bytesPerFrame = 4;
};

class AudioFeed : public QObject {
    Q_OBJECT
public:
    // Null, with the reason in problem, when there is no audio device or it cannot be opened.
    static std::unique_ptr<AudioFeed> open(int sourceRate, int sourceChannels, QString& problem);
    ~AudioFeed() override;

    const SoundFormat& format() const { return format_; }

    // The chunks come from queue until detach(); clock receives the time of the sound now heard.
    void attach(SoundQueue* queue, std::function<void(qint64)> clock);
    void detach();
    void play();
    void pause();
    // True once the end chunk went out and the device has played everything; read from any thread.
    bool done() const { return done_.load(); }

private:
    AudioFeed() = default;
    void feed();

    std::unique_ptr<QAudioSink> sink_;
    QIODevice* device_ = nullptr;
    SoundFormat format_;
    QTimer timer_;
    SoundQueue* queue_ = nullptr;
    std::function<void(qint64)> clock_;
    QByteArray pending_;
    qint64 pendingPts_ = 0;
    int serial_ = -1;
    bool ended_ = false;
    bool wroteSome_ = false; // for the current serial: only then the clock means something
    bool playing_ = false;
    std::atomic<bool> done_{false};
};

} // namespace velmora::player
