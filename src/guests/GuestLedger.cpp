/*
 * Turns guest records into CSV text and back. GuestLedgerCsv writes the header and one line per
 * record; ReadGuestLedger checks the header, then hands each line of ten cells to readRow, which
 * takes a row whole or says what is wrong with it. A bad row costs only itself: it becomes an
 * entry in problems, and the rows around it are still read. Columns and rows count from 0 in
 * memory and from 1 in the file; readCell and cellText convert between the two.
 */
#include "guests/GuestLedger.h"

#include "engine/PictureFiles.h"
#include "guests/GuestId.h"
#include "platform/CsvCell.h"
#include "platform/OneLine.h"

#include <QFileInfo>
#include <QSet>
#include <limits>

namespace velmora {

namespace {

constexpr qint64 MaxLedgerBytes = 64 * 1024 * 1024;
constexpr int Cells = 10;

// Indexed by GuestRecordState in both directions, so the order must match the enum; changing a
// text makes rows of existing ledgers unreadable.
const char* const StateTexts[] = {"received", "converting", "waiting", "approved", "rejected", "on the wall"};

// Text that overflows 64 bits fails like text that is no number; out is then left untouched.
bool readInt(const QString& text, qint64 low, qint64 high, qint64* out) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < low || v > high) return false;
    *out = v;
    return true;
}

// The file counts columns and rows from 1, as the guest and the event log do; empty (or the -1
// of earlier files) when the photo is not on the wall.
bool readCell(const QString& text, int* out) {
    // "7" is stored as 6, while "0" is refused as below the first column.
    qint64 n = 0;
    if (text.isEmpty() || text == QLatin1String("-1")) return *out = -1, true;
    if (!readInt(text, 1, 1'000'000, &n)) return false;
    *out = int(n - 1);
    return true;
}

QString cellText(int index) {
    return index < 0 ? QString() : QString::number(index + 1);
}

// Indexes the cells without checking their number, so the caller must pass exactly Cells of them.
// On failure why names the first cell that did not pass.
std::optional<GuestRecord> readRow(const QStringList& c, QString* why) {
    GuestRecord r;
    r.id = c[0];
    if (!IsGuestId(r.id)) return *why = QStringLiteral("no valid id"), std::nullopt;
    r.time = QDateTime::fromString(c[1], Qt::ISODate);
    if (!r.time.isValid()) return *why = QStringLiteral("no valid time"), std::nullopt;
    r.client = c[2];
    if (!readInt(c[3], 0, std::numeric_limits<qint64>::max(), &r.bytes))
        return *why = QStringLiteral("no valid size"), std::nullopt;
    const auto state = GuestStateFromText(c[4]);
    if (!state) return *why = QStringLiteral("no valid state"), std::nullopt;
    r.state = *state;
    // A file name other than Velmora's own would let the ledger point anywhere.
    r.file = c[5];
    // An empty name is valid: a photo has none until it is delivered or moved to the rejected
    // ones.
    if (!r.file.isEmpty() && GuestIdFromFileName(r.file) != r.id)
        return *why = QStringLiteral("a file name that is not its own"), std::nullopt;
    r.name = c[6];
    r.reason = c[7];
    if (!readCell(c[8], &r.column)) return *why = QStringLiteral("no valid column"), std::nullopt;
    if (!readCell(c[9], &r.row)) return *why = QStringLiteral("no valid row"), std::nullopt;
    return r;
}

} // namespace

QString GuestStateText(GuestRecordState state) {
    return QString::fromLatin1(StateTexts[int(state)]);
}

std::optional<GuestRecordState> GuestStateFromText(const QString& text) {
    for (int i = 0; i < int(std::size(StateTexts)); ++i)
        if (text == QLatin1String(StateTexts[i])) return GuestRecordState(i);
    return std::nullopt;
}

QByteArray GuestLedgerCsv(const QList<GuestRecord>& records) {
    QByteArray out = QByteArray(GuestLedgerHeader) + "\r\n";
    for (const GuestRecord& r : records) {
        // Outside text stays on its line, so every row of the file is one line.
        const QStringList cells{r.id,
                                r.time.toString(Qt::ISODate),
                                OneLine(r.client),
                                QString::number(r.bytes),
                                GuestStateText(r.state),
                                r.file,
                                OneLine(r.name),
                                OneLine(r.reason),
                                cellText(r.column),
                                cellText(r.row)};
        QStringList quoted;
        for (const QString& cell : cells)
            quoted << CsvCell(cell);
        out += quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}

LedgerRead ReadGuestLedger(const QString& path) {
    LedgerRead read;
    if (!QFileInfo::exists(path)) return read;
    read.exists = true;
    QByteArray data;
    QString why;
    if (!ReadRegularFile(path, MaxLedgerBytes, &data, &why)) {
        read.problems << why;
        return read;
    }
    // The piece after the last line break is empty when the file ends well and a cut row when it
    // does not; removeLast drops either. An empty file leaves no lines at all and fails at the
    // header check.
    QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    // A line without its end may have lost cells that still read as valid ones.
    lines.removeLast();
    if (!data.isEmpty() && !data.endsWith('\n'))
        read.problems << QStringLiteral("its last line is cut short");
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String(GuestLedgerHeader)) {
        read.problems << QStringLiteral("its first line is not the ledger's header");
        return read;
    }
    QSet<QString> ids;
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const auto cells = SplitCsvLine(line);
        QString problem;
        // readRow fills problem itself when it fails. A repeated id is looked for only in a row
        // that is otherwise valid, and the first row with that id is the one kept.
        std::optional<GuestRecord> record;
        if (!cells || cells->size() != Cells)
            problem = QStringLiteral("not %1 cells").arg(Cells);
        else if ((record = readRow(*cells, &problem)) && ids.contains(record->id))
            problem = QStringLiteral("an id already listed"), record.reset();
        if (!record) {
            read.problems << QStringLiteral("line %1: %2").arg(i + 1).arg(problem);
            continue;
        }
        ids.insert(record->id);
        read.records << *record;
    }
    return read;
}

} // namespace velmora
