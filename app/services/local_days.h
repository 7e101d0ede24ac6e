#pragma once

// Local calendar days as the statistics and the lists count them: a day runs from
// its local midnight to the next calendar day's local midnight, so a day across a
// daylight-saving change has its true length (23 or 25 hours), and a day whose
// midnight does not exist starts at its first existing moment.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tamrivel::localdays {

struct DayRange {
    qint64 startMs = 0;  // inclusive
    qint64 endMs = 0;    // exclusive
};

// Local midnight of a calendar date in epoch milliseconds.
qint64 startOfDayMs(const QDate& date);
// [midnight of `date`, midnight of `date` + `days` calendar days).
DayRange range(const QDate& date, int days = 1);
// The local calendar date of an epoch-milliseconds instant.
QDate localDate(qint64 epochMs);
// "2026-03-05": the form of SQLite's date() for years 1000 to 9999.
QString dayKey(const QDate& date);
// The Monday on or before `date`.
QDate mondayOf(const QDate& date);

}  // namespace tamrivel::localdays
