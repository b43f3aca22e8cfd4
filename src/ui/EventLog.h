#pragma once
// The operator's log of the run: a two-column table (time, text) that only grows.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace velmora {

class EventLog : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Entry {
        QString time;
        QString text;
    };

    explicit EventLog(QObject* parent = nullptr);

    // Appends " hh:mm:ss" and " " + text. Here every line comes in: control characters, line and
    // paragraph separators and direction overrides are written as escapes (\n, \x1b, \u202e).
    void append(const QString& text, const QDateTime& now = QDateTime::currentDateTime());
    // Sets the two header titles; like the grid it stands for, this empties every cell but keeps the rows.
    void setHeaders(const QString& timeTitle, const QString& textTitle);
    // The titles alone, for a language chosen while the log runs: its lines stay.
    void setTitles(const QString& timeTitle, const QString& textTitle);
    // After the headers were set: the row before the last shows the date alone, the last the start line.
    void writeStartLines(const QString& startText, const QDateTime& now = QDateTime::currentDateTime());

    int eventCount() const { return int(entries_.size()); }
    const Entry& entry(int row) const { return entries_.at(row - 1); } // rows from 1

    // "EventLog_ddMMMyy.csv" lines: time + "," + text, each ended by CRLF.
    static QString fileNameFor(const QDate& date);
    QByteArray csv() const;
    // Writes atomically into folder; returns the full path, or empty with *error set.
    QString save(const QString& folder, const QDate& date, QString* error) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // at: the moment the entry was stamped with, for the log file of that day.
    void appended(int row, const QDateTime& at);

private:
    QVector<Entry> entries_;
    QString headers_[2];
};

} // namespace velmora
