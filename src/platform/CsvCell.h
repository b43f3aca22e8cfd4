#pragma once
// The program's CSV cells: the image list, the guests' ledger. Plain text stays as it is; only a
// cell that would shift the cells or start a row of its own is quoted.

#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

// A cell holding a comma, a quote or a line break in quotes, its quotes doubled; any other as it is.
QString CsvCell(QString text);

// The cells of one line written with CsvCell; nullopt when a quote is left open or stray text
// follows a closing quote.
std::optional<QStringList> SplitCsvLine(const QString& line);

} // namespace velmora
