#include "services/local_days.h"

namespace tamrivel::localdays {

qint64 startOfDayMs(const QDate& date) {
    return date.startOfDay().toMSecsSinceEpoch();
}

DayRange range(const QDate& date, int days) {
    return DayRange{startOfDayMs(date), startOfDayMs(date.addDays(days))};
}

QDate localDate(qint64 epochMs) {
    return QDateTime::fromMSecsSinceEpoch(epochMs).date();
}

QString dayKey(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate mondayOf(const QDate& date) {
    return date.addDays(-(date.dayOfWeek() - 1));
}

}  // namespace tamrivel::localdays
