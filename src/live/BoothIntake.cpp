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

namespace velmora {

namespace {

qint64 steadyMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

BoothIntake::BoothIntake(PictureQueue& queue, IntakeHooks hooks, Clock clock, FileOps files)
    : queue_(queue), hooks_(std::move(hooks)), clock_(clock ? std::move(clock) : Clock(steadyMs)),
      files_(std::move(files)) {
    if (!files_.copy) files_.copy = SafeCopyFile;
    if (!files_.move) files_.move = MoveFileSafely;
}

void BoothIntake::setWaitBar(int position) {
    // The echo of the intake's own change must not overwrite the operator's position.
    if (position == waitBar_) return;
    waitBar_ = position;
    waitBarPosition_ = position;
}

void BoothIntake::start() {
    if (state_ == Waiting)
        setWait(true); // a wait cut off by a reset would otherwise never end
    else
        setPoll(true);
}

void BoothIntake::stopPolling() {
    setPoll(false);
}

void BoothIntake::stop() {
    setPoll(false);
    setWait(false);
}

void BoothIntake::rearm() {
    if (state_ != Queued) return;
    state_ = Idle;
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

QString BoothIntake::chooseFile() {
    const QString& booth = settings_.boothFolder;
    if (booth.isEmpty() || !QFileInfo(booth).isDir() || sameFolder(booth, settings_.libraryFolder)) return {};
    const PictureListing listing = ListJpegFiles(booth);
    for (const QString& line : listing.renamed + ignoredEntries_.fresh(listing))
        log(line);
    const QStringList& names = listing.names;
    for (auto it = held_.begin(); it != held_.end();)
        it = names.contains(it.key()) ? std::next(it) : held_.erase(it);
    for (auto it = failureLogged_.begin(); it != failureLogged_.end();)
        it = names.contains(*it) ? std::next(it) : failureLogged_.erase(it);

    const qint64 now = clock_();
    for (auto n = names.crbegin(); n != names.crend(); ++n) {
        const auto held = held_.constFind(*n);
        if (held != held_.cend()) {
            const QFileInfo info(booth + QLatin1Char('/') + *n);
            const bool changed =
                info.size() != held->size || info.lastModified().toMSecsSinceEpoch() != held->modified;
            const bool due = held->retryAt != 0 && now >= held->retryAt;
            if (!changed && !due) continue;
            held_.erase(held);
        }
        return *n;
    }
    return {};
}

void BoothIntake::tick() {
    if (state_ != Waiting) {
        setWait(false);
        return;
    }
    const qint64 now = clock_();
    const qint64 elapsed = now - intakeTime_;
    if (hooks_.waitProgress) hooks_.waitProgress(int(std::nearbyint(elapsed / 100.0)));
    if (elapsed < qint64(waitBar_) * 500) return;

    const QString name = QFileInfo(intakePicture_).fileName();
    JpegFileCheck c = CheckJpegFile(intakePicture_);
    if (c.size < 0) {
        if (QFileInfo::exists(intakePicture_)) {
            log(QStringLiteral("%1 cannot be read (%2); tried again later").arg(name, c.reason));
            holdBack(name, now + RetryDelayMs);
        }
        backToIdle();
        return;
    }
    const bool changed = c.size != seenSize_ || c.modified != seenModified_;
    if (!changed) ConfirmJpegByDecoding(c, intakePicture_);
    seenSize_ = c.size;
    seenModified_ = c.modified;
    if (!changed && c.complete) {
        move();
        return;
    }
    if (changed) {
        ++growingRounds_;
        incompleteRounds_ = 0;
    } else {
        ++incompleteRounds_;
    }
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
    setWait(false);
    const QString booth = intakePicture_;
    const QString name = QFileInfo(booth).fileName();
    const qint64 now = clock_();

    QString error;
    const QString target =
        settings_.libraryFolder.isEmpty() ? QString() : FreeFileName(settings_.libraryFolder, name);
    if (target.isEmpty()) {
        failTransfer(name, QStringLiteral("no library folder or no free name"), now);
        return;
    }

    // The copy is made from the booth file before it moves; it does not hold up the intake.
    bool copySaved = false;
    QString copyTarget;
    if (settings_.saveCopy) {
        copyTarget = settings_.copyFolder.isEmpty() ? QString() : FreeFileName(settings_.copyFolder, name);
        copySaved = !copyTarget.isEmpty() && files_.copy(booth, copyTarget, &error);
    }

    if (!files_.move(booth, target, &error)) {
        if (copySaved) QFile::remove(copyTarget); // made again with the next try
        failTransfer(name, error, now);
        return;
    }
    failureLogged_.remove(name);
    const QString libraryName = QFileInfo(target).fileName();
    if (settings_.saveCopy && !copySaved)
        log(QStringLiteral("%1 could not be saved in the copy folder (%2)")
                .arg(name, error.isEmpty() ? QStringLiteral("no copy folder") : error));
    if (QFileInfo::exists(booth)) {
        // Taken in already: never take the same file twice.
        log(QStringLiteral("%1 could not be removed from the booth folder").arg(name));
        holdBack(name, 0);
    }
    ++intakeCount_;
    if (copySaved)
        log(QStringLiteral("%1: %2 (%3)").arg(text(120), name, text(121)));
    else
        log(QStringLiteral("%1: %2").arg(text(120), name));
    if (libraryName != name)
        log(QStringLiteral("%1 is already in the library; the new picture is kept as %2")
                .arg(name, libraryName));

    if (intakeCount_ % std::max(1, settings_.refreshRate) == 0 && !settings_.libraryIndexFile.isEmpty())
        QFile::remove(settings_.libraryIndexFile);

    if (!settings_.acceptSnapshots) {
        // In the library, not queued; the next picture is looked for at once.
        backToIdle();
        return;
    }
    intakePicture_ = target;
    queue_.insertBoothPicture(libraryName);
    state_ = Queued;
}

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

void BoothIntake::holdBack(const QString& name, qint64 retryAt) {
    const QFileInfo info(settings_.boothFolder + QLatin1Char('/') + name);
    held_.insert(name, Held{info.size(), info.lastModified().toMSecsSinceEpoch(), retryAt});
}

void BoothIntake::backToIdle() {
    state_ = Idle;
    setWait(false);
    setPoll(true);
}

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

void BoothIntake::setBar(int position) {
    if (waitBar_ == position) return;
    waitBar_ = position;
    if (hooks_.waitBar) hooks_.waitBar(position);
}

} // namespace velmora
