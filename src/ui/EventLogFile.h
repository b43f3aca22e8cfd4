#pragma once
// Keeps the event log on disk as it grows: every line goes at once to Logs/EventLog_yyyy-MM-dd.log
// of its day and is handed to the system before the next, so a crash or a kill loses nothing that
// the grid showed. A log folder that takes no file is told once in the log itself; the show goes
// on without the file.

#include <QDate>
#include <QFile>
#include <QObject>
#include <QString>

class QDateTime;

namespace velmora {

class EventLog;

class EventLogFile : public QObject {
    Q_OBJECT
public:
    static constexpr int KeepDays = 30;

    // Removes the logs older than KeepDays (by the dates in their names), then writes the lines
    // the log holds already and follows it from now on.
    // notKept: the operator's words for a log that cannot be written, followed by the reason.
    EventLogFile(EventLog* log, const QString& folder, const QDateTime& now, const QString& notKept,
                 QObject* parent = nullptr);

    static QString fileNameFor(const QDate& date);
    // The logs of the folder dated before today - keepDays go; other files stay. Returns how many.
    static int RemoveOldLogs(const QString& folder, const QDate& today, int keepDays = KeepDays);

    QString currentFile() const { return file_.fileName(); }

private:
    void writeRow(int row, const QDateTime& at);
    bool openFor(const QDate& day);
    void report(const QString& why);

    EventLog* log_;
    QString folder_;
    QString notKept_;
    QFile file_;
    QDate day_;
    bool reported_ = false;
};

} // namespace velmora
