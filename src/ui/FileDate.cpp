/*
 * Builds the date part of file names; day and year are padded to two digits, so 2007 gives "07".
 */
#include "ui/FileDate.h"

#include <QDate>
#include <QLocale>

namespace velmora {

QString FileDateStamp(const QDate& date) {
    return QStringLiteral("%1%2%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLocale::c().monthName(date.month(), QLocale::ShortFormat))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

} // namespace velmora
