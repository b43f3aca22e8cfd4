/*
 * Gathers refusals under one mutex and hands them to the owner in batches. report() either appends
 * an event to waiting_ or holds it as a count in seen_; collectDue() later turns held counts into
 * events, whether reached from report(), take() or the wake timer. The signal and the timer start
 * are queued to the object's own thread, so that thread must run an event loop. The two text
 * functions at the end work without the log.
 */
#include "guests/GuestEventLog.h"

#include "config/LanguageFile.h"
#include "platform/OneLine.h"

#include <QElapsedTimer>
#include <QTimer>
#include <utility>

namespace velmora {

namespace {

// The timer is never deleted, so a late call during program exit still has a clock.
qint64 SteadyMs() {
    static QElapsedTimer* since = [] {
        auto* t = new QElapsedTimer;
        t->start();
        return t;
    }();
    return since->elapsed();
}

} // namespace

GuestEventLog::GuestEventLog(QObject* parent, Clock clock)
    : QObject(parent), clock_(clock ? std::move(clock) : Clock(SteadyMs)), wake_(new QTimer(this)) {
    wake_->setSingleShot(true);
    connect(wake_, &QTimer::timeout, this, [this] {
        std::lock_guard lock(mutex_);
        // Cleared first, so collectDue can arm the timer again, also when it fired a little early
        // and nothing is due yet.
        wakeArmed_ = false;
        collectDue(clock_());
    });
}

void GuestEventLog::report(GuestRefusal reason, const QHostAddress& client, const QString& detail) {
    std::lock_guard lock(mutex_);
    const qint64 now = clock_();
    // Must come before the lookup: it tells the repeats of a minute already over and erases
    // entries that have gone quiet.
    collectDue(now);
    const QString address = client.toString();
    const bool anyAddress = reason == GuestRefusal::ConnectionLimit;
    Seen& seen = seen_[{int(reason), anyAddress ? QString() : address}];
    if (seen.toldAt > 0 && now - seen.toldAt < QuietMs) {
        ++seen.held;
        seen.detail = detail;
        seen.client = address;
        wakeAt(seen.toldAt + QuietMs);
        return;
    }
    // A toldAt of 0 means not told yet, so a clock reading of 0 is stored as 1.
    seen = {now > 0 ? now : 1, 0, {}, {}};
    waiting_.append({reason, address, detail, 1});
    announce();
}

QList<GuestEvent> GuestEventLog::take() {
    std::lock_guard lock(mutex_);
    collectDue(clock_());
    // collectDue may just have queued a signal for the events returned here, so a receiver can be
    // called and find the list empty.
    announced_ = false;
    return std::exchange(waiting_, {});
}

void GuestEventLog::collectDue(qint64 now) {
    qint64 nextDue = -1;
    for (auto it = seen_.begin(); it != seen_.end();) {
        Seen& seen = it->second;
        if (now - seen.toldAt < QuietMs) {
            if (seen.held > 0 && (nextDue < 0 || seen.toldAt + QuietMs < nextDue))
                nextDue = seen.toldAt + QuietMs;
            ++it;
        } else if (seen.held > 0) {
            // Told at 1000 with repeats at 5000 and 30000: from 61000 on, one event with count 2
            // goes out and a new quiet minute starts.
            waiting_.append({GuestRefusal(it->first.first), seen.client, seen.detail, seen.held});
            seen = {now, 0, {}, {}};
            ++it;
        } else {
            it = seen_.erase(it);
        }
    }
    if (!waiting_.isEmpty()) announce();
    if (nextDue >= 0) wakeAt(nextDue);
}

void GuestEventLog::announce() {
    if (announced_) return;
    announced_ = true;
    // Queued, so the owner never takes inside report() on the server's thread.
    QMetaObject::invokeMethod(this, &GuestEventLog::eventsWaiting, Qt::QueuedConnection);
}

void GuestEventLog::wakeAt(qint64 due) {
    if (wakeArmed_) return;
    wakeArmed_ = true;
    const qint64 in = std::max<qint64>(0, due - clock_());
    // A QTimer may be started only from its own thread, and the caller may be on a server thread.
    QMetaObject::invokeMethod(
        this, [this, in] { wake_->start(int(std::min<qint64>(in, QuietMs))); }, Qt::QueuedConnection);
}

QString GuestEventText(const InterfaceTexts& texts, const GuestEvent& event) {
    static const std::pair<const char*, const char*> Messages[] = {
        {"GuestTooLarge", "Guest upload refused, larger than allowed: %1"},
        {"GuestTooOften", "Guest upload refused, sent too often: %1"},
        {"GuestNotAPicture", "Guest upload refused, not a picture: %1"},
        {"GuestMalformed", "Guest upload refused, not a valid form: %1"},
        {"GuestCutShort", "Guest upload cut short: %1"},
        {"GuestStalled", "Guest upload stalled and was dropped: %1"},
        {"GuestConnectionLimit", "Guest connection refused, the server has all it can take: %1"},
        {"GuestAddressLimit", "Guest connection refused, too many from one address: %1"},
        {"GuestBusy", "Guest upload refused, the desk is busy: %1"},
        {"GuestNotStored", "Guest upload not stored, the Incoming folder cannot be written: %1"},
    };
    // The enum's value is the index, so the rows must keep the order of GuestRefusal.
    const auto& [key, english] = Messages[int(event.reason)];
    QString line = texts.message(QLatin1String(key), QLatin1String(english)).arg(event.client);
    if (!event.detail.isEmpty())
        line += QLatin1Char(' ') + texts.message(QStringLiteral("GuestName"), QStringLiteral("(name: %1)"))
                                       .arg(OneLine(event.detail));
    if (event.count > 1)
        line += QLatin1Char(' ') +
                texts.message(QStringLiteral("GuestTimes"), QStringLiteral("(%1 times in the last minute)"))
                    .arg(event.count);
    return line;
}

QString GuestNoteText(const InterfaceTexts* texts, const GuestNote& note) {
    const QString pattern = texts ? texts->message(QLatin1String(note.key), QLatin1String(note.english))
                                  : QString::fromLatin1(note.english);
    // One pass, so a value is never read as a place for the next one.
    QString line;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        const int n = i + 1 < pattern.size() ? pattern[i + 1].digitValue() : -1;
        // The pattern "%1 %2" with the values "a%2" and "b" gives "a%2 b". A place without a
        // value, %0 included, stays as written.
        if (c == QLatin1Char('%') && n >= 1 && n <= note.args.size()) {
            line += note.args[n - 1];
            ++i;
        } else {
            line += c;
        }
    }
    return line;
}

} // namespace velmora
