#pragma once
// Takes booth pictures into the library one at a time, oldest first: a poll finds a JPEG, a short
// wait makes sure it is complete, then it is moved into the library folder (off the caller's
// thread when a runner is given) and queued. Driven from outside (the window's 2 s poll timer and
// 200 ms wait timer), with an injected clock and file operations so every path runs in a test.

#include "PictureQueue.h"
#include "engine/PictureFiles.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

namespace velmora {

struct IntakeSettings {
    QString boothFolder;
    QString libraryFolder; // InitialFolder
    QString copyFolder;
    QString libraryIndexFile; // deleted every refreshRate-th picture
    bool saveCopy = false;    // CBCopy
    int refreshRate = 50;     // RefreshSpin, 25..100
    bool acceptSnapshots = true;
};

// What the intake shows and switches; every hook may be left empty.
struct IntakeHooks {
    std::function<void(const QString&)> log;     // event-log entry
    std::function<QString(int)> text;            // interface text n
    std::function<void(bool on)> pollTimer;      // NewTimer
    std::function<void(bool on)> waitTimer;      // WaitTimer
    std::function<void(int position)> waitBar;   // WaitBar
    std::function<void(int value)> waitProgress; // WaitProg
    std::function<void(const QString&)> mode;    // ModePanel, when a picture starts its wait
    std::function<void()> arrivalOver;           // the picture is taken in or given up
};

class BoothIntake {
public:
    enum State : uint8_t { Idle = 0, Waiting = 1, Queued = 2 };
    using Clock = std::function<qint64()>; // milliseconds, never going back
    // File operations, replaceable in tests; both refuse an existing target.
    struct FileOps {
        std::function<bool(const QString& from, const QString& to, QString* error)> copy; // SafeCopyFile
        std::function<bool(const QString& from, const QString& to, QString* error)> move; // MoveFileSafely
    };

    // How long a picture that could not be copied rests before it is tried again.
    static constexpr qint64 RetryDelayMs = 10'000;
    // Wait rounds for a file that keeps growing before other pictures get their turn.
    static constexpr int MaxGrowingRounds = 30;
    // Wait rounds a file may stay unchanged but incomplete before it counts as damaged.
    static constexpr int MaxIncompleteRounds = 3;

    // Runs work on another thread and done on the caller's thread once work has finished. Without
    // one, both run at once on the caller's thread.
    using Runner = std::function<void(std::function<void()> work, std::function<void()> done)>;

    explicit BoothIntake(PictureQueue& queue, IntakeHooks hooks = {}, Clock clock = {}, FileOps files = {});
    void setRunner(Runner runner) { runner_ = std::move(runner); }

    IntakeSettings& settings() { return settings_; }
    const IntakeSettings& settings() const { return settings_; }

    // The operator moved WaitBar: the position is remembered for restoring.
    void setWaitBar(int position);
    int waitBar() const { return waitBar_; }
    int waitBarPosition() const { return waitBarPosition_; }

    // "Start Dynamics", the end of a commercial: the poll runs (a wait cut off by a reset resumes).
    void start();
    // The start of a still commercial: the poll stops, a running wait goes on.
    void stopPolling();
    // "Reset dynamics": both timers off; the state stays.
    void stop();
    // The end of a pause: a queued picture has had its turn, look for the next.
    void rearm();

    void poll(); // NewTimer, every 2 s
    void tick(); // WaitTimer, every 200 ms

    State state() const { return state_; }
    QString intakePicture() const { return intakePicture_; }
    int intakeCount() const { return intakeCount_; }
    bool pollTimerOn() const { return pollOn_; }
    bool waitTimerOn() const { return waitOn_; }
    // A picture is being moved into the library; the poll and the wait are held until it is done.
    bool transferring() const { return transferring_; }
    // Pictures in the booth folder still to be taken in, as the last poll found them.
    int boothWaiting() const { return boothWaiting_; }
    // The verified copy of a picture taken in with "Save a copy", by its library file name; empty
    // when there is none.
    QString copyOf(const QString& libraryName) const { return copies_.value(libraryName); }

private:
    struct Held { // a booth file passed over until it changes or its retry time comes
        qint64 size = -1;
        qint64 modified = 0;
        qint64 retryAt = 0; // 0: until the file changes
    };

    struct Transfer;
    QString chooseFile();
    bool copyFolderRefused();
    void move();
    void finish(const Transfer& t);
    void failTransfer(const QString& name, const QString& reason, qint64 now);
    void holdBack(const QString& name, qint64 retryAt);
    void backToIdle();
    void setPoll(bool on);
    void setWait(bool on);
    void setBar(int position);
    void log(const QString& s) const {
        if (hooks_.log) hooks_.log(s);
    }
    QString text(int n) const { return hooks_.text ? hooks_.text(n) : QString(); }

    PictureQueue& queue_;
    IntakeHooks hooks_;
    Clock clock_;
    FileOps files_;
    Runner runner_;
    IntakeSettings settings_;

    State state_ = Idle;
    QString intakePicture_;
    qint64 intakeTime_ = 0;
    int intakeCount_ = 0;
    int waitBar_ = 20;
    int waitBarPosition_ = 20;
    bool pollOn_ = false;
    bool waitOn_ = false;
    bool pollAllowed_ = true; // false from a stop until the next start or re-arm
    bool transferring_ = false;
    int boothWaiting_ = 0;
    QString refusedCopyFolder_; // logged once until the setting changes

    // The picture in its wait: what it looked like at the last check.
    qint64 seenSize_ = -1;
    qint64 seenModified_ = 0;
    int growingRounds_ = 0;
    int incompleteRounds_ = 0;
    bool growingLogged_ = false;

    QHash<QString, Held> held_;
    QSet<QString> failureLogged_;    // copy failures already logged
    QHash<QString, QString> copies_; // library name -> verified copy
    IgnoredEntries ignoredEntries_;  // booth entries that are no picture, each logged once
};

} // namespace velmora
