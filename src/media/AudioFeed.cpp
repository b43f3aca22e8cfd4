/*
 * Plays decoded sound on the default output device and tells the pictures what time is being
 * heard. open() settles a format and leaves the sink suspended; attach() then starts a 10 ms timer
 * whose feed() moves chunks from the queue into the sink, but only between play() and pause(). The
 * queue's serial ties the state together: when it changes, samples and flags of the old run are
 * dropped. detach() empties the device and forgets the queue, so another attach() can follow.
 */
#include "media/AudioFeed.h"

#include "media/MediaInput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>

namespace velmora::player {

namespace {

constexpr qint64 UnitsPerSecond = 10'000'000;

// Int16 also stands for formats not listed; open() has already replaced Unknown by Int16.
int SampleKind(QAudioFormat::SampleFormat format) {
    switch (format) {
    case QAudioFormat::UInt8:
        return int(SoundConverter::Sample::UInt8);
    case QAudioFormat::Int32:
        return int(SoundConverter::Sample::Int32);
    case QAudioFormat::Float:
        return int(SoundConverter::Sample::Float);
    default:
        return int(SoundConverter::Sample::Int16);
    }
}

} // namespace

std::unique_ptr<AudioFeed> AudioFeed::open(int sourceRate, int sourceChannels, QString& problem) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        problem = QStringLiteral("no audio device");
        return nullptr;
    }
    QAudioFormat format;
    format.setSampleRate(sourceRate > 0 ? sourceRate : 48000);
    // Six source channels on a stereo device give 2, and a count of 0 is raised to 1.
    format.setChannelCount(std::clamp(std::min(sourceChannels, device.maximumChannelCount()), 1, 2));
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    if (format.sampleFormat() == QAudioFormat::Unknown) format.setSampleFormat(QAudioFormat::Int16);
    if (format.sampleRate() <= 0 || format.channelCount() <= 0) {
        problem = QStringLiteral("the audio device offers no usable format");
        return nullptr;
    }

    std::unique_ptr<AudioFeed> feed(new AudioFeed);
    feed->format_.rate = format.sampleRate();
    feed->format_.channels = format.channelCount();
    feed->format_.sampleKind = SampleKind(format.sampleFormat());
    feed->format_.bytesPerFrame = format.bytesPerFrame();
    feed->sink_ = std::make_unique<QAudioSink>(device, format);
    feed->device_ = feed->sink_->start();
    if (!feed->device_ || feed->sink_->error() != QAudio::NoError) {
        problem = QStringLiteral("the audio device cannot be opened");
        return nullptr;
    }
    feed->sink_->suspend();
    feed->timer_.setInterval(10);
    connect(&feed->timer_, &QTimer::timeout, feed.get(), &AudioFeed::feed);
    return feed;
}

AudioFeed::~AudioFeed() {
    timer_.stop();
    if (sink_) sink_->stop();
}

void AudioFeed::attach(SoundQueue* queue, std::function<void(qint64)> clock) {
    queue_ = queue;
    clock_ = std::move(clock);
    // Any other serial in the queue then counts as new, so the first feed() clears what an earlier
    // run left in ended_ and wroteSome_.
    serial_ = -1;
    done_ = false;
    timer_.start();
}

void AudioFeed::detach() {
    timer_.stop();
    queue_ = nullptr;
    clock_ = {};
    pending_.clear();
    playing_ = false;
    // Restarting drops what the device still holds, so a later run does not begin with stale sound.
    sink_->stop();
    // Each start() returns its own QIODevice, so the old pointer must be replaced.
    device_ = sink_->start();
    sink_->suspend();
}

void AudioFeed::play() {
    playing_ = true;
    sink_->resume();
}

void AudioFeed::pause() {
    playing_ = false;
    sink_->suspend();
}

void AudioFeed::feed() {
    if (!queue_) return;
    if (!device_ || sink_->error() == QAudio::FatalError) {
        // The device went away: the pictures go on by the steady clock, silently.
        done_ = true;
        return;
    }
    const int serial = queue_->serial();
    if (serial != serial_) {
        serial_ = serial;
        pending_.clear();
        ended_ = false;
        done_ = false;
        wroteSome_ = false;
    }
    // Tested after the serial, so a change while paused still drops old samples and clears done_.
    if (!playing_) return;
    const qint64 bytesPerSecond = qint64(format_.rate) * format_.bytesPerFrame;
    for (;;) {
        if (pending_.isEmpty() && !ended_) {
            auto chunk = queue_->tryTake();
            if (!chunk) break;
            if (chunk->first != serial_) continue;
            if (chunk->second.end) {
                ended_ = true;
                break;
            }
            pending_ = std::move(chunk->second.samples);
            pendingPts_ = chunk->second.pts;
        }
        if (pending_.isEmpty()) break;
        qint64 space = sink_->bytesFree();
        // Whole frames only: with 4-byte frames, 4098 free bytes become 4096.
        space -= space % format_.bytesPerFrame;
        if (space <= 0) break;
        const qint64 written = device_->write(pending_.constData(), std::min<qint64>(space, pending_.size()));
        if (written <= 0) break;
        // A short write leaves the rest in pending_ for the next pass or tick.
        pending_.remove(0, written);
        // pendingPts_ stays the time of the next unwritten sample: at 48000 Hz and 4 bytes a
        // frame, 1920 bytes add 100,000 units, or 10 ms.
        pendingPts_ += written * UnitsPerSecond / bytesPerSecond;
        wroteSome_ = true;
    }
    const qint64 buffered = std::max<qint64>(0, sink_->bufferSize() - sink_->bytesFree());
    // What the sink still holds is not heard yet: 19,200 buffered bytes at that rate put the clock
    // 100 ms behind pendingPts_.
    if (wroteSome_ && clock_) clock_(pendingPts_ - buffered * UnitsPerSecond / bytesPerSecond);
    if (ended_ && pending_.isEmpty() && (buffered == 0 || sink_->state() == QAudio::IdleState)) done_ = true;
}

} // namespace velmora::player
