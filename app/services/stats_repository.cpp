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

// The user's completed or interrupted sessions of a day, or of all time.
QCoro::Task<int> countSessions(bool completed, std::optional<QDate> day) {
    QVariantList args{userId()};
    const QString sql = (completed ? QStringLiteral("SELECT COUNT(*) FROM focus_sessions WHERE is_completed = 1 "
                                                    "AND user_id = ?")
                                   : QStringLiteral("SELECT COUNT(*) FROM focus_sessions WHERE is_completed = 0 "
                                                    "AND user_id = ?")) +
                        dayFilter(day, args);
    co_return countOf(co_await database().readInt(sql, args));
}

constexpr qint64 kDayMs = 86400000;

// The local day number (see localdays::epochDay) of an instant while `offsetMs` is in force.
qint64 dayAt(qint64 instantMs, qint64 offsetMs) {
    const qint64 local = instantMs + offsetMs;
    return local / kDayMs - (local % kDayMs < 0 ? 1 : 0);
}

// A walk back through the completed sessions of [?2, ?3), while the one offset ?4 is in
// force: from the newest session, one index seek per local day (whose midnight is then
// plain arithmetic) for the newest session of the day before, ending at the first
// day without a session or at ?2. The row: the newest and oldest instant walked and
// the number of days.
const QString kSpanWalk = QStringLiteral(
    "WITH RECURSIVE walk(t) AS ("
    "SELECT MAX(completed_at) FROM focus_sessions WHERE is_completed = 1 AND user_id = ?1 "
    "AND completed_at >= ?2 AND completed_at < ?3 "
    "UNION ALL SELECT (SELECT MAX(completed_at) FROM focus_sessions WHERE is_completed = 1 AND user_id = ?1 "
    "AND completed_at >= MAX(?2, ((walk.t + ?4) / 86400000 - 1) * 86400000 - ?4) "
    "AND completed_at < ((walk.t + ?4) / 86400000) * 86400000 - ?4) "
    "FROM walk WHERE walk.t IS NOT NULL) "
    "SELECT MAX(t), MIN(t), COUNT(t) FROM walk");

// Joins the days walked in each span, newest span first, into the one run of days
// that ends today or yesterday.
class StreakJoin {
public:
    explicit StreakJoin(qint64 todayNumber) : m_today(todayNumber) {}

    // False once the run has ended.
    bool add(const localdays::OffsetSpan& span, const DbRows& rows) {
        const qint64 days = rows.isEmpty() ? 0 : intOr(rows.first().value(2), 0);
        if (days == 0) {
            return true;  // the next span decides
        }
        const qint64 newest = dayAt(rows.first().value(0).toLongLong(), span.offsetMs);
        const qint64 oldest = dayAt(rows.first().value(1).toLongLong(), span.offsetMs);
        if (!m_oldest) {
            // The streak lasts through today while today has no session yet.
            if (newest < m_today - 1) {
                return false;
            }
            m_streak = days;
        } else {
            if (newest < *m_oldest - 1) {
                return false;
            }
            // A day that the change of offset cut in two was counted in the newer span.
            m_streak += days - qMax<qint64>(0, newest - qMax(oldest, *m_oldest) + 1);
        }
        m_oldest = m_oldest ? qMin(*m_oldest, oldest) : oldest;
        // The walk found no session on the day before: when all of that day lies in
        // this span, the run ends there; otherwise the older span may hold it.
        return (*m_oldest - 1) * kDayMs - span.offsetMs < span.startMs;
    }

    int streak() const { return static_cast<int>(m_streak); }

private:
    qint64 m_today;
    qint64 m_streak = 0;
    std::optional<qint64> m_oldest;
};

// The streak from every local day with a completed session, each session's day taken
// by SQLite: for a time zone whose offsets cannot be read ahead.
QCoro::Task<int> streakFromAllDays(QString user, qint64 todayNumber) {
    // Day numbers, not texts: SQLite's julianday of a local midnight is n - 0.5, and
    // ?2 turns Julian day numbers into epoch day numbers.
    const QVariantList args{user, localdays::epochDay(QDate::fromJulianDay(0))};
    const DbRows rows = co_await database().readRows(
        QStringLiteral("SELECT DISTINCT CAST(julianday(completed_at / 1000, 'unixepoch', 'localtime', "
                       "'start of day') + 0.5 AS INTEGER) + ?2 AS day "
                       "FROM focus_sessions WHERE is_completed = 1 AND user_id = ?1"),
        args);
    QSet<qint64> days;
    days.reserve(rows.size());
    for (const DbRow& row : rows) {
        const QVariant day = row.value(0);
        if (day.typeId() == QMetaType::LongLong) {
            days.insert(day.toLongLong());
        }
    }
    qint64 anchor = todayNumber;
    if (!days.contains(anchor)) {
        anchor -= 1;
    }
    int streak = 0;
    for (qint64 d = anchor; days.contains(d); --d) {
        ++streak;
    }
    co_return streak;
}

// The titles of `count` flowers of the user by id, each id a bound value.
QString flowerTitlesSql(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
    return QStringLiteral("SELECT id, title FROM flowers WHERE user_id = ? AND id IN (") +
           marks.join(QStringLiteral(", ")) + u')';
}

// A garden's share of a week: compared by minutes, then by sessions.
struct GardenTime {
    int minutes = 0;
    int sessions = 0;
    auto operator<=>(const GardenTime&) const = default;
};

}  // namespace

StatsRepository& StatsRepository::instance() {
    static StatsRepository* repository = new StatsRepository();
    return *repository;
}

QDate StatsRepository::today() const {
    return Clock::instance().now().date();
}

QCoro::Task<int> StatsRepository::totalHoneyDrops(std::optional<QDate> date) {
    co_return co_await countSessions(true, date);
}

QCoro::Task<int> StatsRepository::interruptedSessions(std::optional<QDate> day) {
    co_return co_await countSessions(false, day);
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
    co_return recordsOf<FocusSession>(co_await database().queryRows(kSessions, q));
}

QCoro::Task<QHash<QString, QString>> StatsRepository::flowerTitles(QStringList ids) {
    ids.removeDuplicates();
    QHash<QString, QString> titles;
    if (ids.isEmpty()) co_return titles;
    QVariantList args{userId()};
    for (const QString& id : std::as_const(ids)) args << id;
    const QString sql = flowerTitlesSql(ids.size());
    const DbRows rows = co_await database().readRows(sql, args);
    for (const DbRow& row : rows) titles.insert(row.value(0).toString(), row.value(1).toString());
    co_return titles;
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
    const QString user = userId();
    const qint64 todayNumber = localdays::epochDay(today());
    const qint64 yesterdayStart = localdays::startOfDayMs(today().addDays(-1));
    const qint64 tomorrowStart = localdays::startOfDayMs(today().addDays(1));
    const QVariantList boundsArgs{user, tomorrowStart};
    const DbRows bounds = co_await database().readRows(
        QStringLiteral("SELECT (SELECT MIN(completed_at) FROM focus_sessions WHERE is_completed = 1 AND user_id = ?1), "
                       "(SELECT MAX(completed_at) FROM focus_sessions WHERE is_completed = 1 AND user_id = ?1 "
                       "AND completed_at < ?2)"),
        boundsArgs);
    const DbRow& range = bounds.first();
    // Nothing since yesterday began: no streak, whatever came before.
    if (range.value(1).isNull() || range.value(1).toLongLong() < yesterdayStart) {
        co_return 0;
    }
    const std::optional<QList<localdays::OffsetSpan>> spans =
        localdays::offsetSpans(range.value(0).toLongLong(), tomorrowStart);
    if (!spans) {
        co_return co_await streakFromAllDays(user, todayNumber);
    }
    // The spans newest first; each walk goes on from where the newer one ended.
    StreakJoin join(todayNumber);
    for (qsizetype i = spans->size() - 1; i >= 0; --i) {
        const qint64 end = i + 1 < spans->size() ? (*spans)[i + 1].startMs : tomorrowStart;
        const localdays::OffsetSpan& span = (*spans)[i];
        const QVariantList args{user, span.startMs, end, span.offsetMs};
        if (!join.add(span, co_await database().readRows(kSpanWalk, args))) {
            break;
        }
    }
    co_return join.streak();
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
    // In time order, so the gardens are met in the order of their first session.
    q.orderBy = QStringLiteral("completed_at ASC, id ASC");
    const DbRows rows = co_await database().queryRows(kSessions, q);

    int total = 0;
    QSet<QString> activeDays;
    QList<QString> gardenOrder;
    QHash<QString, GardenTime> gardenTimes;
    for (const DbRow& row : rows) {
        const int minutes = static_cast<int>(intOr(row.value(QStringLiteral("duration_minutes")), 0));
        total += minutes;
        const QVariant completedAt = row.value(QStringLiteral("completed_at"));
        if (!completedAt.isNull()) {
            activeDays.insert(localdays::dayKey(localdays::localDate(completedAt.toLongLong())));
        }
        const QVariant garden = row.value(QStringLiteral("garden_id"));
        if (garden.typeId() == QMetaType::QString && !garden.toString().isEmpty()) {
            const QString id = garden.toString();
            if (!gardenTimes.contains(id)) {
                gardenOrder.append(id);
            }
            GardenTime& time = gardenTimes[id];
            time.minutes += minutes;
            ++time.sessions;
        }
    }
    // "Most time in": the most minutes, then the most sessions, then the earliest
    // first session (the first met), so the line stays true for sessions of any length.
    std::optional<QString> topGarden;
    GardenTime best;
    for (const QString& id : gardenOrder) {
        if (gardenTimes.value(id) > best) {
            best = gardenTimes.value(id);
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
