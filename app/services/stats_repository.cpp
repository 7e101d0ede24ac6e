#include "services/stats_repository.h"

#include <QSet>

#include <utility>

#include "services/app_db.h"
#include "services/local_days.h"
#include "services/user_store.h"

namespace tamrivel {

namespace {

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

int countOf(const DbRows& rows) {
    return static_cast<int>(firstIntValue(rows).value_or(0));
}

qint64 intOr(const QVariant& v, qint64 fallback) {
    if (v.isNull() || !v.isValid()) {
        return fallback;
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : fallback;
}

QString userId() {
    return UserStore::instance().userId();
}

// One read on the app's database.
QCoro::Task<DbRows> readRows(QString sql, QVariantList args) {
    auto opening = AppDatabase::instance().db();
    AppDb db = co_await std::move(opening);
    auto reading = db.rawQuery(sql, args);
    co_return co_await std::move(reading);
}

QCoro::Task<DbRows> queryRows(QString table, QueryOptions options) {
    auto opening = AppDatabase::instance().db();
    AppDb db = co_await std::move(opening);
    auto reading = db.query(table, options);
    co_return co_await std::move(reading);
}

}  // namespace

StatsRepository& StatsRepository::instance() {
    static StatsRepository* repository = new StatsRepository();
    return *repository;
}

StatsRepository::StatsRepository() : m_clock([] { return QDateTime::currentDateTime(); }) {}

void StatsRepository::setClock(Clock clock) {
    m_clock = std::move(clock);
}

QDate StatsRepository::today() const {
    return m_clock().date();
}

QCoro::Task<int> StatsRepository::totalHoneyDrops(std::optional<QDate> date) {
    QVariantList args{userId()};
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM focus_sessions WHERE is_completed = 1 AND user_id = ?") +
        dayFilter(date, args);
    auto call2 = readRows(sql, args);
    co_return countOf(co_await std::move(call2));
}

QCoro::Task<int> StatsRepository::interruptedSessions(std::optional<QDate> day) {
    QVariantList args{userId()};
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM focus_sessions WHERE is_completed = 0 AND user_id = ?") +
        dayFilter(day, args);
    auto call4 = readRows(sql, args);
    co_return countOf(co_await std::move(call4));
}

QCoro::Task<int> StatsRepository::dayFocusMinutes(QDate day) {
    const localdays::DayRange r = localdays::range(day);
    auto call6 = readRows(
        QStringLiteral("SELECT SUM(duration_minutes) FROM focus_sessions WHERE is_completed = 1 "
                       "AND user_id = ? AND completed_at >= ? AND completed_at < ?"),
        {userId(), r.startMs, r.endMs});
    co_return countOf(co_await std::move(call6));
}

QCoro::Task<int> StatsRepository::flowersPlantedOnDay(QDate day) {
    const localdays::DayRange r = localdays::range(day);
    auto call8 = readRows(
        QStringLiteral(
            "SELECT COUNT(*) FROM flowers WHERE user_id = ? AND created_at >= ? AND created_at < ?"),
        {userId(), r.startMs, r.endMs});
    co_return countOf(co_await std::move(call8));
}

QCoro::Task<int> StatsRepository::gardensVisited(std::optional<QDate> day) {
    QVariantList args{userId()};
    const QString sql = QStringLiteral(
                            "SELECT COUNT(DISTINCT garden_id) FROM focus_sessions WHERE garden_id IS "
                            "NOT NULL AND is_completed = 1 AND user_id = ?") +
                        dayFilter(day, args);
    auto call10 = readRows(sql, args);
    co_return countOf(co_await std::move(call10));
}

QCoro::Task<QList<FocusSession>> StatsRepository::recentSessions(std::optional<QDate> day) {
    QVariantList args{userId()};
    QueryOptions q;
    q.where = QStringLiteral("is_completed = 1 AND user_id = ?") + dayFilter(day, args);
    q.whereArgs = args;
    // The id breaks ties of one millisecond so the list does not reshuffle on reload.
    q.orderBy = QStringLiteral("completed_at DESC, id DESC");
    q.limit = 10;
    auto call12 = queryRows(QStringLiteral("focus_sessions"), q);
    const DbRows rows = co_await std::move(call12);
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
    auto call14 = readRows(sql, args);
    const std::optional<qint64> hour = firstIntValue(co_await std::move(call14));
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
    auto call16 = queryRows(QStringLiteral("focus_sessions"), q);
    const DbRows rows = co_await std::move(call16);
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
    auto call18 = readRows(
        QStringLiteral("SELECT DISTINCT CAST(julianday(completed_at / 1000, 'unixepoch', 'localtime', "
                       "'start of day') + 0.5 AS INTEGER) AS day "
                       "FROM focus_sessions WHERE is_completed = 1 AND user_id = ?"),
        {userId()});
    const DbRows rows = co_await std::move(call18);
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
    auto call20 = queryRows(QStringLiteral("focus_sessions"), q);
    const DbRows rows = co_await std::move(call20);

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

    auto call21 = readRows(
        QStringLiteral("SELECT COALESCE(SUM(duration_minutes), 0) FROM focus_sessions WHERE "
                       "is_completed = 1 AND user_id = ? AND completed_at >= ? AND completed_at < ?"),
        {user, previousStart, week.startMs});
    const int previousWeekMinutes = countOf(co_await std::move(call21));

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
