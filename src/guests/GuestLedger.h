#pragma once
// DATA/Guests/uploads.csv: one row per upload with its latest state, so the operator can open it
// in a spreadsheet and the desk can read its photos back after a restart. The whole file is
// rewritten by temporary name and rename at every change: an evening's uploads make a few hundred
// kilobytes at most, and a cut-off write leaves the last good file, never a torn row.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

enum class GuestRecordState { Received, Converting, Waiting, Approved, Rejected, OnTheWall };

QString GuestStateText(GuestRecordState state);
std::optional<GuestRecordState> GuestStateFromText(const QString& text);

struct GuestRecord {
    QString id;
    QDateTime time; // of arrival, local time
    QString client; // the sender's address
    qint64 bytes = 0;
    GuestRecordState state = GuestRecordState::Received;
    QString file;   // Velmora's name for it in the booth folder and the library
    QString name;   // as the guest typed it, on one line
    QString reason; // why it was rejected, or why the last delivery failed
    int column = -1;
    int row = -1;
    bool operator==(const GuestRecord&) const = default;
};

struct LedgerRead {
    bool exists = false;
    QList<GuestRecord> records; // the rows that could be read, in file order
    QStringList problems;       // one line per row or part that could not
};

inline constexpr const char* GuestLedgerHeader = "id,time,client,bytes,state,file,name,reason,column,row";

QByteArray GuestLedgerCsv(const QList<GuestRecord>& records);
LedgerRead ReadGuestLedger(const QString& path);

} // namespace velmora
