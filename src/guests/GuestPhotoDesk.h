#pragma once
// The desk behind the guest server: takes over each upload, converts it on a worker of its own,
// holds it for the operator when moderation is on, and hands approved photos to the booth folder,
// from where the booth intake takes them into the show like any booth photo. It answers the
// guests' "find your photo" from its records and from what the window tells it of the show.
//
// Threads: accept, status and whereJpeg come from the server's threads; the setters, approve,
// reject and noteLanded from the UI thread. File work (conversion, delivery, the ledger) runs on
// the desk's one worker, so neither the server nor the show ever waits for a disk. Signals are
// emitted from any of these threads; receivers in the UI thread get them queued.
//
// DATA/Guests holds Received/ (uploads taken over, waiting for the worker), Waiting/ (converted,
// waiting for the operator or a booth folder), Rejected/ (kept, never deleted) and uploads.csv.

#include "guests/GuestDesk.h"
#include "guests/GuestEventLog.h"
#include "guests/GuestLedger.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QThreadPool>
#include <functional>

namespace velmora {

class GuestPhotoDesk : public QObject, public GuestDesk {
    Q_OBJECT
public:
    // Receives one event-log line at a time, never two at once, from any thread.
    using LogSink = std::function<void(const GuestNote& note)>;

    // Conversions queued at most; beyond them an upload is refused as Busy.
    static constexpr int MaxQueued = 50;

    // Reads the ledger back: photos still queued are queued again, one cut off in its conversion
    // is rejected (it may be what stopped the program). A ledger that cannot be read whole is
    // reported, set aside under a new name and its readable rows kept.
    explicit GuestPhotoDesk(const QString& guestsFolder, LogSink log = {}, QObject* parent = nullptr);
    ~GuestPhotoDesk() override;

    Accepted accept(const GuestUpload& upload) override;
    std::optional<GuestPhotoStatus> status(const QString& id) const override;
    QByteArray whereJpeg(const QString& id) const override;

    // From the UI thread.
    void setBoothFolder(const QString& folder);
    void setModerate(bool on);
    // The booth photos still to be shown, next first (their file names), and the seconds one show
    // cycle takes: the place in the queue and the wait a guest is told.
    void setShowQueue(const QStringList& boothOrder, double secondsPerCycle);
    // The mosaic as shown and the size of its cells; the desk keeps its own copy.
    void setMosaicSnapshot(const QImage& mosaic, QSize cellSize);
    // A picture landed in the mosaic (the live side's signal); pictures not the desk's are ignored.
    void noteLanded(const QString& fileName, int column, int row);

    // A converted photo waiting for the operator goes to the booth folder, or to Rejected/. False
    // when the photo is not waiting (unknown, still converting, already on its way).
    bool approve(const QString& id);
    bool reject(const QString& id);

    struct Counts {
        int received = 0; // every upload taken
        int waiting = 0;  // queued, converting, or waiting for the operator
        int approved = 0; // handed to the booth folder, shown or not
        int rejected = 0; // by the operator or because they are no usable picture
        int shown = 0;    // landed in the mosaic
        bool operator==(const Counts&) const = default;
    };
    Counts counts() const;
    // Converted photos waiting for the operator, first come first.
    QStringList waitingIds() const;
    // The converted JPEG of a waiting photo (for its thumbnail); empty when there is none.
    QString waitingFile(const QString& id) const;
    std::optional<GuestRecord> record(const QString& id) const;

    // Waits until the worker has done everything queued so far (tests, closing).
    void finishWork();

    QString ledgerPath() const;

signals:
    void photoWaiting(const QString& id);
    void countsChanged();
    // An approved photo could not be put into the booth folder; it stays waiting.
    void deliveryFailed(const QString& id, const QString& reason);

private:
    void convert(const QString& id);
    void deliver(const QString& id);
    void moveToRejected(const QString& id);
    // Writes the ledger if it changed since the last write; the newest state always wins.
    void persist();
    void changed(); // under mutex_: the ledger needs a write
    void log(const char* key, const char* english, const QStringList& args) const;
    void openLedger();
    QString folder(const char* name) const;

    const QString guestsFolder_;
    LogSink log_;
    mutable QMutex logMutex_;

    mutable QMutex mutex_; // everything below
    QHash<QString, GuestRecord> records_;
    QStringList order_;  // ids, first come first
    QSet<QString> busy_; // photos the worker is moving
    int queued_ = 0;
    QString boothFolder_;
    bool moderate_ = true;
    QStringList showQueue_;
    double secondsPerCycle_ = 0;
    QImage snapshot_;
    QSize cellSize_;
    quint64 generation_ = 0;

    QMutex writeMutex_;
    quint64 written_ = 0;
    bool ledgerHeld_ = false; // a damaged ledger that could not be set aside

    QThreadPool worker_; // one thread; last, so it stops before the state it works on goes
};

} // namespace velmora
