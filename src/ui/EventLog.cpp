/*
 * Holds the log's rows in memory as a table model and writes them out as CSV. append adds a row
 * between the model's insert notifications and then emits appended, so that a listener can pick
 * the row up at once. setHeaders blanks the rows without removing them, and writeStartLines fills
 * the last two afterwards; in the other order the start lines would be wiped. Rows are never
 * removed, so a row number stays valid.
 */
#include "ui/EventLog.h"

#include "platform/SafeWrite.h"
#include "ui/FileDate.h"
#include "ui/PlainText.h"

#include <QDir>
#include <QLocale>

namespace velmora {

namespace {

QString timeText(const QDateTime& now) {
    return QLatin1Char(' ') + now.time().toString(QStringLiteral("hh:mm:ss"));
}

// Follows the default locale, unlike the month in fileNameFor, which comes from FileDateStamp and
// is English.
QString shortMonth(const QDate& date) {
    return QLocale().monthName(date.month(), QLocale::ShortFormat);
}

} // namespace

EventLog::EventLog(QObject* parent) : QAbstractTableModel(parent) {}

void EventLog::append(const QString& text, const QDateTime& now) {
    const int row = int(entries_.size());
    beginInsertRows({}, row, row);
    entries_.append(Entry{timeText(now), QLatin1Char(' ') + OneLine(text)});
    endInsertRows();
    // Sent after endInsertRows, so a slot finds the model complete and may even append again. The
    // row counts from 0 here, while entry() counts from 1.
    emit appended(row, now);
}

void EventLog::setHeaders(const QString& timeTitle, const QString& textTitle) {
    headers_[0] = timeTitle;
    headers_[1] = textTitle;
    for (Entry& e : entries_)
        e = Entry{};
    emit headerDataChanged(Qt::Horizontal, 0, 1);
    // An empty log is left out because its last row would be -1, which gives no valid index.
    if (!entries_.isEmpty()) emit dataChanged(index(0, 0), index(int(entries_.size()) - 1, 1));
}

void EventLog::setTitles(const QString& timeTitle, const QString& textTitle) {
    headers_[0] = timeTitle;
    headers_[1] = textTitle;
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

void EventLog::writeStartLines(const QString& startText, const QDateTime& now) {
    // The two start-up loads have left two rows; pad in case a start ran without them.
    while (entries_.size() < 2) {
        beginInsertRows({}, int(entries_.size()), int(entries_.size()));
        entries_.append(Entry{});
        endInsertRows();
    }
    const int last = int(entries_.size()) - 1;
    const QDate d = now.date();
    // With five rows, last is 4: row 3 gets a date such as " 05-Mar-2026" and keeps its text, and
    // row 4 is replaced whole.
    entries_[last - 1].time =
        QStringLiteral(" %1-%2-%3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(shortMonth(d)).arg(d.year());
    entries_[last] = Entry{timeText(now), OneLine(startText)};
    emit dataChanged(index(last - 1, 0), index(last, 1));
}

QString EventLog::fileNameFor(const QDate& date) {
    return QStringLiteral("EventLog_%1.csv").arg(FileDateStamp(date));
}

QByteArray EventLog::csv() const {
    QByteArray out;
    for (const Entry& e : entries_)
        out += (e.time + QLatin1Char(',') + e.text).toUtf8() + "\r\n";
    return out;
}

QString EventLog::save(const QString& folder, const QDate& date, QString* error) const {
    const QString path = QDir(folder).filePath(fileNameFor(date));
    return WriteFileSafely(path, csv(), error) ? path : QString();
}

int EventLog::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(entries_.size());
}

int EventLog::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant EventLog::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= entries_.size()) return {};
    const Entry& e = entries_.at(index.row());
    return index.column() == 0 ? e.time : e.text;
}

QVariant EventLog::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < 2)
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace velmora
