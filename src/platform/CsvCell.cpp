/*
 * Writes and reads single CSV cells: CsvCell quotes where needed, and SplitCsvLine walks a line
 * once with one index, undoing the quoting.
 */
#include "platform/CsvCell.h"

namespace velmora {

QString CsvCell(QString text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::optional<QStringList> SplitCsvLine(const QString& line) {
    QStringList cells;
    QString cell;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        cell.clear();
        if (i < n && line[i] == u'"') {
            ++i;
            while (true) {
                if (i >= n) return std::nullopt;
                if (line[i] == u'"') {
                    // Two quotes in a row stand for one; a single quote closes the cell.
                    if (i + 1 < n && line[i + 1] == u'"') {
                        cell += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i++];
            }
            if (i < n && line[i] != u',') return std::nullopt;
        } else {
            while (i < n && line[i] != u',')
                cell += line[i++];
        }
        cells << cell;
        // Tested before the comma is skipped, so "a," gives "a" and an empty cell, and an empty
        // line gives one empty cell.
        if (i >= n) return cells;
        ++i; // the comma
    }
}

} // namespace velmora
