/*
 * Turns the screen's mosaic placement into the cell layout of a larger print, and converts that
 * layout to and from a comma-separated cell list. PlanPrint checks its input, scales the grid's
 * cells in whole pixels and gives each placement a rectangle in the print. CellsCsv writes such
 * cells as text and ParseCellsCsv rebuilds them through NextField, which has to undo the quoting
 * done by Quoted. No state is kept between calls; writer and reader are tied together by the
 * heading and the field order.
 */
#include "PrintPlan.h"

#include "ColourOps.h"
#include "platform/SafeWrite.h"

#include <stdexcept>

namespace velmora {

namespace {

// Doubling each inner quote lets NextField tell it from the closing one: a"b.jpg is written as
// "a""b.jpg".
QByteArray Quoted(const QString& text) {
    QByteArray field = text.toUtf8();
    field.replace('"', "\"\"");
    return '"' + field + '"';
}

// One field from `at`; quoted fields may hold commas, quotes and line breaks.
bool NextField(const QByteArray& csv, qsizetype& at, QByteArray* field, bool* lineEnd) {
    field->clear();
    if (at < csv.size() && csv[at] == '"') {
        for (++at;; ++at) {
            if (at >= csv.size()) return false;
            if (csv[at] == '"') {
                if (at + 1 < csv.size() && csv[at + 1] == '"') {
                    field->append('"');
                    ++at;
                } else {
                    ++at;
                    break;
                }
            } else {
                field->append(csv[at]);
            }
        }
    } else {
        while (at < csv.size() && csv[at] != ',' && csv[at] != '\n' && csv[at] != '\r')
            field->append(csv[at++]);
    }
    if (at < csv.size() && csv[at] == ',') {
        ++at;
        *lineEnd = false;
        return true;
    }
    // A line may end in CR LF, in LF alone or at the end of the data; anything else here, such as
    // text after a closing quote, is refused.
    if (at < csv.size() && csv[at] == '\r') ++at;
    if (at < csv.size() && csv[at] != '\n') return false;
    if (at < csv.size()) ++at;
    *lineEnd = true;
    return true;
}

constexpr const char* Header = "column,row,left,top,width,height,file";

} // namespace

PrintPlan PlanPrint(const MosaicGrid& screen, const PlacementList& placements, int printWidth) {
    const int cells = screen.cellCount();
    // Tested before the divisions below, which use the columns and the screen cell's width as
    // divisors.
    if (screen.columns < 1 || screen.rows < 1 || screen.cellWidth < 1 || screen.cellHeight < 1)
        throw std::runtime_error("There is no mosaic to print");
    // Entry 0 is not used, so a full list holds at least cells + 1 entries.
    if (int(placements.size()) <= cells) throw std::runtime_error("The mosaic's placement is incomplete");
    PrintPlan plan;
    MosaicGrid& g = plan.grid;
    g = screen;
    // With printWidth 1000, 30 columns and a screen cell of 11 x 8, the cell becomes 33 wide and
    // 33 * 8 / 11 = 24 high, and the print 990 wide.
    g.cellWidth = printWidth / screen.columns;
    g.cellHeight = DivRoundEven(qint64(g.cellWidth) * screen.cellHeight, screen.cellWidth);
    if (printWidth < 1 || g.cellWidth < 1 || g.cellHeight < 1)
        throw std::runtime_error(
            QStringLiteral("A print %1 pixels wide leaves no pixel for each of the %2 columns")
                .arg(printWidth)
                .arg(screen.columns)
                .toStdString());
    // Multiplied in 64 bits so that the limit is tested on the true size before it is narrowed to
    // int.
    const qint64 w = qint64(g.columns) * g.cellWidth, h = qint64(g.rows) * g.cellHeight;
    if (std::max(w, h) > MaxPrintSide)
        throw std::runtime_error(
            QStringLiteral("The print would be %1 x %2 pixels; its longer side may be at "
                           "most %3 pixels")
                .arg(w)
                .arg(h)
                .arg(MaxPrintSide)
                .toStdString());
    g.mosaicWidth = int(w);
    g.mosaicHeight = int(h);
    plan.cells.reserve(std::size_t(cells));
    for (int k = 1; k <= cells; ++k) {
        const TPlaced& p = placements[k];
        PrintCell c;
        c.column = p.column;
        c.row = p.row;
        c.rect = QRect(p.column * g.cellWidth, p.row * g.cellHeight, g.cellWidth, g.cellHeight);
        c.fileName = p.fileName;
        c.hidden = p.hidden;
        plan.cells.push_back(c);
    }
    return plan;
}

// A hidden cell is written with an empty name, which is how ParseCellsCsv recognises it; its file
// name does not survive the round trip.
QByteArray CellsCsv(const std::vector<PrintCell>& cells) {
    QByteArray csv = QByteArray(Header) + "\r\n";
    for (const PrintCell& c : cells) {
        csv += QByteArray::number(c.column) + ',' + QByteArray::number(c.row) + ',' +
               QByteArray::number(c.rect.left()) + ',' + QByteArray::number(c.rect.top()) + ',' +
               QByteArray::number(c.rect.width()) + ',' + QByteArray::number(c.rect.height()) + ',' +
               Quoted(c.hidden ? QString() : c.fileName) + "\r\n";
    }
    return csv;
}

bool WriteCellsCsv(const QString& path, const std::vector<PrintCell>& cells, QString* error) {
    return WriteFileSafely(path, CellsCsv(cells), error);
}

// When this returns false, cells still holds the rows read before the one at fault.
bool ParseCellsCsv(const QByteArray& csv, std::vector<PrintCell>* cells, QString* error) {
    cells->clear();
    qsizetype at = 0;
    // Counts records, not text lines: a line break inside a quoted name does not raise it.
    int line = 0;
    auto bad = [&](const QString& why) {
        if (error) *error = QStringLiteral("Line %1 of the cell list: %2").arg(line).arg(why);
        return false;
    };
    while (at < csv.size()) {
        ++line;
        QList<QByteArray> fields;
        bool lineEnd = false;
        while (!lineEnd) {
            QByteArray field;
            if (!NextField(csv, at, &field, &lineEnd)) return bad(QStringLiteral("a quote is not closed"));
            fields << field;
        }
        if (line == 1) {
            if (fields.join(',') != Header) return bad(QStringLiteral("not the cell list's heading"));
            continue;
        }
        if (fields.size() != 7) return bad(QStringLiteral("%1 fields instead of 7").arg(fields.size()));
        int n[6];
        for (int i = 0; i < 6; ++i) {
            bool ok = false;
            n[i] = fields[i].toInt(&ok);
            if (!ok) return bad(QStringLiteral("\"%1\" is no number").arg(QString::fromUtf8(fields[i])));
        }
        PrintCell c;
        c.column = n[0];
        c.row = n[1];
        c.rect = QRect(n[2], n[3], n[4], n[5]);
        c.fileName = QString::fromUtf8(fields[6]);
        c.hidden = c.fileName.isEmpty();
        cells->push_back(c);
    }
    if (line == 0) return bad(QStringLiteral("the file is empty"));
    return true;
}

} // namespace velmora
