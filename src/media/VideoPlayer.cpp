/*
 * Plays a video file with a chain of worker threads. The demuxer reads packets into two queues,
 * the decoders turn them into pictures and sound chunks, and the presenter shows each picture when
 * the clock reaches its time. A seek raises a serial number that travels with every item, so
 * leftovers from before it are recognised and dropped. The control mutex guards the clock and the
 * seek state shared by the threads. Events and new pictures are announced through queued calls on
 * the owner's thread.
 */
#include "media/VideoPlayer.h"

#include "media/AudioFeed.h"
#include "media/MediaInput.h"
#include "media/PlayerQueues.h"

#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace velmora {

using namespace player;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int DecodeErrorLimit = 25; // consecutive failures before a file counts as undecodable

struct Packet {
    PacketPtr packet; // null: end of the input
};

struct Frame {
    QImage image;
    qint64 pts = 0;
    qint64 end = 0;
    bool last = false; // no picture: the stream ended at end
};

// Taken from the steady clock, so a change of the system time cannot look like a stall.
qint64 MsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// One unit is 100 ns, so 400'000 units are 40 ms.
Clock::duration FromUnits(qint64 units) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(units * 100));
}

QString NoAudioText = QStringLiteral("No audio device: videos play without sound");

} // namespace

// One run of the worker threads over the open input; torn down (joined) by stop.
struct Session {
    SerialQueue<Packet> videoPackets{96};
    SerialQueue<Packet> soundPackets{256};
    // Decoded pictures are large, so few may wait. A full queue blocks the video decoder, its
    // packet queue then fills up, and that in turn holds back the demuxer.
    SerialQueue<Frame> frames{3};
    SoundQueue sound{48};
    std::thread demux, videoDecoder, soundDecoder, presenter;
};

// The members down to stallReported belong to the owner's thread, though workers read input, audio
// and owner while they run; these must therefore not be replaced before stopWorkers() has joined
// the threads.
struct VideoPlayer::State {
    VideoPlayer* owner = nullptr;
    QString fileName;
    bool grabbing = true;
    bool audioWanted = false;
    bool audioWarned = false;
    QString error;
    std::unique_ptr<MediaInput> input;
    bool inputRead = false; // packets were read: a start from 0 needs a seek
    std::unique_ptr<AudioFeed> audio;
    std::unique_ptr<Session> session;
    QTimer stallTimer;
    bool stallReported = false;

    // Shared with the workers, under control.
    mutable std::mutex control;
    std::condition_variable controlChanged;
    bool quit = false;
    bool playing = false;
    // Number of the current start or seek; an item with another serial is not shown.
    int serial = 0;
    bool seekPending = false;
    qint64 seekTarget = 0;
    qint64 dropBefore = 0; // frames ending before this (after a seek) are not shown
    bool showNext = false; // announce the next frame even while paused
    bool ended = false;
    bool shownInSerial = false; // a frame since the last start or seek
    // basePts is the picture time that held at baseTime. The two are changed together wherever a
    // running clock is adjusted, or the clock would jump.
    qint64 basePts = 0;
    Clock::time_point baseTime;

    mutable std::mutex frameLock;
    QImage current;
    std::atomic<qint64> position{0};
    std::atomic<qint64> lastFrameMs{0};
    std::atomic<bool> announcePending{false};

    std::mutex eventLock;
    std::deque<int> events;

    // With basePts at 1'000'000, a playing clock reads 1'400'000 after 40 ms, while a paused one
    // stays at 1'000'000.
    qint64 clockAt(Clock::time_point now) const { // under control
        return playing ? basePts + (now - baseTime) / std::chrono::nanoseconds(100) : basePts;
    }

    // The code is queued before the signal is sent, so a receiver that calls takeEvent finds it
    // there. The lock is released first because the receiver takes it too.
    void post(int code) {
        {
            std::lock_guard lock(eventLock);
            events.push_back(code);
        }
        QMetaObject::invokeMethod(
            owner, [o = owner] { emit o->eventPending(); }, Qt::QueuedConnection);
    }

    void present(const Frame& frame) {
        {
            std::lock_guard lock(frameLock);
            current = frame.image;
        }
        position = std::max<qint64>(0, frame.pts);
        lastFrameMs = MsNow();
        // Coalesced: a busy owner thread takes the newest frame, not a backlog of them.
        if (!announcePending.exchange(true))
            QMetaObject::invokeMethod(
                owner,
                [this] {
                    // Cleared before the signal, so a picture that arrives while it is being
                    // handled gets an announcement of its own.
                    announcePending = false;
                    if (grabbing) emit owner->newFrame();
                },
                Qt::QueuedConnection);
    }

    void startWorkers(qint64 from, bool showFirst);
    void stopWorkers();
    void demuxLoop(Session* s);
    void videoLoop(Session* s);
    void soundLoop(Session* s);
    void presentLoop(Session* s);
    void followSound(qint64 soundPts);
};

// Needs the previous workers to be joined, because the input and the decoders are used here
// without a lock. The clock is left paused at from; showFirst makes the presenter show one picture
// all the same.
void VideoPlayer::State::startWorkers(qint64 from, bool showFirst) {
    if (from > 0 || inputRead) input->seek(from);
    inputRead = true;
    avcodec_flush_buffers(input->video());
    if (input->audio()) avcodec_flush_buffers(input->audio());
    int first;
    {
        std::lock_guard lock(control);
        quit = false;
        playing = false;
        seekPending = false;
        first = ++serial;
        dropBefore = from;
        basePts = from;
        baseTime = Clock::now();
        showNext = showFirst;
        shownInSerial = false;
        ended = false;
    }
    session = std::make_unique<Session>();
    Session* s = session.get();
    // New queues begin at serial 0. Raising them to this run's serial before any thread starts
    // makes them refuse items that carry an older one.
    s->videoPackets.flush(first);
    s->soundPackets.flush(first);
    s->frames.flush(first);
    s->sound.flush(first);
    if (audio) audio->attach(&s->sound, [this](qint64 pts) { followSound(pts); });
    s->demux = std::thread([this, s] { demuxLoop(s); });
    s->videoDecoder = std::thread([this, s] { videoLoop(s); });
    // Without an audio output there is no sound decoder, and demuxLoop then keeps sound packets
    // out of the queue nobody would empty.
    if (audio) s->soundDecoder = std::thread([this, s] { soundLoop(s); });
    s->presenter = std::thread([this, s] { presentLoop(s); });
}

// quit is set before anything is woken, so a thread that wakes sees it. Aborting the queues frees
// threads blocked in put or take, which join would otherwise wait for without end. The session
// goes last, since the threads and the audio feed hold pointers into it.
void VideoPlayer::State::stopWorkers() {
    if (!session) return;
    {
        std::lock_guard lock(control);
        quit = true;
        playing = false;
    }
    controlChanged.notify_all();
    Session* s = session.get();
    s->videoPackets.abort();
    s->soundPackets.abort();
    s->frames.abort();
    s->sound.abort();
    for (std::thread* t : {&s->demux, &s->videoDecoder, &s->soundDecoder, &s->presenter})
        if (t->joinable()) t->join();
    if (audio) audio->detach();
    session.reset();
}

void VideoPlayer::State::demuxLoop(Session* s) {
    AVFormatContext* format = input->format();
    const int videoIndex = input->videoStream();
    // -1 matches no packet, so sound packets are released as unwanted when there is no output.
    const int soundIndex = audio ? input->audioStream() : -1;
    int current = 0;
    bool atEnd = false;
    {
        std::lock_guard lock(control);
        current = serial;
    }
    PacketPtr packet = NewPacket();
    for (;;) {
        bool seek = false;
        qint64 target = 0;
        {
            std::unique_lock lock(control);
            // At the end of the input the thread stays alive and sleeps, so a later seek can carry
            // on with the same workers.
            if (atEnd) controlChanged.wait(lock, [&] { return quit || seekPending; });
            if (quit) return;
            if (seekPending) {
                seekPending = false;
                seek = true;
                target = seekTarget;
                // Taken under the same lock as the target, so packets read after the seek carry
                // its serial. Packets read before the seek was noticed still carry the old one and
                // are refused by the flushed queues.
                current = serial;
            }
        }
        if (seek) {
            input->seek(target);
            atEnd = false;
        }
        const int result = av_read_frame(format, packet.get());
        if (result == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (result < 0) {
            // End of file, a truncated file or one that became unreadable: what came so far plays.
            s->videoPackets.put(Packet{}, current);
            if (soundIndex >= 0) s->soundPackets.put(Packet{}, current);
            atEnd = true;
            continue;
        }
        if (packet->stream_index == videoIndex) {
            s->videoPackets.put(Packet{std::move(packet)}, current);
            // The old packet has moved into the queue or was dropped by a refused put, so reading
            // on needs a fresh one.
            packet = NewPacket();
        } else if (packet->stream_index == soundIndex) {
            s->soundPackets.put(Packet{std::move(packet)}, current);
            packet = NewPacket();
        } else {
            av_packet_unref(packet.get());
        }
        if (!packet) return; // out of memory
    }
}

// Turns packets into finished RGB pictures. Conversion happens here and not in the presenter, so
// the time it takes does not delay a picture that is due.
void VideoPlayer::State::videoLoop(Session* s) {
    AVCodecContext* decoder = input->video();
    FramePtr frame = NewFrame();
    FrameConverter converter(input->orientation());
    int current = -1;
    int errors = 0;
    bool failed = false;
    bool decodedAny = false;
    qint64 skipBefore = 0;
    qint64 lastEnd = 0;
    while (auto item = s->videoPackets.take()) {
        const int itemSerial = item->first;
        // The first packet after a seek: the decoder must forget pictures from the old place, and
        // the error count starts again. The very first serial needs no flush, as startWorkers has
        // just done one.
        if (itemSerial != current) {
            if (current >= 0) avcodec_flush_buffers(decoder);
            current = itemSerial;
            errors = 0;
            failed = false;
            std::lock_guard lock(control);
            skipBefore = dropBefore;
            lastEnd = dropBefore;
        }
        // Packets are still taken and thrown away after a failure, so the demuxer does not block
        // on a full queue; a seek clears the state.
        if (failed) continue;
        AVPacket* packet = item->second.packet.get();
        int result = avcodec_send_packet(decoder, packet);
        if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF) ++errors;
        while ((result = avcodec_receive_frame(decoder, frame.get())) >= 0) {
            decodedAny = true;
            // The frame a decoder keeps back till the end may come without a time: it follows the last.
            const qint64 pts = frame->best_effort_timestamp == AV_NOPTS_VALUE
                                   ? lastEnd
                                   : input->videoUnits(frame->best_effort_timestamp);
            const qint64 length =
                frame->pkt_duration > 0 ? input->videoSpan(frame->pkt_duration) : input->frameDuration();
            // After a seek to 1'000'000, a picture at 800'000 lasting 400'000 ends at 1'200'000
            // and is kept. One at 600'000 ends exactly at the target and is dropped without the
            // cost of a conversion.
            const bool wanted = pts + length > skipBefore;
            QImage image = wanted ? converter.convert(frame.get()) : QImage();
            av_frame_unref(frame.get());
            if (!wanted) continue;
            if (image.isNull()) {
                ++errors;
                continue;
            }
            // Only a converted picture clears the count; those skipped ahead of the seek target do
            // not.
            errors = 0;
            lastEnd = std::max(lastEnd, pts + length);
            s->frames.put(Frame{std::move(image), pts, pts + length, false}, current);
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) ++errors;
        // The second case catches an input that ends without one decoded picture, even if it is
        // too short to reach the limit. decodedAny outlives seeks, so a seek close to the end that
        // yields no picture is not a failure.
        if (errors >= DecodeErrorLimit || (!packet && !decodedAny)) {
            failed = true;
            post(ErrorAbort);
            continue;
        }
        // Marks the end with the time at which the last picture stops, so that picture keeps its
        // full length on screen.
        if (!packet) s->frames.put(Frame{{}, lastEnd, lastEnd, true}, current);
    }
}

void VideoPlayer::State::soundLoop(Session* s) {
    AVCodecContext* decoder = input->audio();
    const SoundFormat& out = audio->format();
    // The cast relies on sampleKind using the same numbers as SoundConverter::Sample.
    SoundConverter converter(decoder, out.rate, out.channels, SoundConverter::Sample(out.sampleKind));
    FramePtr frame = NewFrame();
    int current = -1;
    qint64 skipBefore = 0;
    while (auto item = s->soundPackets.take()) {
        const int itemSerial = item->first;
        if (itemSerial != current) {
            if (current >= 0) avcodec_flush_buffers(decoder);
            current = itemSerial;
            std::lock_guard lock(control);
            skipBefore = dropBefore;
        }
        AVPacket* packet = item->second.packet.get();
        avcodec_send_packet(decoder, packet);
        while (avcodec_receive_frame(decoder, frame.get()) >= 0) {
            const qint64 pts = input->audioUnits(frame->best_effort_timestamp);
            QByteArray samples = converter.valid() ? converter.convert(frame.get()) : QByteArray();
            av_frame_unref(frame.get());
            // Sound is judged by its start, unlike pictures: a chunk that begins before the target
            // is dropped whole. An unusable converter gives empty samples, so nothing is queued
            // but the end mark.
            if (samples.isEmpty() || pts < skipBefore) continue;
            s->sound.put(SoundChunk{std::move(samples), pts, false}, current);
        }
        // A sound track that ends or fails never holds the pictures back: its end is announced.
        if (!packet) s->sound.put(SoundChunk{{}, 0, true}, current);
    }
}

// Looks at the first queued picture and decides anew on each round whether to show it, wait or
// drop it. The picture stays in the queue meanwhile, so a seek can flush it away. The calls on the
// frames queue are made without control held.
void VideoPlayer::State::presentLoop(Session* s) {
    const bool withSound = audio != nullptr;
    for (;;) {
        auto head = s->frames.peek();
        std::unique_lock lock(control);
        if (quit) return;
        if (!head) {
            lock.unlock();
            s->frames.waitForItem(Clock::now() + std::chrono::milliseconds(20));
            continue;
        }
        const int itemSerial = head->first;
        const Frame& frame = head->second;
        // Left over from before a seek. drop checks the serial again, so a newer picture that has
        // taken its place stays.
        if (itemSerial != serial) {
            lock.unlock();
            s->frames.drop(itemSerial);
            continue;
        }
        // Shown without regard to the clock, which is how a seek while paused gets its picture.
        if (showNext && !frame.last) {
            showNext = false;
            shownInSerial = true;
            lock.unlock();
            present(frame);
            s->frames.drop(itemSerial);
            continue;
        }
        if (!playing) {
            controlChanged.wait_for(lock, std::chrono::milliseconds(50));
            continue;
        }
        const Clock::time_point now = Clock::now();
        // The clock starts with the first picture, however long decoding it took; and without sound
        // to keep pace with, a clock the decoder cannot follow waits for it rather than skipping.
        const auto behind = now - (baseTime + FromUnits(frame.pts - basePts));
        // Restarting the clock at this picture makes it due now. Without sound, one that is 120 ms
        // behind is shown and the later ones move back with it; with sound, only the first picture
        // after a start or seek does this.
        if (!frame.last && (!shownInSerial || (!withSound && behind > std::chrono::milliseconds(100)))) {
            basePts = frame.pts;
            baseTime = now;
        }
        const Clock::time_point due = baseTime + FromUnits(frame.pts - basePts);
        if (now < due) {
            controlChanged.wait_until(lock, due);
            // Goes round again instead of showing the picture, because a pause, a seek or
            // followSound may have changed the clock during the wait.
            continue;
        }
        if (frame.last) {
            // Sound may run longer than the pictures, so the end is reported only once it has
            // played out.
            if (withSound && !audio->done()) {
                controlChanged.wait_for(lock, std::chrono::milliseconds(20));
                continue;
            }
            ended = true;
            lock.unlock();
            s->frames.drop(itemSerial);
            // The end is the duration, unless the container under-reported it.
            position = std::max(input->duration(), position.load());
            post(Complete);
            continue;
        }
        shownInSerial = true;
        lock.unlock();
        // A frame more than its own length late is skipped when a later one is waiting already.
        const bool late = now - due > FromUnits(frame.end - frame.pts) && s->frames.size() > 1;
        if (!late) present(frame);
        s->frames.drop(itemSerial);
    }
}

// Called on the owner's thread with the time of the sound being heard: the picture clock follows it
// gently, or at once after a jump.
void VideoPlayer::State::followSound(qint64 soundPts) {
    std::lock_guard lock(control);
    if (!playing || ended) return;
    const Clock::time_point now = Clock::now();
    const qint64 drift = soundPts - clockAt(now);
    // Under 5 ms the clock is left alone. A drift of 80 ms is corrected by an eighth, 10 ms, on
    // each call, and more than 500 ms is made up in one step.
    if (std::abs(drift) < 50'000) return;
    basePts = clockAt(now) + (std::abs(drift) > 5'000'000 ? drift : drift / 8);
    baseTime = now;
    // The presenter may be sleeping until a due time that has just moved.
    controlChanged.notify_all();
}

VideoPlayer::VideoPlayer(QObject* parent) : QObject(parent), d_(std::make_unique<State>()) {
    d_->owner = this;
    d_->stallTimer.setInterval(500);
    connect(&d_->stallTimer, &QTimer::timeout, this, [this] {
        State& d = *d_;
        bool watching;
        {
            std::lock_guard lock(d.control);
            watching = d.playing && !d.ended;
        }
        if (!watching) return;
        // The time since the last picture is checked every 500 ms while playing. stallReported
        // limits a stall to one event and is cleared once pictures arrive again.
        const bool stalled = MsNow() - d.lastFrameMs > StallMs;
        if (stalled && !d.stallReported) d.post(Stalled);
        d.stallReported = stalled;
    });
}

// The threads use the State, so they are joined before it is destroyed.
VideoPlayer::~VideoPlayer() {
    d_->stallTimer.stop();
    d_->stopWorkers();
}

// The text is shared by all players in the process; an empty one leaves the current text in place.
void VideoPlayer::setNoAudioText(const QString& text) {
    if (!text.isEmpty()) NoAudioText = text;
}

void VideoPlayer::setFileName(const QString& path) {
    d_->fileName = path;
}

QString VideoPlayer::fileName() const {
    return d_->fileName;
}

void VideoPlayer::setFrameGrabbing(bool on) {
    d_->grabbing = on;
}

// Read by connectInput, so a change takes effect with the next connection.
void VideoPlayer::setAudio(bool on) {
    d_->audioWanted = on;
}

// Starts the workers paused at 0, so the first pictures are already decoded when run() is called.
// A missing sound output does not fail the connection: audio stays null and the video plays
// silently.
bool VideoPlayer::connectInput() {
    disconnectInput();
    State& d = *d_;
    d.error.clear();
    d.input = MediaInput::open(d.fileName, d.audioWanted, d.error);
    if (!d.input) return false;
    d.inputRead = false;
    if (d.audioWanted && d.input->audio()) {
        QString problem;
        d.audio =
            AudioFeed::open(d.input->audio()->sample_rate, d.input->audio()->ch_layout.nb_channels, problem);
        // One message per player is enough, however many files are opened.
        if (!d.audio && !d.audioWarned) {
            d.audioWarned = true;
            emit logMessage(NoAudioText);
        }
    }
    d.position = 0;
    d.startWorkers(0, false);
    return true;
}

// The workers must end before the audio and the input they use are freed. Events still queued are
// dropped, so they are not taken for those of the next file.
void VideoPlayer::disconnectInput() {
    State& d = *d_;
    d.stallTimer.stop();
    d.stopWorkers();
    d.audio.reset();
    d.input.reset();
    std::lock_guard lock(d.eventLock);
    d.events.clear();
}

bool VideoPlayer::connected() const {
    return d_->input != nullptr;
}

bool VideoPlayer::running() const {
    std::lock_guard lock(d_->control);
    return d_->session && d_->playing;
}

// Limits the target to the file's length when that is known, then either starts workers there or
// redirects the running ones. A paused player shows the picture at the new place, while a playing
// one goes on from it.
void VideoPlayer::setPosition(qint64 units) {
    State& d = *d_;
    if (!d.input) return;
    units = std::max<qint64>(0, units);
    if (d.input->duration() > 0) units = std::min(units, d.input->duration());
    d.position = units;
    d.lastFrameMs = MsNow();
    if (!d.session) {
        d.startWorkers(units, true);
        return;
    }
    {
        std::lock_guard lock(d.control);
        // Still at that position with nothing shown (just connected): what is queued is right.
        if (!d.shownInSerial && !d.seekPending && units == d.dropBefore) {
            d.showNext = !d.playing;
            return;
        }
        // From here on, items already on their way are outdated: with the serial going from 4 to
        // 5, the flushed queues refuse a packet marked 4.
        const int next = ++d.serial;
        d.seekPending = true;
        d.seekTarget = units;
        d.dropBefore = units;
        d.basePts = units;
        d.baseTime = Clock::now();
        d.showNext = !d.playing;
        d.shownInSerial = false;
        d.ended = false;
        // Flushed before the demuxer can see the seek, or its first packets after it would go too.
        Session* s = d.session.get();
        s->videoPackets.flush(next);
        s->soundPackets.flush(next);
        s->frames.flush(next);
        s->sound.flush(next);
    }
    d.controlChanged.notify_all();
}

qint64 VideoPlayer::position() const {
    return d_->position;
}

qint64 VideoPlayer::duration() const {
    return d_->input ? d_->input->duration() : 0;
}

void VideoPlayer::run() {
    State& d = *d_;
    if (!d.input) return;
    // After stop() the input is still open, so playback resumes at the last position with new
    // workers.
    if (!d.session) d.startWorkers(d.position, false);
    {
        std::lock_guard lock(d.control);
        if (d.playing) return;
        d.playing = true;
        // The clock counts from now, or the time spent paused would be added to it.
        d.baseTime = Clock::now();
    }
    d.controlChanged.notify_all();
    if (d.audio) d.audio->play();
    // Without this, the pause itself would count as time without a picture and be reported as a
    // stall.
    d.lastFrameMs = MsNow();
    d.stallReported = false;
    d.stallTimer.start();
}

void VideoPlayer::pause() {
    State& d = *d_;
    {
        std::lock_guard lock(d.control);
        if (!d.playing) return;
        // Read while playing is still true; afterwards clockAt would return the old basePts and
        // the time played since would be lost.
        d.basePts = d.clockAt(Clock::now());
        d.playing = false;
    }
    d.controlChanged.notify_all();
    if (d.audio) d.audio->pause();
    d.stallTimer.stop();
}

// Ends the workers but keeps the input and the position, which run() and setPosition() start from
// again.
void VideoPlayer::stop() {
    pause();
    d_->stopWorkers();
}

// Gives out one code per call, oldest first. It can be empty even after eventPending, when
// disconnectInput has cleared the queue in between.
bool VideoPlayer::takeEvent(int& code) {
    std::lock_guard lock(d_->eventLock);
    if (d_->events.empty()) return false;
    code = d_->events.front();
    d_->events.pop_front();
    return true;
}

QString VideoPlayer::errorString() const {
    return d_->error;
}

QImage VideoPlayer::currentFrame() const {
    // The lock covers only the handing over of a QImage that shares its pixels, so the presenter
    // is hardly held up.
    std::lock_guard lock(d_->frameLock);
    return d_->current;
}

bool VideoPlayer::copyFrame(QImage& target) const {
    const QImage frame = currentFrame();
    if (frame.isNull()) return false;
    // A null target takes over the picture as it is. Any other keeps its own size and format, and
    // the picture is stretched to fit without regard to its proportions.
    if (target.isNull() || target.size() == frame.size()) {
        target = target.isNull() ? frame : frame.convertToFormat(target.format());
        return true;
    }
    target = frame.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(target.format());
    return true;
}

QImage VideoPlayer::loadFrame(const QString& path, int index, QString* error) {
    QString problem;
    // Reads from the path alone and touches no player state; a negative index counts as 0.
    QImage frame = ReadFrameAt(path, std::max(0, index), problem);
    if (error) *error = problem;
    return frame;
}

} // namespace velmora
