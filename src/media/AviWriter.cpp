#include "media/AviWriter.h"

#include "media/AviSink.h"
#include "media/JpegFrame.h"
#include "media/OrderedWorkers.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velmora {

namespace {

int EncoderThreads(int wish) {
    if (wish > 0) return wish;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

} // namespace

struct AviWriter::Impl {
    std::unique_ptr<AviSink> sink;
    std::unique_ptr<OrderedWorkers> encoders; // MJPEG only
    QByteArray lastJpeg; // the frame written last; touched by the encoders' endings alone
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    // A run of the same picture (the frame clock catching up after a stall) is one entry.
    struct Pending {
        QImage frame;
        qint64 index = 0; // of its first frame
        int count = 1;
    };
    std::deque<Pending> queue;
    int capacity = 8;
    bool stopping = false;
    bool open = false;
    std::atomic<bool> broken{false};
    std::atomic<qint64> offered{0}, written{0}, dropped{0};
    QString error; // first failure and the system's words for it; guarded by mutex
    QString cause;
};

AviWriter::AviWriter(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

AviWriter::~AviWriter() {
    close();
}

bool AviWriter::open(const AviWriterOptions& options, QString* error) {
    if (d->open) {
        if (error) *error = QStringLiteral("a recording is already open");
        return false;
    }
    auto sink = std::make_unique<AviSink>();
    QString reason;
    if (!sink->open(options, &reason)) {
        if (error) *error = reason;
        return false;
    }
    d->sink = std::move(sink);
    d->queue.clear();
    d->capacity = std::max(1, options.queueFrames);
    d->stopping = false;
    d->broken = false;
    d->error.clear();
    d->cause.clear();
    d->offered = d->written = d->dropped = 0;
    d->open = true;

    if (d->sink->takesJpeg())
        d->encoders = std::make_unique<OrderedWorkers>(EncoderThreads(options.encoderThreads));

    d->worker = std::thread([this, beforeWrite = options.beforeWrite] {
        Impl& s = *d;
        qint64 lastKey = -1;
        // The owner hears of the first failure only.
        auto fail = [this, &s](const QString& why) {
            {
                std::lock_guard lock(s.mutex);
                if (s.broken) return;
                s.broken = true;
                s.error = why;
                s.cause = s.sink->cause();
            }
            QMetaObject::invokeMethod(
                this, [this, why] { emit failed(why); }, Qt::QueuedConnection);
        };
        for (;;) {
            std::unique_lock lock(s.mutex);
            s.wake.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
            if (s.queue.empty()) break; // stopping, all written
            Impl::Pending pending = std::move(s.queue.front());
            s.queue.pop_front();
            lock.unlock();
            if (s.broken) {
                s.dropped += pending.count;
                continue;
            }
            const QImage frame = std::move(pending.frame);
            const qint64 index = pending.index;
            const int count = pending.count;
            if (beforeWrite) beforeWrite(index);
            // Counted where the frame leaves: on an encoder thread for MJPEG, in the frames' order.
            auto settle = [&s, fail](int packets, const QString& why) {
                if (packets < 0) {
                    ++s.dropped;
                    fail(why);
                } else {
                    s.written += packets;
                }
            };
            if (!s.encoders) {
                for (int i = 0; i < count && !s.broken; ++i) {
                    if (i > 0 && beforeWrite) beforeWrite(index + i);
                    QString why;
                    settle(s.sink->write(frame, index + i, &why), why);
                }
                continue;
            }
            // The same picture again (a still show, or the frame clock catching up after a stall)
            // takes the bytes written just before it instead of a second encoding.
            const bool repeat = frame.cacheKey() == lastKey;
            lastKey = frame.cacheKey();
            // Holds the worker while every encoder is busy, so the queue fills and drops as before.
            s.encoders->run([&s, settle, repeat, frame = std::move(frame), index = index,
                             count = count]() -> OrderedWorkers::Ending {
                QByteArray jpeg;
                QString why;
                const bool encoded =
                    repeat || EncodeJpegFrame(frame, s.sink->jpegSize(), s.sink->jpegQuality(), &jpeg, &why);
                return [&s, settle, repeat, encoded, jpeg = std::move(jpeg), why, index, count]() mutable {
                    if (s.broken) {
                        s.dropped += count;
                        return;
                    }
                    if (!encoded) return settle(-1, why);
                    if (!repeat) s.lastJpeg = std::move(jpeg);
                    for (int i = 0; i < count && !s.broken; ++i)
                        settle(s.sink->writeJpeg(s.lastJpeg, index + i, &why), why);
                };
            });
        }
        if (s.encoders) s.encoders->finish();
    });
    return true;
}

bool AviWriter::isOpen() const {
    return d->open;
}

bool AviWriter::push(const QImage& frame) {
    if (!d->open) return false;
    const qint64 index = d->offered++;
    {
        std::lock_guard lock(d->mutex);
        if (!d->broken && !frame.isNull() && !d->queue.empty() &&
            d->queue.back().frame.cacheKey() == frame.cacheKey() &&
            d->queue.back().index + d->queue.back().count == index) {
            ++d->queue.back().count; // a repeat costs no encoding and no room
            return true;
        }
        if (!d->broken && int(d->queue.size()) < d->capacity && !frame.isNull()) {
            d->queue.push_back({frame, index, 1}); // shares the pixels; the caller's next change detaches
            d->wake.notify_one();
            return true;
        }
    }
    ++d->dropped;
    return false;
}

bool AviWriter::close(QString* error) {
    if (!d->open) return true;
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_one();
    d->worker.join();
    d->encoders.reset();
    d->lastJpeg.clear();
    d->open = false;

    QString why;
    const int tail = d->sink->finish(&why);
    if (tail > 0) d->written += tail;
    d->dropped = d->offered - d->written; // frames an encoder still held when a write failed
    std::lock_guard lock(d->mutex);
    if (tail < 0 && !d->broken) {
        d->broken = true;
        d->error = why;
        d->cause = d->sink->cause();
    }
    d->sink.reset();
    if (d->broken && error) *error = d->error;
    return !d->broken;
}

QString AviWriter::failureCause() const {
    std::lock_guard lock(d->mutex);
    return d->cause;
}

qint64 AviWriter::framesOffered() const {
    return d->offered;
}
qint64 AviWriter::framesWritten() const {
    return d->written;
}
qint64 AviWriter::framesDropped() const {
    return d->dropped;
}

} // namespace velmora
