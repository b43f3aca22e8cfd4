#pragma once
// FFmpeg's own warnings and errors, for the event log. FFmpeg logs on whatever thread it works on,
// so lines are collected under a lock and the owner hears by a queued signal that some wait. At
// most MaxWaiting lines wait; a line like one of the last Remembered is counted, not kept again,
// and the count goes with the next new line. stderr still gets everything, as before.

#include <QObject>
#include <QStringList>
#include <deque>
#include <mutex>

namespace velmora {

class FfmpegLog : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxWaiting = 100;
    static constexpr int Remembered = 64;

    struct Batch {
        QStringList lines;
        int repeats = 0;  // lines left out as exact repeats since the last batch
        int overflow = 0; // new lines left out because too many waited
    };

    // The collector of this process; the first call routes FFmpeg's log through it.
    static FfmpegLog& instance();

    // Safe on any thread. A line as "[context] text", its end of line removed.
    void add(const QString& line);
    // What waits, emptied; take it after linesWaiting (connected queued, it never runs inside FFmpeg).
    Batch take();

signals:
    // New lines wait: sent once until they are taken.
    void linesWaiting();

private:
    FfmpegLog() = default;
    std::mutex mutex_;
    Batch waiting_;
    std::deque<QString> remembered_;
};

} // namespace velmora
