/*
 * Finds a file in the booth folder, checks it at intervals until it has stopped changing and is
 * complete, then moves it to the library folder. poll() takes the state from Idle to Waiting,
 * tick() repeats the check until move() starts a Transfer, and finish() ends in Queued or goes
 * back to Idle; rearm() leaves Queued. A file that fails goes into held_ by name, so the others
 * get their turn. The timers are switched through hooks, and transferring_ keeps both start() and
 * tick() from acting while a move is under way.
 */
#include "BoothIntake.h"

#include "JpegFileCheck.h"
#include "SafeCopy.h"
#include "engine/PictureFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>

namespace velmora {

namespace {

// Counts from the first call, so the values serve only for differences and retry times within one
// run.
qint64 steadyMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// Canonical paths see through links and relative parts. A folder that does not exist has none, so
// it equals nothing, not even itself.
bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// One move into the library (and the copy before it): made on the UI thread, run on a worker,
// finished on the UI thread. The worker touches nothing but these fields and the files.
struct BoothIntake::Transfer {
    QString booth;
    QString target;
    QString copyTarget; // empty: no copy wanted or possible
    QString copyError;  // why no copy was saved
    bool copySaved = false;
    bool moved = false;
    QString moveError;
    bool boothLeft = false; // moved, yet the booth file is still there

    // A failed copy does not stop the move: copyError carries the reason to finish(), which logs
    // it. The copy must come first, because after the move the booth file is normally gone.
    void run(const FileOps& files) {
        if (!copyTarget.isEmpty()) {
            // Verified byte for byte: the reduced picture may later replace the library file.
            copySaved = files.copy(booth, copyTarget, &copyError);
            if (copySaved && !SameFileContents(booth, copyTarget, &copyError)) {
                QFile::remove(copyTarget);
                copySaved = false;
            }
        }
        moved = files.move(booth, target, &moveError);
        if (!moved && copySaved) {
            QFile::remove(copyTarget); // made again with the next try
            copySaved = false;
        }
        boothLeft = moved && QFileInfo::exists(booth);
    }
};

BoothIntake::BoothIntake(PictureQueue& queue, IntakeHooks hooks, Clock clock, FileOps files)
    : queue_(queue), hooks_(std::move(hooks)), clock_(clock ? std::move(clock) : Clock(steadyMs)),
      files_(std::move(files)) {
    // Each operation falls back on its own, so a caller may replace just one of them.
    if (!files_.copy) files_.copy = SafeCopyFile;
    if (!files_.move) files_.move = MoveFileSafely;
}

void BoothIntake::setWaitBar(int position) {
    // The echo of the intake's own change must not overwrite the operator's position.
    if (position == waitBar_) return;
    // setBar() stores its position before it calls the hook, so an echo is equal and has returned
    // above. What gets here becomes the position poll() restores when the booth folder has nothing
    // to take.
    waitBar_ = position;
    waitBarPosition_ = position;
}

void BoothIntake::start() {
    pollAllowed_ = true;
    if (transferring_) return; // its end decides what runs next
    if (state_ == Waiting)
        setWait(true); // a wait cut off by a reset would otherwise never end
    else
        setPoll(true);
}

// A wait still running ends in backToIdle(), which reads pollAllowed_ and so leaves the poll off.
void BoothIntake::stopPolling() {
    pollAllowed_ = false;
    setPoll(false);
}

void BoothIntake::stop() {
    pollAllowed_ = false;
    setPoll(false);
    setWait(false);
}

void BoothIntake::rearm() {
    // Idle and Waiting are left as they are, so a pause ending in the middle of a wait does not
    // drop the picture being checked.
    if (state_ != Queued) return;
    state_ = Idle;
    pollAllowed_ = true;
    setPoll(true);
}

void BoothIntake::poll() {
    if (state_ != Idle) return;
    const QString name = chooseFile();
    if (name.isEmpty()) {
        setBar(waitBarPosition_);
        return;
    }
    state_ = Waiting;
    setBar(2); // one second, whatever the bar showed
    intakePicture_ = settings_.boothFolder + QLatin1Char('/') + name;
    // The first look, which the first check in tick() compares against: a file that changed in
    // between gets another round.
    const QFileInfo info(intakePicture_);
    seenSize_ = info.size();
    seenModified_ = info.lastModified().toMSecsSinceEpoch();
    growingRounds_ = 0;
    incompleteRounds_ = 0;
    growingLogged_ = false;
    intakeTime_ = clock_();
    if (hooks_.mode) hooks_.mode(text(122));
    setWait(true);
    setPoll(false);
}

// Returns the oldest file that is not held back, or an empty name, and counts in boothWaiting_ the
// files still to be taken in. A booth folder that is also the library gives nothing, or the
// pictures taken in would be found again.
QString BoothIntake::chooseFile() {
    const QString& booth = settings_.boothFolder;
    boothWaiting_ = 0;
    if (booth.isEmpty() || !QFileInfo(booth).isDir() || sameFolder(booth, settings_.libraryFolder)) return {};
    const PictureListing listing = ListJpegFiles(booth);
    for (const QString& line : listing.renamed + ignoredEntries_.fresh(listing))
        log(line);
    const QStringList& names = listing.names;
    // Holds of files that have left the folder are dropped, so a new picture under an old name
    // starts afresh.
    for (auto it = held_.begin(); it != held_.end();)
        it = names.contains(it.key()) ? std::next(it) : held_.erase(it);
    for (auto it = failureLogged_.begin(); it != failureLogged_.end();)
        it = names.contains(*it) ? std::next(it) : failureLogged_.erase(it);

    // Oldest first, so the first guests of a burst are not passed over by every later arrival.
    struct Entry {
        qint64 modified;
        QString name;
        qint64 size;
    };
    std::vector<Entry> entries;
    entries.reserve(std::size_t(names.size()));
    for (const QString& n : names) {
        const QFileInfo info(booth + QLatin1Char('/') + n);
        entries.push_back({info.lastModified().toMSecsSinceEpoch(), n, info.size()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.name < b.name;
    });

    const qint64 now = clock_();
    QString chosen;
    for (const Entry& e : entries) {
        const auto held = held_.constFind(e.name);
        if (held != held_.cend()) {
            // A changed file is let go at once, even before its retry time. With retryAt 0, change
            // is the only way out, and such a file is not counted as waiting.
            const bool changed = e.size != held->size || e.modified != held->modified;
            const bool due = held->retryAt != 0 && now >= held->retryAt;
            if (!changed && !due) {
                if (held->retryAt != 0) ++boothWaiting_; // tried again later
                continue;
            }
            held_.erase(held);
        }
        ++boothWaiting_;
        // The loop goes on after the choice, because the later files still have to be counted.
        if (chosen.isEmpty()) chosen = e.name;
    }
    return chosen;
}

bool BoothIntake::copyFolderRefused() {
    const QString& copy = settings_.copyFolder;
    QString clash;
    if (sameFolder(copy, settings_.boothFolder))
        clash = QStringLiteral("the booth folder: every copy would be taken in again");
    else if (sameFolder(copy, settings_.libraryFolder))
        clash = QStringLiteral("the library folder: the copy would take the picture's place");
    if (clash.isEmpty()) {
        // Forgotten once the folder is acceptable, so a later return to the refused one is logged
        // again.
        refusedCopyFolder_.clear();
        return false;
    }
    if (refusedCopyFolder_ != copy) {
        log(QStringLiteral(
                "The copy folder %1 is %2; no copies are saved until another copy folder is chosen")
                .arg(QDir::toNativeSeparators(copy), clash));
        refusedCopyFolder_ = copy;
    }
    return true;
}

void BoothIntake::tick() {
    if (transferring_) return;
    if (state_ != Waiting) {
        setWait(false);
        return;
    }
    const qint64 now = clock_();
    const qint64 elapsed = now - intakeTime_;
    // In tenths of a second: 1000 ms shows as 10.
    if (hooks_.waitProgress) hooks_.waitProgress(int(std::nearbyint(elapsed / 100.0)));
    // Each bar step is half a second: the 2 set by poll() means a check after 1000 ms, about the
    // fifth tick.
    if (elapsed < qint64(waitBar_) * 500) return;

    const QString name = QFileInfo(intakePicture_).fileName();
    JpegFileCheck c = CheckJpegFile(intakePicture_);
    // A file that has vanished is dropped without a word; one that is there but unreadable rests
    // for RetryDelayMs.
    if (c.size < 0) {
        if (QFileInfo::exists(intakePicture_)) {
            log(QStringLiteral("%1 cannot be read (%2); tried again later").arg(name, c.reason));
            holdBack(name, now + RetryDelayMs);
        }
        backToIdle();
        return;
    }
    const bool changed = c.size != seenSize_ || c.modified != seenModified_;
    // Decoding is kept for a file that looks the same as at the last check; one still being
    // written gets another round anyway.
    if (!changed) ConfirmJpegByDecoding(c, intakePicture_);
    seenSize_ = c.size;
    seenModified_ = c.modified;
    if (!changed && c.complete) {
        move();
        return;
    }
    if (changed) {
        ++growingRounds_;
        // Only unchanged rounds in a row count towards damage. growingRounds_ is not reset in
        // turn, so a file that grows in bursts still reaches its limit.
        incompleteRounds_ = 0;
    } else {
        ++incompleteRounds_;
    }
    // Damage found by the check ends the wait at once; a merely incomplete file is given up in its
    // third unchanged round.
    if (!changed && (c.damaged || incompleteRounds_ >= MaxIncompleteRounds)) {
        log(QStringLiteral("%1 is not a readable picture (%2); it stays in the booth folder")
                .arg(name, c.reason));
        holdBack(name, 0);
        // Held as it was checked: a file finished just after the check must count as changed.
        held_[name].size = c.size;
        held_[name].modified = c.modified;
        backToIdle();
        return;
    }
    // With a limit of 30, the 31st round that saw a change gives way, after about 31 seconds at
    // one second a round.
    if (growingRounds_ > MaxGrowingRounds) {
        log(QStringLiteral("%1 is still being written; the other pictures go first").arg(name));
        holdBack(name, now + RetryDelayMs);
        backToIdle();
        return;
    }
    if (!growingLogged_) {
        log(QStringLiteral("%1 is not complete yet; waiting").arg(name));
        growingLogged_ = true;
    }
    intakeTime_ = now; // another round
}

void BoothIntake::move() {
    // The state stays Waiting during the transfer; transferring_ tells the two apart.
    setWait(false);
    const QString booth = intakePicture_;
    const QString name = QFileInfo(booth).fileName();

    const QString target =
        settings_.libraryFolder.isEmpty() ? QString() : FreeFileName(settings_.libraryFolder, name);
    if (target.isEmpty()) {
        failTransfer(name, QStringLiteral("no library folder or no free name"), clock_());
        return;
    }
    auto t = std::make_shared<Transfer>();
    t->booth = booth;
    t->target = target;
    if (settings_.saveCopy && !copyFolderRefused()) {
        // The copy is made from the booth file before it moves; it does not hold up the intake.
        t->copyTarget = settings_.copyFolder.isEmpty() ? QString() : FreeFileName(settings_.copyFolder, name);
        if (t->copyTarget.isEmpty()) t->copyError = QStringLiteral("no copy folder");
    }
    transferring_ = true;
    // The worker gets its own copy of the file operations and shares t, so it never reads the
    // members of the intake. done does use this, so the intake must still exist when the runner
    // calls it.
    auto work = [t, files = files_] { t->run(files); };
    auto done = [this, t] { finish(*t); };
    if (runner_)
        runner_(std::move(work), std::move(done));
    else {
        work();
        done();
    }
}

void BoothIntake::finish(const Transfer& t) {
    transferring_ = false;
    const QString name = QFileInfo(t.booth).fileName();
    if (!t.moved) {
        failTransfer(name, t.moveError, clock_());
        return;
    }
    failureLogged_.remove(name);
    // Keeps the count right until the next poll counts afresh.
    boothWaiting_ = std::max(0, boothWaiting_ - 1);
    const QString libraryName = QFileInfo(t.target).fileName();
    if (!t.copyError.isEmpty())
        log(QStringLiteral("%1 could not be saved in the copy folder (%2)").arg(name, t.copyError));
    if (t.boothLeft) {
        // Taken in already: never take the same file twice.
        log(QStringLiteral("%1 could not be removed from the booth folder").arg(name));
        holdBack(name, 0);
    }
    ++intakeCount_;
    if (t.copySaved) {
        copies_.insert(libraryName, t.copyTarget);
        log(QStringLiteral("%1: %2 (%3)").arg(text(120), name, text(121)));
    } else {
        log(QStringLiteral("%1: %2").arg(text(120), name));
    }
    if (libraryName != name)
        log(QStringLiteral("%1 is already in the library; the new picture is kept as %2")
                .arg(name, libraryName));

    // With a refreshRate of 50 the index goes at pictures 50, 100 and so on; the lower bound of 1
    // prevents a division by zero.
    if (intakeCount_ % std::max(1, settings_.refreshRate) == 0 && !settings_.libraryIndexFile.isEmpty())
        QFile::remove(settings_.libraryIndexFile);

    if (!settings_.acceptSnapshots) {
        // In the library, not queued; the next picture is looked for at once.
        backToIdle();
        return;
    }
    intakePicture_ = t.target;
    queue_.insertBoothPicture(libraryName);
    // poll() does nothing in this state, so no further picture is taken until rearm().
    state_ = Queued;
    if (hooks_.arrivalOver) hooks_.arrivalOver();
}

// Logged once per name, although the move is tried again every ten seconds or so; finish() clears
// the entry on success, chooseFile() when the file is gone.
void BoothIntake::failTransfer(const QString& name, const QString& reason, qint64 now) {
    if (!failureLogged_.contains(name)) {
        log(QStringLiteral("%1 could not be moved into the library folder (%2); it stays in the booth folder "
                           "and is tried again")
                .arg(name, reason));
        failureLogged_.insert(name);
    }
    holdBack(name, now + RetryDelayMs);
    backToIdle();
}

// Records size and time as they are now, which chooseFile() later compares to see whether the file
// has changed.
void BoothIntake::holdBack(const QString& name, qint64 retryAt) {
    const QFileInfo info(settings_.boothFolder + QLatin1Char('/') + name);
    held_.insert(name, Held{info.size(), info.lastModified().toMSecsSinceEpoch(), retryAt});
}

// The hook comes last, so it finds the state and the timers already settled.
void BoothIntake::backToIdle() {
    state_ = Idle;
    setWait(false);
    setPoll(pollAllowed_);
    if (hooks_.arrivalOver) hooks_.arrivalOver();
}

// The hook is called only on a real change, so callers may ask for the same state repeatedly
// without restarting the timer.
void BoothIntake::setPoll(bool on) {
    if (pollOn_ == on) return;
    pollOn_ = on;
    if (hooks_.pollTimer) hooks_.pollTimer(on);
}

void BoothIntake::setWait(bool on) {
    if (waitOn_ == on) return;
    waitOn_ = on;
    if (hooks_.waitTimer) hooks_.waitTimer(on);
}

// Leaves waitBarPosition_ alone: that is the operator's own setting.
void BoothIntake::setBar(int position) {
    if (waitBar_ == position) return;
    waitBar_ = position;
    if (hooks_.waitBar) hooks_.waitBar(position);
}

} // namespace velmora
