#include "services/stats_repository.h"

#include <QSet>

#include <utility>

#include "platform/clock/clock.h"
#include "services/app_db.h"
#include "services/local_days.h"
#include "services/user_store.h"

namespace tamrivel {

namespace {

const QString kSessions = QStringLiteral("focus_sessions");
const QString kDayFilter = QStringLiteral(" AND completed_at >= ? AND completed_at < ?");

// The day filter's text and arguments for an optional day.
QString dayFilter(const std::optional<QDate>& day, QVariantList& args) {
    if (!day) {
        return QString();
    }
    const localdays::DayRange r = localdays::range(*day);
    args << r.startMs << r.endMs;
    return kDayFilter;
}

int countOf(const std::optional<qint64>& value) {
    return static_cast<int>(value.value_or(0));
}

QString userId() {
    return UserStore::instance().userId();
}

AppDatabase& database() {
    return AppDatabase::instance();
}

}  // namespace

StatsRepository& StatsRepository::instance() {
    static StatsRepository* repository = new StatsRepository();
    return *repository;
}

QDate StatsRepository::today() const {
    return Clock::instance().now().date();
}

QCoro::Task<int> StatsRepository::totalHoneyDrops(std::optional<QDate> date) {
    QVariantList args{userId()};
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM focus_sessions WHERE is_completed = 1 AND user_id = ?") +
        dayFilter(date, args);
    co_return countOf(co_await database().readInt(sql, args));
}

QCoro::Task<int> StatsRepository::interruptedSessions(std::optional<QDate> day) {
    QVariantList args{userId()};
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM focus_sessions WHERE is_completed = 0 AND user_id = ?") +
        dayFilter(day, args);
    co_return countOf(co_await database().readInt(sql, args));
}

QCoro::Task<int> StatsRepository::dayFocusMinutes(QDate day) {
    const localdays::DayRange r = localdays::range(day);
    const QVariantList args{userId(), r.startMs, r.endMs};
    co_return countOf(co_await database().readInt(
        QStringLiteral("SELECT SUM(duration_minutes) FROM focus_sessions WHERE is_completed = 1 "
                       "AND user_id = ? AND completed_at >= ? AND completed_at < ?"),
        args));
}

QCoro::Task<int> StatsRepository::flowersPlantedOnDay(QDate day) {
    const localdays::DayRange r = localdays::range(day);
    const QVariantList args{userId(), r.startMs, r.endMs};
    co_return countOf(co_await database().readInt(
        QStringLiteral("SELECT COUNT(*) FROM flowers WHERE user_id = ? AND created_at >= ? AND created_at < ?"),
        args));
}

QCoro::Task<int> StatsRepository::gardensVisited(std::optional<QDate> day) {
    QVariantList args{userId()};
    const QString sql = QStringLiteral(
                            "SELECT COUNT(DISTINCT garden_id) FROM focus_sessions WHERE garden_id IS "
                            "NOT NULL AND is_completed = 1 AND user_id = ?") +
                        dayFilter(day, args);
    co_return countOf(co_await database().readInt(sql, args));
}

QCoro::Task<QList<FocusSession>> StatsRepository::recentSessions(std::optional<QDate> day) {
    QVariantList args{userId()};
    QueryOptions q;
    q.where = QStringLiteral("is_completed = 1 AND user_id = ?") + dayFilter(day, args);
    q.whereArgs = args;
    // The id breaks ties of one millisecond so the list does not reshuffle on reload.
    q.orderBy = QStringLiteral("completed_at DESC, id DESC");
    q.limit = 10;
    const DbRows rows = co_await database().queryRows(kSessions, q);
    QList<FocusSession> sessions;
    sessions.reserve(rows.size());
    for (const DbRow& row : rows) {
        sessions.append(FocusSession::fromMap(row.toVariantMap()));
    }
    co_return sessions;
}

QCoro::Task<std::optional<int>> StatsRepository::peakFocusHour(std::optional<QDate> day) {
    QVariantList args{userId()};
    // Equal counts go to the earliest hour, so the answer does not depend on the
    // order SQLite happens to group in.
    const QString sql =
        QStringLiteral("SELECT CAST(strftime('%H', completed_at / 1000, 'unixepoch', 'localtime') "
                       "AS INTEGER) AS hour FROM focus_sessions WHERE is_completed = 1 AND user_id = ?") +
        dayFilter(day, args) +
        QStringLiteral(" GROUP BY hour ORDER BY COUNT(*) DESC, hour ASC LIMIT 1");
    const std::optional<qint64> hour = co_await database().readInt(sql, args);
    if (!hour) {
        co_return std::nullopt;
    }
    co_return static_cast<int>(*hour);
}

QCoro::Task<std::array<int, 7>> StatsRepository::weekFocusMinutes(QDate start) {
    const localdays::DayRange week = localdays::range(start, 7);
    QueryOptions q;
    q.columns = {QStringLiteral("completed_at"), QStringLiteral("duration_minutes")};
    q.where = QStringLiteral("is_completed = 1 AND user_id = ? AND completed_at >= ? AND completed_at < ?");
    q.whereArgs = {userId(), week.startMs, week.endMs};
    const DbRows rows = co_await database().queryRows(kSessions, q);
    std::array<int, 7> minutes{};
    for (const DbRow& row : rows) {
        const QVariant completedAt = row.value(QStringLiteral("completed_at"));
        if (completedAt.isNull()) {
            continue;
        }
        // Counted on calendar dates, so a daylight-saving change shifts nothing.
        const qint64 index = start.daysTo(localdays::localDate(completedAt.toLongLong()));
        if (index < 0 || index > 6) {
            continue;
        }
        minutes[static_cast<size_t>(index)] +=
            static_cast<int>(intOr(row.value(QStringLiteral("duration_minutes")), 0));
    }
    co_return minutes;
}

QCoro::Task<int> StatsRepository::currentStreak() {
    // The local dates with a completed session as day numbers (QDate's Julian day;
    // SQLite's julianday of a midnight is n - 0.5), so that no day text is built or
    // compared on either side.
    const QVariantList args{userId()};
    const DbRows rows = co_await database().readRows(
        QStringLiteral("SELECT DISTINCT CAST(julianday(completed_at / 1000, 'unixepoch', 'localtime', "
                       "'start of day') + 0.5 AS INTEGER) AS day "
                       "FROM focus_sessions WHERE is_completed = 1 AND user_id = ?"),
        args);
    QSet<qint64> days;
    days.reserve(rows.size());
    for (const DbRow& row : rows) {
        const QVariant day = row.value(0);
        if (day.typeId() == QMetaType::LongLong) {
            days.insert(day.toLongLong());
        }
    }
    if (days.isEmpty()) {
        co_return 0;
    }
    qint64 anchor = today().toJulianDay();
    if (!days.contains(anchor)) {
        anchor -= 1;
        if (!days.contains(anchor)) {
            co_return 0;
        }
    }
    int streak = 0;
    for (qint64 d = anchor; days.contains(d); --d) {
        ++streak;
    }
    co_return streak;
}

QCoro::Task<WeeklyReport> StatsRepository::weekReport() {
    const QDate monday = localdays::mondayOf(today());
    const localdays::DayRange week = localdays::range(monday, 7);
    const qint64 previousStart = localdays::startOfDayMs(monday.addDays(-7));
    const QString user = userId();

    QueryOptions q;
    q.columns = {QStringLiteral("completed_at"), QStringLiteral("duration_minutes"),
                 QStringLiteral("garden_id")};
    q.where = QStringLiteral("is_completed = 1 AND user_id = ? AND completed_at >= ? AND completed_at < ?");
    q.whereArgs = {user, week.startMs, week.endMs};
    // Of gardens with equal counts the one with the earliest session wins.
    q.orderBy = QStringLiteral("completed_at ASC, id ASC");
    const DbRows rows = co_await database().queryRows(kSessions, q);

    int total = 0;
    QSet<QString> activeDays;
    QList<QString> gardenOrder;
    QHash<QString, int> gardenCounts;
    for (const DbRow& row : rows) {
        total += static_cast<int>(intOr(row.value(QStringLiteral("duration_minutes")), 0));
        const QVariant completedAt = row.value(QStringLiteral("completed_at"));
        if (!completedAt.isNull()) {
            activeDays.insert(localdays::dayKey(localdays::localDate(completedAt.toLongLong())));
        }
        const QVariant garden = row.value(QStringLiteral("garden_id"));
        if (garden.typeId() == QMetaType::QString && !garden.toString().isEmpty()) {
            const QString id = garden.toString();
            if (!gardenCounts.contains(id)) {
                gardenOrder.append(id);
            }
            ++gardenCounts[id];
        }
    }
    std::optional<QString> topGarden;
    int best = 0;
    for (const QString& id : gardenOrder) {
        if (gardenCounts.value(id) > best) {
            best = gardenCounts.value(id);
            topGarden = id;
        }
    }

    const QVariantList previousArgs{user, previousStart, week.startMs};
    const int previousWeekMinutes = countOf(co_await database().readInt(
        QStringLiteral("SELECT COALESCE(SUM(duration_minutes), 0) FROM focus_sessions WHERE "
                       "is_completed = 1 AND user_id = ? AND completed_at >= ? AND completed_at < ?"),
        previousArgs));

    WeeklyReport report;
    report.weekStart = monday.startOfDay();
    report.sessions = static_cast<int>(rows.size());
    report.totalMinutes = total;
    report.activeDays = static_cast<int>(activeDays.size());
    report.previousWeekMinutes = previousWeekMinutes;
    report.topGardenId = topGarden;
    co_return report;
}

}  // namespace tamrivel
