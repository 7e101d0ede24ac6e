#pragma once

// Local calendar days as the statistics and the lists count them: a day runs from
// its local midnight to the next calendar day's local midnight, so a day across a
// daylight-saving change has its true length (23 or 25 hours), and a day whose
// midnight does not exist starts at its first existing moment.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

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

// A date as a number of days since 1970-01-01; for an instant t, its local date's
// number is floor((t + the offset in force at t) / 86400000).
qint64 epochDay(const QDate& date);

// One offset from UTC, in force from `startMs` on (until the next span's start).
struct OffsetSpan {
    qint64 startMs = 0;
    qint64 offsetMs = 0;
};

// The local time zone's offsets over [fromMs, toMs], oldest first, the first span in
// force at fromMs. Read from the system's zone at each call, so a change of the zone
// is followed; none when that zone's data does not give the offsets the local clock
// gives (a zone Qt cannot read), and the caller has to convert instant by instant.
std::optional<QList<OffsetSpan>> offsetSpans(qint64 fromMs, qint64 toMs);

}  // namespace tamrivel::localdays
