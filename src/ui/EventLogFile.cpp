/*
 * Copies the event log into one text file per day. The constructor deletes expired files, writes
 * the rows already present and only then connects to appended, so none of them is written twice.
 * For each row writeRow asks openFor for the file of that date, then writes and flushes. A failure
 * goes to report, whose single line is appended to the same log and so comes back through
 * writeRow.
 */
#include "ui/EventLogFile.h"

#include "ui/EventLog.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

namespace velmora {

EventLogFile::EventLogFile(EventLog* log, const QString& folder, const QDateTime& now, const QString& notKept,
                           QObject* parent)
    : QObject(parent), log_(log), folder_(folder), notKept_(notKept) {
    RemoveOldLogs(folder_, now.date());
    // The count is read afresh on each pass, so a line that report appends during this loop gets
    // its turn here too.
    for (int row = 0; row < log_->eventCount(); ++row)
        writeRow(row, now);
    connect(log_, &EventLog::appended, this, &EventLogFile::writeRow);
}

QString EventLogFile::fileNameFor(const QDate& date) {
    return QStringLiteral("EventLog_%1.log").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
}

int EventLogFile::RemoveOldLogs(const QString& folder, const QDate& today, int keepDays) {
    static const QRegularExpression name(QStringLiteral("^EventLog_(\\d{4}-\\d{2}-\\d{2})\\.log$"));
    // With 30 days kept and today 31 March, this is 1 March: that day's file stays and the one
    // before it goes.
    const QDate oldest = today.addDays(-keepDays);
    int removed = 0;
    const QDir dir(folder);
    for (const QString& file :
         dir.entryList({QStringLiteral("EventLog_*.log")}, QDir::Files | QDir::System)) {
        const auto m = name.match(file);
        // The wildcard also lets through names such as EventLog_old.log; those stay.
        if (!m.hasMatch()) continue;
        const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid() && day < oldest && QFile::remove(dir.filePath(file))) ++removed;
    }
    return removed;
}

bool EventLogFile::openFor(const QDate& day) {
    if (file_.isOpen() && day == day_) return true;
    file_.close();
    if (!QDir().mkpath(folder_)) {
        report(QStringLiteral("%1: the folder cannot be made").arg(QDir::toNativeSeparators(folder_)));
        return false;
    }
    file_.setFileName(QDir(folder_).filePath(fileNameFor(day)));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        report(file_.fileName() + QStringLiteral(": ") + file_.errorString());
        return false;
    }
    // Set only once the file is open. After a failure file_ stays closed, so the next row tries
    // again.
    day_ = day;
    return true;
}

void EventLogFile::writeRow(int row, const QDateTime& at) {
    if (!openFor(at.date())) return;
    const EventLog::Entry& e = log_->entry(row + 1);
    const QByteArray line = (e.time + QLatin1Char(',') + e.text).toUtf8() + '\n';
    // Flushed line by line: once the system has it, a killed program cannot lose it.
    if (file_.write(line) != line.size() || !file_.flush()) {
        // Taken before close(), which can reset the error text.
        const QString why = file_.fileName() + QStringLiteral(": ") + file_.errorString();
        file_.close(); // the next line tries afresh
        report(why);
    }
}

void EventLogFile::report(const QString& why) {
    if (reported_) return;
    reported_ = true; // before the line below, which comes back here
    log_->append(QStringLiteral("%1 (%2)").arg(notKept_, why));
}

} // namespace velmora
