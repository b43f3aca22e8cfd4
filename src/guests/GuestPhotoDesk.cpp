/*
 * Takes guest photos from upload to wall and keeps a ledger of their states. accept moves an
 * upload into the Received folder and queues convert, which leaves a JPEG in Waiting; deliver then
 * writes it to the booth folder, either at once or after approve, while reject has it moved to
 * Rejected. noteLanded records the place on the wall. File work after accept runs on the single
 * thread of worker_, while mutex_ guards the records and settings that other threads read. A
 * change to a record is made under mutex_ together with changed(), and persist writes the ledger
 * after the lock is released.
 */
#include "guests/GuestPhotoDesk.h"

#include "guests/GuestConverter.h"
#include "guests/GuestId.h"
#include "guests/WhereCrop.h"
#include "platform/OneLine.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace velmora {

namespace {

// Subfolders of the guests folder, not states: a photo keeps its file in Waiting until it is
// delivered or rejected by the operator.
constexpr const char* Received = "Received";
constexpr const char* Waiting = "Waiting";
constexpr const char* Rejected = "Rejected";
constexpr qint64 SniffBytes = 64;

// True only while the photo's JPEG lies in Waiting for a decision; approved and rejected photos no
// longer count.
bool converted(const GuestRecord& r) {
    return r.state == GuestRecordState::Waiting;
}

QString uploadName(const QString& id) {
    return id + QStringLiteral(".upload");
}

QString convertedName(const QString& id) {
    return id + QStringLiteral(".jpg");
}

} // namespace

GuestPhotoDesk::GuestPhotoDesk(const QString& guestsFolder, LogSink log, QObject* parent)
    : QObject(parent), guestsFolder_(guestsFolder), log_(std::move(log)) {
    // One thread runs the jobs one at a time in the order they were started, so two jobs never
    // work on the same photo at once. The negative expiry keeps that thread alive between jobs.
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
    for (const char* name : {Received, Waiting, Rejected})
        QDir().mkpath(folder(name));
    // Comes after the folders are made, as it may start conversions that write into them.
    openLedger();
}

GuestPhotoDesk::~GuestPhotoDesk() {
    // Conversions not begun stay "received" in the ledger and are queued again at the next start.
    worker_.clear();
    // A running job uses this object's members, so it has to end before they are destroyed.
    // Approvals and rejections not begun were dropped by clear as well; their photos are still
    // waiting in the ledger.
    worker_.waitForDone();
}

QString GuestPhotoDesk::folder(const char* name) const {
    return guestsFolder_ + QLatin1Char('/') + QLatin1String(name);
}

QString GuestPhotoDesk::ledgerPath() const {
    return guestsFolder_ + QStringLiteral("/uploads.csv");
}

// Called from the worker and from callers' threads; logMutex_ lets one message at a time reach the
// sink.
void GuestPhotoDesk::log(const char* key, const char* english, const QStringList& args) const {
    QMutexLocker lock(&logMutex_);
    if (log_) log_({key, english, args});
}

// Call it with mutex_ held, in the same locked section as the change, so that persist never copies
// rows that do not match their generation.
void GuestPhotoDesk::changed() {
    ++generation_;
}

// Must be called without mutex_, which it takes itself after writeMutex_. The rows are copied
// under mutex_ and written after its release, so a slow disk does not hold up status or counts. If
// generation 7 is being written when a change makes it 8, written_ becomes 7 and the next persist
// writes again; if one write covers several changes, the later calls find nothing new and return.
void GuestPhotoDesk::persist() {
    QMutexLocker writing(&writeMutex_);
    if (ledgerHeld_) return;
    QList<GuestRecord> rows;
    quint64 generation = 0;
    {
        QMutexLocker lock(&mutex_);
        if (generation_ == written_) return;
        generation = generation_;
        rows.reserve(order_.size());
        // order_ gives the rows their order of arrival, which openLedger restores from the file.
        for (const QString& id : order_)
            rows << records_.value(id);
    }
    QString error;
    if (!WriteFileSafely(ledgerPath(), GuestLedgerCsv(rows), &error)) {
        log("GuestLedgerNotWritten", "Guest uploads: the ledger was not written: %1", {error});
        return; // the next change tries again
    }
    written_ = generation;
}

// Runs in the constructor, before other threads can know the desk. A ledger with any problem is
// first renamed, then written anew from its readable rows; if the rename fails, ledgerHeld_ stops
// persist for the whole run.
void GuestPhotoDesk::openLedger() {
    const LedgerRead read = ReadGuestLedger(ledgerPath());
    if (!read.problems.isEmpty()) {
        const QString aside =
            guestsFolder_ +
            QStringLiteral("/uploads-damaged-%1.csv")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")));
        const bool kept = QFile::rename(ledgerPath(), aside);
        const QString problems = OneLine(read.problems.join(QStringLiteral("; ")));
        if (kept)
            log("GuestLedgerSetAside",
                "Guest uploads: the ledger %1 could not be read whole (%2); it is kept as %3 and its "
                "readable "
                "rows are used",
                {ledgerPath(), problems, aside});
        else
            log("GuestLedgerLeft",
                "Guest uploads: the ledger %1 could not be read whole (%2); it is left as it is and not "
                "written this run",
                {ledgerPath(), problems});
        ledgerHeld_ = !kept; // never overwritten without having been set aside
    }
    QStringList requeue;
    {
        QMutexLocker lock(&mutex_);
        for (GuestRecord r : read.records) {
            // convert writes this state to disk before it begins, so finding it here means that
            // the last run ended inside the conversion.
            if (r.state == GuestRecordState::Converting) {
                r.state = GuestRecordState::Rejected;
                r.reason = QStringLiteral("Velmora stopped while converting it");
                QFile::remove(folder(Received) + QLatin1Char('/') + uploadName(r.id));
                log("GuestStoppedConverting", "Guest photo %1 rejected: Velmora stopped while converting it",
                    {r.id});
                changed();
            } else if (r.state == GuestRecordState::Received) {
                requeue << r.id;
            }
            order_ << r.id;
            records_.insert(r.id, r);
        }
        // The old file has been moved away, so a new one is due even if no record was altered.
        if (!read.problems.isEmpty()) changed();
        // Requeued photos hold their places too, since convert gives one back for each.
        queued_ = int(requeue.size());
    }
    persist();
    // Started only now that all records are in place: convert looks its photo up with
    // records_[id], which would create an empty record for a missing id.
    for (const QString& id : requeue)
        worker_.start([this, id] { convert(id); });
}

// Takes over the spool file: it is moved into Received on success and removed on refusal. The
// steps are ordered so that nothing is recorded before the file is in place, and no conversion
// starts before its record exists and persist has run.
GuestDesk::Accepted GuestPhotoDesk::accept(const GuestUpload& upload) {
    const QString client = upload.client.toString();
    // The server tells every refusal, throttled per address; only a cause on this side is added.
    auto refuse = [&](Refusal refusal, const char* key = nullptr, const char* english = nullptr,
                      const QString& value = {}) {
        QFile::remove(upload.spoolFile);
        if (key) log(key, english, {OneLine(client), value});
        return Accepted{refusal, {}};
    };
    QByteArray head;
    {
        QFile spool(upload.spoolFile);
        if (spool.open(QIODevice::ReadOnly)) head = spool.read(SniffBytes);
    }
    // Judged by the first bytes of the content; neither the guest nor the file name has a say in
    // it.
    if (SniffUpload(head) == UploadKind::None) return refuse(Refusal::NotAPicture);

    GuestRecord r;
    r.id = NewGuestId();
    r.time = QDateTime::currentDateTime();
    r.client = client;
    r.name = OneLine(upload.guestName);
    {
        QMutexLocker lock(&mutex_);
        // The check and the increment share one lock, so two uploads arriving together cannot both
        // take the last place. The lock is released before refuse, which removes a file and logs.
        if (queued_ >= MaxQueued) {
            lock.unlock();
            return refuse(Refusal::Busy, "GuestBusyConverting",
                          "Guest upload from %1 refused: %2 photos are still being converted",
                          QString::number(MaxQueued));
        }
        ++queued_;
    }
    const QString taken = folder(Received) + QLatin1Char('/') + uploadName(r.id);
    if (!QFile::rename(upload.spoolFile, taken)) {
        QMutexLocker lock(&mutex_);
        // No convert will run for this upload, so its place is given back here.
        --queued_;
        lock.unlock();
        return refuse(Refusal::Busy, "GuestNotMovedIn",
                      "Guest upload from %1 refused: the upload cannot be moved into %2", folder(Received));
    }
    r.bytes = QFileInfo(taken).size();
    {
        QMutexLocker lock(&mutex_);
        records_.insert(r.id, r);
        order_ << r.id;
        changed();
    }
    persist();
    log("GuestReceived", "Guest photo %1 received from %2, %3 bytes, name \"%4\"",
        {r.id, OneLine(client), QString::number(r.bytes), r.name});
    worker_.start([this, id = r.id] { convert(id); });
    emit countsChanged();
    return {Refusal::None, r.id};
}

// Runs on the worker. The place in queued_ is given back whether the conversion succeeds or not.
void GuestPhotoDesk::convert(const QString& id) {
    {
        QMutexLocker lock(&mutex_);
        records_[id].state = GuestRecordState::Converting;
        changed();
    }
    persist(); // a conversion that brings the program down is not tried again
    const QString upload = folder(Received) + QLatin1Char('/') + uploadName(id);
    const QString jpeg = folder(Waiting) + QLatin1Char('/') + convertedName(id);
    QString reason;
    const bool ok = ConvertGuestPhoto(upload, jpeg, &reason);
    // The upload itself holds what the guest did not mean to send (GPS, comments): it goes.
    QFile::remove(upload);
    bool deliverNow = false;
    GuestRecord r;
    {
        QMutexLocker lock(&mutex_);
        --queued_;
        GuestRecord& rec = records_[id];
        rec.state = ok ? GuestRecordState::Waiting : GuestRecordState::Rejected;
        rec.reason = ok ? QString() : reason;
        changed();
        r = rec;
        deliverNow = ok && !moderate_;
        // Marked busy in the same locked section that makes the photo Waiting; otherwise approve
        // could slip in between and queue a second delivery.
        if (deliverNow) busy_.insert(id);
    }
    persist();
    if (!ok) {
        log("GuestRejected", "Guest photo %1 rejected: %2", {r.id, OneLine(reason)});
    } else if (deliverNow) {
        deliver(id);
        // deliver emits countsChanged itself.
        return;
    } else {
        log("GuestWaiting", "Guest photo %1 is waiting for approval", {r.id});
        emit photoWaiting(id);
    }
    emit countsChanged();
}

// True means only that the delivery is queued. busy_ turns away a second approve or a reject until
// deliver has finished; the result shows later in the record, and a failure is also signalled by
// deliveryFailed.
bool GuestPhotoDesk::approve(const QString& id) {
    QMutexLocker lock(&mutex_);
    const auto it = records_.constFind(id);
    if (it == records_.cend() || !converted(*it) || busy_.contains(id)) return false;
    busy_.insert(id);
    worker_.start([this, id] { deliver(id); });
    return true;
}

// Same conditions as approve, so of the two the first call wins.
bool GuestPhotoDesk::reject(const QString& id) {
    QMutexLocker lock(&mutex_);
    const auto it = records_.constFind(id);
    if (it == records_.cend() || !converted(*it) || busy_.contains(id)) return false;
    busy_.insert(id);
    worker_.start([this, id] { moveToRejected(id); });
    return true;
}

// Runs on the worker, for a photo already in busy_. Any failure ends up in error, and the photo
// then stays Waiting with that text as its reason, so it can be approved again.
void GuestPhotoDesk::deliver(const QString& id) {
    GuestRecord r;
    QString booth;
    {
        QMutexLocker lock(&mutex_);
        r = records_.value(id);
        booth = boothFolder_;
    }
    const QString jpeg = folder(Waiting) + QLatin1Char('/') + convertedName(id);
    const QString name = GuestBoothName(r.time, id);
    QString error;
    QByteArray bytes;
    // A missing booth folder is reported and not created.
    if (booth.isEmpty() || !QFileInfo(booth).isDir()) {
        error = QStringLiteral("the booth folder \"%1\" does not exist").arg(booth);
    } else {
        QFile file(jpeg);
        if (!file.open(QIODevice::ReadOnly))
            error = QStringLiteral("%1 cannot be read: %2").arg(jpeg, file.errorString());
        else
            bytes = file.readAll();
        // Written whole beside its name and renamed: the intake never sees half a photo, and the
        // temporary name (".Guest_....jpg.XXXXXXXX.tmp") is no JPEG name it would take.
        if (error.isEmpty()) WriteFileSafely(booth + QLatin1Char('/') + name, bytes, &error);
    }
    {
        QMutexLocker lock(&mutex_);
        busy_.remove(id);
        GuestRecord& rec = records_[id];
        if (error.isEmpty()) {
            rec.state = GuestRecordState::Approved;
            rec.file = name;
            rec.reason.clear();
        } else {
            rec.reason = error;
        }
        changed();
    }
    persist();
    if (error.isEmpty()) {
        // Removed only after persist: a stop in between leaves a spare JPEG, not a waiting row
        // whose picture is gone.
        QFile::remove(jpeg);
        log("GuestApproved", "Guest photo %1 approved: %2 is in the booth folder", {r.id, name});
    } else {
        log("GuestNotDelivered", "Guest photo %1 not put into the booth folder, it stays waiting: %2",
            {r.id, OneLine(error)});
        emit deliveryFailed(id, error);
    }
    emit countsChanged();
}

// The counterpart of deliver: a failed move also clears busy_ and leaves the photo Waiting, so the
// operator can decide again.
void GuestPhotoDesk::moveToRejected(const QString& id) {
    GuestRecord r;
    {
        QMutexLocker lock(&mutex_);
        r = records_.value(id);
    }
    const QString name = GuestBoothName(r.time, id);
    const QString from = folder(Waiting) + QLatin1Char('/') + convertedName(id);
    const QString to = folder(Rejected) + QLatin1Char('/') + name;
    QDir().mkpath(folder(Rejected));
    // A file already at the target is left alone and counts as a failed move.
    const bool moved = !QFileInfo::exists(to) && QFile::rename(from, to);
    {
        QMutexLocker lock(&mutex_);
        busy_.remove(id);
        GuestRecord& rec = records_[id];
        if (moved) {
            rec.state = GuestRecordState::Rejected;
            rec.file = name;
            rec.reason = QStringLiteral("rejected by the operator");
        } else {
            rec.reason = QStringLiteral("it could not be moved to %1").arg(folder(Rejected));
        }
        changed();
    }
    persist();
    if (moved)
        log("GuestRejectedByOperator", "Guest photo %1 rejected by the operator: kept as %2", {r.id, to});
    else
        log("GuestNotMovedToRejected", "Guest photo %1 could not be moved to %2; it stays waiting",
            {r.id, folder(Rejected)});
    emit countsChanged();
}

// deliver reads the folder once at its start, so a change applies from the next delivery on.
void GuestPhotoDesk::setBoothFolder(const QString& folder) {
    QMutexLocker lock(&mutex_);
    boothFolder_ = folder;
}

// Looked at when a conversion ends: turning moderation off does not release photos that are
// already waiting.
void GuestPhotoDesk::setModerate(bool on) {
    QMutexLocker lock(&mutex_);
    moderate_ = on;
}

// Expects booth file names with the next one first; status derives a photo's place from its
// position here.
void GuestPhotoDesk::setShowQueue(const QStringList& boothOrder, double secondsPerCycle) {
    QMutexLocker lock(&mutex_);
    showQueue_ = boothOrder;
    secondsPerCycle_ = secondsPerCycle;
}

void GuestPhotoDesk::setMosaicSnapshot(const QImage& mosaic, QSize cellSize) {
    QImage copy = mosaic.copy(); // the viewer goes on drawing into its own
    // The copy is made before locking, as it can be large. Image and cell size change under one
    // lock, so whereJpeg never pairs one with the other's predecessor.
    QMutexLocker lock(&mutex_);
    snapshot_ = std::move(copy);
    cellSize_ = cellSize;
}

// Takes column and row counted from 0. File names that carry no guest id, and ids not in the
// records, are ignored.
void GuestPhotoDesk::noteLanded(const QString& fileName, int column, int row) {
    const QString id = GuestIdFromFileName(fileName);
    if (id.isEmpty()) return;
    GuestRecord r;
    {
        QMutexLocker lock(&mutex_);
        const auto it = records_.find(id);
        if (it == records_.end()) return;
        // A photo already on the wall is accepted again and takes its newest place.
        if (it->state != GuestRecordState::Approved && it->state != GuestRecordState::OnTheWall) return;
        it->state = GuestRecordState::OnTheWall;
        it->column = column;
        it->row = row;
        changed();
        r = *it;
    }
    worker_.start([this] { persist(); }); // never a disk write on the show's thread
    log("GuestOnTheWall", "Guest photo %1 is on the wall: column %2, row %3",
        {r.id, QString::number(column + 1), QString::number(row + 1)});
    emit countsChanged();
}

// Reduces the ledger's six states to the four a guest is told: until approval all is Waiting. The
// reason for a rejection is not passed on, and column and row are counted from 1.
std::optional<GuestPhotoStatus> GuestPhotoDesk::status(const QString& id) const {
    QMutexLocker lock(&mutex_);
    const auto it = records_.constFind(id);
    if (it == records_.cend()) return std::nullopt;
    GuestPhotoStatus s;
    switch (it->state) {
    case GuestRecordState::Received:
    case GuestRecordState::Converting:
    case GuestRecordState::Waiting:
        s.state = GuestPhotoState::Waiting;
        break;
    case GuestRecordState::Rejected:
        s.state = GuestPhotoState::Rejected;
        break;
    case GuestRecordState::OnTheWall:
        s.state = GuestPhotoState::OnTheWall;
        s.column = it->column + 1;
        s.row = it->row + 1;
        break;
    case GuestRecordState::Approved: {
        s.state = GuestPhotoState::Approved;
        // Not listed yet: the window has not seen it in the booth folder, so it is last in line.
        s.queuePlace = int(showQueue_.size()) + 1;
        for (int i = 0; i < showQueue_.size(); ++i)
            if (GuestIdFromFileName(showQueue_[i]) == id) {
                s.queuePlace = i + 1;
                break;
            }
        // With 12.5 s per cycle the third photo waits 37.5 s, given as 38. Without a positive
        // cycle time the estimate keeps its default.
        if (secondsPerCycle_ > 0) s.estimatedWaitSeconds = int(std::ceil(s.queuePlace * secondsPerCycle_));
        break;
    }
    }
    return s;
}

// Returns nothing unless the photo is on the wall and a cell size is set. Column 3, row 2 with
// cells of 40 x 30 gives the rectangle at (120, 60).
QByteArray GuestPhotoDesk::whereJpeg(const QString& id) const {
    QImage mosaic;
    QRect cell;
    {
        QMutexLocker lock(&mutex_);
        const auto it = records_.constFind(id);
        if (it == records_.cend() || it->state != GuestRecordState::OnTheWall || cellSize_.isEmpty())
            return {};
        // A QImage shares its pixels, so this is cheap under the lock; a later snapshot replaces
        // snapshot_ and leaves this one as it was for the encoding below.
        mosaic = snapshot_;
        cell = QRect(QPoint(it->column * cellSize_.width(), it->row * cellSize_.height()), cellSize_);
    }
    return WhereJpeg(mosaic, cell);
}

// The numbers overlap: a photo on the wall is approved as well as shown, so received equals
// waiting plus approved plus rejected. With 3 waiting, 2 approved, 4 on the wall and 1 rejected,
// received is 10, approved 6 and shown 4.
GuestPhotoDesk::Counts GuestPhotoDesk::counts() const {
    QMutexLocker lock(&mutex_);
    Counts c;
    for (const GuestRecord& r : records_) {
        ++c.received;
        switch (r.state) {
        case GuestRecordState::Received:
        case GuestRecordState::Converting:
        case GuestRecordState::Waiting:
            ++c.waiting;
            break;
        case GuestRecordState::Approved:
            ++c.approved;
            break;
        case GuestRecordState::OnTheWall:
            ++c.approved;
            ++c.shown;
            break;
        case GuestRecordState::Rejected:
            ++c.rejected;
            break;
        }
    }
    return c;
}

// In order of arrival. Photos still being converted are left out, so the list can be shorter than
// the waiting count; those with a decision under way are still in it.
QStringList GuestPhotoDesk::waitingIds() const {
    QMutexLocker lock(&mutex_);
    QStringList ids;
    for (const QString& id : order_)
        if (converted(records_.value(id))) ids << id;
    return ids;
}

QString GuestPhotoDesk::waitingFile(const QString& id) const {
    {
        QMutexLocker lock(&mutex_);
        const auto it = records_.constFind(id);
        if (it == records_.cend() || !converted(*it)) return {};
    }
    const QString path = folder(Waiting) + QLatin1Char('/') + convertedName(id);
    // The lock is gone by now and the worker may move the file at any time, so the caller must
    // expect that the path no longer opens.
    return QFileInfo::exists(path) ? path : QString();
}

std::optional<GuestRecord> GuestPhotoDesk::record(const QString& id) const {
    QMutexLocker lock(&mutex_);
    const auto it = records_.constFind(id);
    if (it == records_.cend()) return std::nullopt;
    return *it;
}

// Blocks until all jobs are done, so it must not be called from one of them.
void GuestPhotoDesk::finishWork() {
    worker_.waitForDone();
}

} // namespace velmora
