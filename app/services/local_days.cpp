#include "services/local_days.h"

#include <QTimeZone>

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

qint64 epochDay(const QDate& date) {
    static const qint64 kEpochJulianDay = QDate(1970, 1, 1).toJulianDay();
    return date.toJulianDay() - kEpochJulianDay;
}

std::optional<QList<OffsetSpan>> offsetSpans(qint64 fromMs, qint64 toMs) {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid() || toMs < fromMs) {
        return std::nullopt;
    }
    const auto utc = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); };
    QList<OffsetSpan> spans{{fromMs, qint64(zone.offsetFromUtc(utc(fromMs))) * 1000}};
    for (const QTimeZone::OffsetData& t : zone.transitions(utc(fromMs + 1), utc(toMs))) {
        const qint64 at = t.atUtc.toMSecsSinceEpoch();
        const qint64 offset = qint64(t.offsetFromUtc) * 1000;
        if (at > spans.last().startMs && offset != spans.last().offsetMs) {
            spans.append({at, offset});
        }
    }
    // Qt's zone data and the C library's local clock normally agree; one local
    // conversion inside each span proves it for this zone.
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const qint64 end = i + 1 < spans.size() ? spans[i + 1].startMs - 1 : toMs;
        const qint64 probe = spans[i].startMs + (end - spans[i].startMs) / 2;
        if (qint64(QDateTime::fromMSecsSinceEpoch(probe, Qt::LocalTime).offsetFromUtc()) * 1000 !=
            spans[i].offsetMs) {
            return std::nullopt;
        }
    }
    return spans;
}

}  // namespace tamrivel::localdays
