#pragma once
// What the guest server refuses, for the operator's event log. The server reports from its own
// threads; the owner hears by eventsWaiting (queued to its thread) and takes the events. The same
// refusal from the same address is told once a minute: the first at once, the repeats as one event
// that counts them once the minute is over, so 200 idle connections make two lines, not 200. A
// full server is one state whoever knocks: it is told once a minute whatever the address.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <mutex>

class QTimer;

namespace velmora {

class InterfaceTexts;

enum class GuestRefusal {
    TooLarge,
    TooOften,
    NotAPicture,
    Malformed,
    CutShort,
    Stalled,
    ConnectionLimit,
    AddressLimit,
    Busy,
    NotStored,
};

struct GuestEvent {
    GuestRefusal reason = GuestRefusal::TooLarge;
    QString client;
    QString detail; // outside text (a guest's name) or empty
    int count = 1;  // how many refusals this event stands for
};

class GuestEventLog : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 QuietMs = 60'000;
    using Clock = std::function<qint64()>; // milliseconds, never going back

    explicit GuestEventLog(QObject* parent = nullptr, Clock clock = {});

    // Safe on any thread.
    void report(GuestRefusal reason, const QHostAddress& client, const QString& detail = {});
    // What is due, emptied.
    QList<GuestEvent> take();

signals:
    // Events wait: sent once until they are taken.
    void eventsWaiting();

private:
    struct Seen {
        qint64 toldAt = 0;
        int held = 0;
        QString detail;
        QString client; // the latest address held
    };
    using Key = std::pair<int, QString>;

    void collectDue(qint64 now); // under the lock
    void announce();             // under the lock
    void wakeAt(qint64 due);     // under the lock

    Clock clock_;
    std::mutex mutex_;
    std::map<Key, Seen> seen_;
    QList<GuestEvent> waiting_;
    bool announced_ = false;
    bool wakeArmed_ = false;
    QTimer* wake_;
};

// One line for the event log, in the operator's language, outside text escaped.
QString GuestEventText(const InterfaceTexts& texts, const GuestEvent& event);

// A line the guest desk tells from its own threads: a language file's key, the English text and
// the values of its %1..%9. It is put into the operator's language on the UI thread, where the
// language may change.
struct GuestNote {
    const char* key = "";
    const char* english = "";
    QStringList args;
};

// Values that hold a "%2" of their own stay as they are. Without texts: English.
QString GuestNoteText(const InterfaceTexts* texts, const GuestNote& note);

} // namespace velmora
