#pragma once
// Where the guest server hands its uploads and asks after them. The server runs on its own
// threads and knows nothing of pictures, the booth folder or the show; the desk decides what an
// upload becomes. Every function is called from the server's threads and must be thread-safe.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace velmora {

// A body the server has streamed to a hidden file of DATA/Guests/Incoming, within the size limit.
struct GuestUpload {
    QString spoolFile; // the desk takes it over: moves it or removes it
    qint64 bytes = 0;
    QHostAddress client;
    QString guestName; // as the guest typed it: outside text, never trusted
};

enum class GuestPhotoState { Waiting, Approved, Rejected, OnTheWall };

struct GuestPhotoStatus {
    GuestPhotoState state = GuestPhotoState::Waiting;
    int queuePlace = -1; // 1 = shown next; -1 when not waiting for the show
    int estimatedWaitSeconds = -1;
    int column = -1; // the cell in the current mosaic, once on the wall; counted from 1, as the
    int row = -1;    // guest's page shows them
};

class GuestDesk {
public:
    enum class Refusal { None, NotAPicture, Busy };
    struct Accepted {
        Refusal refusal = Refusal::None;
        QString id; // unguessable; empty when refused
    };

    virtual ~GuestDesk() = default;
    // Quick: checks what the file is (its first bytes), records it and queues it for decoding.
    virtual Accepted accept(const GuestUpload& upload) = 0;
    virtual std::optional<GuestPhotoStatus> status(const QString& id) const = 0;
    // A JPEG crop of the mosaic around the photo's cell with the cell outlined; empty when the
    // photo is not on the wall.
    virtual QByteArray whereJpeg(const QString& id) const = 0;
};

} // namespace velmora
