// Statistics against a computation of their own: each session's local day, hour and
// week index are worked out here with the C library (localtime_r, mktime) and
// calendar arithmetic from <chrono>, never with the repository's SQL or Qt's day
// ranges. Every case runs in several time zones set through TZ, which SQLite's
// 'localtime' reads as well.
#include <gtest/gtest.h>

#include <QSet>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

#include "db_support.h"
#include "platform/clock/manual_clock.h"
#include "services/stats_repository.h"

using namespace tamrivel;
using namespace tamrivel::test;

namespace {

// ---- the independent side ----

struct Ymd {
    int y, m, d;
    auto operator<=>(const Ymd&) const = default;
};

std::chrono::sys_days days(const Ymd& v) {
    return std::chrono::sys_days(std::chrono::year{v.y} / std::chrono::month{unsigned(v.m)} /
                                 std::chrono::day{unsigned(v.d)});
}
Ymd ymd(std::chrono::sys_days d) {
    const std::chrono::year_month_day v{d};
    return {int(v.year()), int(unsigned(v.month())), int(unsigned(v.day()))};
}
Ymd plusDays(const Ymd& v, int n) {
    return ymd(days(v) + std::chrono::days{n});
}
int daysBetween(const Ymd& a, const Ymd& b) {
    return int((days(b) - days(a)).count());
}
// Monday = 0 .. Sunday = 6.
int weekdayIndex(const Ymd& v) {
    return int((std::chrono::weekday{days(v)}.iso_encoding()) - 1);
}

struct LocalTime {
    Ymd day;
    int hour;
};

LocalTime localOf(qint64 ms) {
    const time_t secs = time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    tm t{};
    localtime_r(&secs, &t);
    return {{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday}, t.tm_hour};
}

// Epoch ms of a local wall time (mktime picks the offset in force then).
qint64 msOf(const Ymd& d, int h, int mi, int s = 0, int msPart = 0) {
    tm t{};
    t.tm_year = d.y - 1900;
    t.tm_mon = d.m - 1;
    t.tm_mday = d.d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return qint64(mktime(&t)) * 1000 + msPart;
}

QDate qdate(const Ymd& v) {
    return QDate(v.y, v.m, v.d);
}

struct Session {
    QString id;
    QString user;
    qint64 completedAt;
    std::optional<int> minutes;  // none: NULL in the row
    bool completed;
    std::optional<QString> garden;
};

struct Expected {
    std::vector<Session> mine;  // the effective user's

    std::vector<Session> completedOn(const std::optional<Ymd>& day) const {
        std::vector<Session> out;
        for (const Session& s : mine) {
            if (s.completed && (!day || localOf(s.completedAt).day == *day)) out.push_back(s);
        }
        return out;
    }
    int honey(const std::optional<Ymd>& day) const { return int(completedOn(day).size()); }
    int interrupted(const std::optional<Ymd>& day) const {
        int n = 0;
        for (const Session& s : mine) {
            if (!s.completed && (!day || localOf(s.completedAt).day == *day)) ++n;
        }
        return n;
    }
    int minutes(const Ymd& day) const {
        int n = 0;
        for (const Session& s : completedOn(day)) n += s.minutes.value_or(0);
        return n;
    }
    int gardens(const std::optional<Ymd>& day) const {
        std::set<QString> g;
        for (const Session& s : completedOn(day)) {
            if (s.garden) g.insert(*s.garden);
        }
        return int(g.size());
    }
    std::optional<int> peakHour(const std::optional<Ymd>& day) const {
        std::map<int, int> byHour;
        for (const Session& s : completedOn(day)) ++byHour[localOf(s.completedAt).hour];
        std::optional<int> best;
        int bestCount = 0;
        for (const auto& [hour, count] : byHour) {  // ascending hours: ties go to the earliest
            if (count > bestCount) {
                bestCount = count;
                best = hour;
            }
        }
        return best;
    }
    std::array<int, 7> week(const Ymd& start) const {
        std::array<int, 7> out{};
        for (const Session& s : completedOn(std::nullopt)) {
            const int i = daysBetween(start, localOf(s.completedAt).day);
            if (i >= 0 && i <= 6) out[size_t(i)] += s.minutes.value_or(0);
        }
        return out;
    }
    int streak(const Ymd& today) const {
        std::set<Ymd> active;
        for (const Session& s : completedOn(std::nullopt)) active.insert(localOf(s.completedAt).day);
        Ymd d = active.count(today) ? today : plusDays(today, -1);
        int n = 0;
        while (active.count(d)) {
            ++n;
            d = plusDays(d, -1);
        }
        return n;
    }
    QList<QString> recent(const std::optional<Ymd>& day) const {
        std::vector<Session> done = completedOn(day);
        std::sort(done.begin(), done.end(), [](const Session& a, const Session& b) {
            return a.completedAt != b.completedAt ? a.completedAt > b.completedAt : a.id > b.id;
        });
        QList<QString> ids;
        for (size_t i = 0; i < done.size() && i < 10; ++i) ids.append(done[i].id);
        return ids;
    }
};

class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        if (old) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (m_old) {
            setenv("TZ", m_old->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

const char* const kZones[] = {"UTC", "Europe/Berlin", "America/Santiago", "Asia/Kolkata",
                              "Pacific/Chatham", "America/St_Johns"};
// The same and one zone given as a file path, which Qt's zone data cannot read: the
// streak then takes each session's day from SQLite.
const char* const kStreakZones[] = {"UTC",           "Europe/Berlin",   "America/Santiago",
                                    "Asia/Kolkata",  "Pacific/Chatham", "America/St_Johns",
                                    "/usr/share/zoneinfo/Pacific/Chatham"};

Expected expectedFor(const std::vector<Session>& all);

class StatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDatabase();
        setEffectiveUser(QStringLiteral("u-me"));
        Clock::setInstance(&clock);
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    // In one statement, so that long histories are quick to set up.
    void store(const std::vector<Session>& sessions) {
        if (sessions.empty()) return;
        QStringList rows;
        QVariantList args;
        for (const Session& s : sessions) {
            rows << QStringLiteral("(?, ?, ?, NULL, ?, ?, ?, ?)");
            args << s.id << s.user << (s.garden ? QVariant(*s.garden) : QVariant())
                 << s.completedAt - qint64(s.minutes.value_or(0)) * 60000 << s.completedAt
                 << (s.minutes ? QVariant(*s.minutes) : QVariant()) << (s.completed ? 1 : 0);
        }
        exec(QStringLiteral("INSERT INTO focus_sessions (id, user_id, garden_id, flower_id, started_at, "
                            "completed_at, duration_minutes, is_completed) VALUES ") +
                 rows.join(QStringLiteral(", ")),
             args);
    }
    // The streak of `sessions` on an emptied database, late on `today`; the independent
    // count agrees with the expected value.
    void expectStreak(const std::vector<Session>& sessions, const Ymd& today, int expected) {
        resetDatabase();
        store(sessions);
        setToday(today, 23);
        EXPECT_EQ(expectedFor(sessions).streak(today), expected);
        EXPECT_EQ(run(StatsRepository::instance().currentStreak()), expected);
    }
    void setToday(const Ymd& day, int hour = 12) {
        clock.jumpWall(msOf(day, hour, 0) - clock.nowMs());
    }

    ManualClock clock;
};

// A month of history around a day whose midnight does not exist in Santiago
// (2026-09-06 starts at 01:00) and the spring change in Berlin and Chatham.
std::vector<Session> history() {
    std::vector<Session> out;
    int n = 0;
    auto add = [&](const Ymd& d, int h, int mi, std::optional<int> minutes, bool completed,
                   std::optional<QString> garden, const char* user = "u-me", int s = 0, int msPart = 0) {
        out.push_back({QStringLiteral("s%1").arg(++n, 4, 10, QLatin1Char('0')), QString::fromLatin1(user),
                       msOf(d, h, mi, s, msPart), minutes, completed, std::move(garden)});
    };
    const QString a = QStringLiteral("g-a"), b = QStringLiteral("g-b"), c = QStringLiteral("g-c");
    // The edges of a day: the last millisecond and the first minute of the next.
    add({2026, 9, 5}, 23, 59, 25, true, a, "u-me", 59, 999);
    add({2026, 9, 6}, 1, 0, 25, true, b);  // Santiago's first moment of the day
    add({2026, 9, 6}, 1, 30, 50, true, a);
    add({2026, 9, 6}, 9, 45, 25, true, c);
    add({2026, 9, 6}, 9, 50, 25, true, c);
    add({2026, 9, 6}, 10, 0, 0, false, a);  // interrupted: counts only as interrupted
    add({2026, 9, 6}, 23, 30, 25, true, std::nullopt);
    add({2026, 9, 7}, 0, 0, 30, true, b);
    add({2026, 9, 7}, 0, 10, std::nullopt, true, b);  // NULL minutes count as 0
    add({2026, 9, 3}, 14, 0, 25, true, a);
    add({2026, 9, 3}, 14, 5, 25, true, a);
    add({2026, 9, 1}, 8, 0, 25, true, b);
    add({2026, 9, 1}, 8, 0, 0, false, b);
    add({2026, 8, 31}, 0, 30, 45, true, c);
    add({2026, 8, 30}, 22, 0, 25, true, a);
    add({2026, 8, 24}, 12, 0, 60, true, a);
    add({2026, 9, 13}, 18, 0, 25, true, c);
    // Berlin's spring and autumn changes, and Chatham's (45-minute offsets).
    add({2026, 3, 28}, 23, 0, 25, true, a);
    add({2026, 3, 29}, 3, 30, 25, true, a);
    add({2026, 3, 29}, 23, 59, 25, true, b);
    add({2026, 3, 30}, 0, 0, 25, true, b);
    add({2026, 4, 5}, 3, 0, 25, true, c);
    add({2026, 10, 25}, 2, 30, 25, true, a);
    add({2026, 10, 25}, 23, 0, 25, true, a);
    add({2026, 10, 26}, 0, 30, 25, true, a);
    // Another user's sessions never count.
    add({2026, 9, 6}, 9, 0, 25, true, a, "u-other");
    add({2026, 9, 6}, 9, 5, 25, true, a, "u-other");
    add({2026, 9, 6}, 9, 10, 25, true, a, "u-other");
    add({2026, 9, 6}, 11, 0, 0, false, a, "u-other");
    return out;
}

Expected expectedFor(const std::vector<Session>& all) {
    Expected e;
    for (const Session& s : all) {
        if (s.user == QLatin1String("u-me")) e.mine.push_back(s);
    }
    return e;
}

TEST_F(StatsTest, DayFiguresMatchAnIndependentCount) {
    const Ymd firstDay{2026, 8, 22};
    for (const char* zone : kZones) {
        TimeZone tz(zone);
        resetDatabase();
        const std::vector<Session> all = history();
        store(all);
        const Expected e = expectedFor(all);
        StatsRepository& stats = StatsRepository::instance();
        SCOPED_TRACE(zone);
        for (int i = 0; i < 30; ++i) {
            const Ymd d = plusDays(firstDay, i);
            SCOPED_TRACE(qdate(d).toString(Qt::ISODate).toStdString());
            EXPECT_EQ(run(stats.totalHoneyDrops(qdate(d))), e.honey(d));
            EXPECT_EQ(run(stats.interruptedSessions(qdate(d))), e.interrupted(d));
            EXPECT_EQ(run(stats.dayFocusMinutes(qdate(d))), e.minutes(d));
            EXPECT_EQ(run(stats.gardensVisited(qdate(d))), e.gardens(d));
            EXPECT_EQ(run(stats.peakFocusHour(qdate(d))), e.peakHour(d));
            QList<QString> ids;
            for (const FocusSession& s : run(stats.recentSessions(qdate(d)))) ids.append(s.id.value_or(""));
            EXPECT_EQ(ids, e.recent(d));
        }
        EXPECT_EQ(run(stats.totalHoneyDrops()), e.honey(std::nullopt));
        EXPECT_EQ(run(stats.interruptedSessions(std::nullopt)), e.interrupted(std::nullopt));
        EXPECT_EQ(run(stats.gardensVisited(std::nullopt)), e.gardens(std::nullopt));
        EXPECT_EQ(run(stats.peakFocusHour(std::nullopt)), e.peakHour(std::nullopt));
        QList<QString> ids;
        for (const FocusSession& s : run(stats.recentSessions(std::nullopt))) ids.append(s.id.value_or(""));
        EXPECT_EQ(ids, e.recent(std::nullopt));
    }
}

TEST_F(StatsTest, DayWithoutMidnightHasItsSessionsAndItsTrueLength) {
    TimeZone tz("America/Santiago");
    // 2026-09-06 begins at 01:00 local time; the day before ends at 23:59:59.999.
    store({{"late", "u-me", msOf({2026, 9, 5}, 23, 59, 59, 999), 25, true, "g"},
           {"first", "u-me", msOf({2026, 9, 6}, 1, 0), 25, true, "g"},
           {"last", "u-me", msOf({2026, 9, 7}, 0, 0) - 1, 25, true, "g"},
           {"next", "u-me", msOf({2026, 9, 7}, 0, 0), 25, true, "g"}});
    StatsRepository& stats = StatsRepository::instance();
    EXPECT_EQ(run(stats.totalHoneyDrops(QDate(2026, 9, 5))), 1);
    EXPECT_EQ(run(stats.totalHoneyDrops(QDate(2026, 9, 6))), 2);
    EXPECT_EQ(run(stats.totalHoneyDrops(QDate(2026, 9, 7))), 1);
    EXPECT_EQ(run(stats.peakFocusHour(QDate(2026, 9, 6))), 1);
    EXPECT_EQ(run(stats.weekFocusMinutes(QDate(2026, 8, 31))), (std::array<int, 7>{0, 0, 0, 0, 0, 25, 50}));
}

TEST_F(StatsTest, WeeksAcrossDaylightSavingChanges) {
    const Ymd starts[] = {{2026, 3, 23}, {2026, 3, 30}, {2026, 8, 31}, {2026, 9, 1}, {2026, 9, 6},
                          {2026, 10, 19}, {2026, 10, 20}, {2026, 10, 26}, {2026, 4, 1}};
    for (const char* zone : kZones) {
        TimeZone tz(zone);
        resetDatabase();
        const std::vector<Session> all = history();
        store(all);
        const Expected e = expectedFor(all);
        for (const Ymd& start : starts) {
            SCOPED_TRACE(std::string(zone) + " " + qdate(start).toString(Qt::ISODate).toStdString());
            EXPECT_EQ(run(StatsRepository::instance().weekFocusMinutes(qdate(start))), e.week(start));
        }
    }
}

TEST_F(StatsTest, WeekReportOfTheCurrentWeek) {
    for (const char* zone : kZones) {
        TimeZone tz(zone);
        resetDatabase();
        const std::vector<Session> all = history();
        store(all);
        const Expected e = expectedFor(all);
        // Every day of the Santiago week and of Berlin's autumn week, as "today".
        for (const Ymd today : {Ymd{2026, 8, 31}, Ymd{2026, 9, 3}, Ymd{2026, 9, 6}, Ymd{2026, 9, 7},
                                Ymd{2026, 10, 25}, Ymd{2026, 10, 26}, Ymd{2026, 3, 29}}) {
            SCOPED_TRACE(std::string(zone) + " " + qdate(today).toString(Qt::ISODate).toStdString());
            setToday(today);
            const Ymd monday = plusDays(today, -weekdayIndex(today));
            int sessions = 0, minutes = 0;
            std::set<Ymd> active;
            std::map<QString, std::pair<int, int>> perGarden;  // minutes, sessions
            for (const Session& s : e.completedOn(std::nullopt)) {
                const int i = daysBetween(monday, localOf(s.completedAt).day);
                if (i < 0 || i > 6) continue;
                ++sessions;
                minutes += s.minutes.value_or(0);
                active.insert(localOf(s.completedAt).day);
                if (s.garden) {
                    perGarden[*s.garden].first += s.minutes.value_or(0);
                    ++perGarden[*s.garden].second;
                }
            }
            const std::array<int, 7> previous = e.week(plusDays(monday, -7));
            int previousMinutes = 0;
            for (int m : previous) previousMinutes += m;

            const WeeklyReport r = run(StatsRepository::instance().weekReport());
            EXPECT_EQ(r.weekStart, qdate(monday).startOfDay());
            EXPECT_EQ(r.weekEnd().date(), qdate(plusDays(monday, 6)));
            EXPECT_EQ(r.sessions, sessions);
            EXPECT_EQ(r.totalMinutes, minutes);
            EXPECT_EQ(r.activeDays, int(active.size()));
            EXPECT_EQ(r.previousWeekMinutes, previousMinutes);
            std::pair<int, int> best{0, 0};
            for (const auto& [g, n] : perGarden) best = std::max(best, n);
            if (perGarden.empty()) {
                EXPECT_EQ(r.topGardenId, std::nullopt);
            } else {
                ASSERT_TRUE(r.topGardenId.has_value());
                EXPECT_EQ(perGarden[*r.topGardenId], best);
            }
        }
    }
}

TEST_F(StatsTest, TopGardenHasTheMostMinutesThenTheMostSessionsThenTheEarliestFirstSession) {
    TimeZone tz("Europe/Berlin");
    setToday({2026, 6, 14});  // a Sunday
    struct Case {
        const char* what;
        std::vector<Session> sessions;
        const char* top;
    };
    const Case cases[] = {
        // g-early and g-late have 3 sessions each; g-long fewer but longer ones.
        {"two long sessions beat three short ones",
         {{"1", "u-me", msOf({2026, 6, 8}, 9, 0), 25, true, "g-early"},
          {"2", "u-me", msOf({2026, 6, 8}, 10, 0), 25, true, "g-late"},
          {"3", "u-me", msOf({2026, 6, 9}, 9, 0), 25, true, "g-late"},
          {"4", "u-me", msOf({2026, 6, 10}, 9, 0), 25, true, "g-late"},
          {"5", "u-me", msOf({2026, 6, 11}, 9, 0), 25, true, "g-early"},
          {"6", "u-me", msOf({2026, 6, 14}, 23, 0), 25, true, "g-early"},
          {"7", "u-me", msOf({2026, 6, 12}, 9, 0), 90, true, "g-long"},
          {"8", "u-me", msOf({2026, 6, 12}, 11, 0), 90, true, "g-long"},
          {"9", "u-me", msOf({2026, 6, 15}, 0, 0), 400, true, "g-early"},  // next week
          {"10", "u-me", msOf({2026, 6, 7}, 23, 59), 400, true, "g-late"}}, // last week
         "g-long"},
        {"equal minutes: more sessions",
         {{"1", "u-me", msOf({2026, 6, 8}, 9, 0), 60, true, "g-one"},
          {"2", "u-me", msOf({2026, 6, 9}, 9, 0), 30, true, "g-two"},
          {"3", "u-me", msOf({2026, 6, 10}, 9, 0), 30, true, "g-two"},
          {"4", "u-me", msOf({2026, 6, 11}, 9, 0), 20, false, "g-one"}},  // interrupted: no part
         "g-two"},
        {"equal minutes and sessions: the earlier first session",
         {{"1", "u-me", msOf({2026, 6, 9}, 10, 0), 30, true, "g-b"},
          {"2", "u-me", msOf({2026, 6, 9}, 9, 0), 30, true, "g-a"},
          {"3", "u-me", msOf({2026, 6, 10}, 9, 0), 30, true, "g-b"},
          {"4", "u-me", msOf({2026, 6, 10}, 10, 0), 30, true, "g-a"}},
         "g-a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        store(c.sessions);
        EXPECT_EQ(run(StatsRepository::instance().weekReport()).topGardenId, QString::fromLatin1(c.top));
    }
    // The other figures of the first case stay what they were.
    resetDatabase();
    store(cases[0].sessions);
    const WeeklyReport r = run(StatsRepository::instance().weekReport());
    EXPECT_EQ(r.sessions, 8);
    EXPECT_EQ(r.totalMinutes, 6 * 25 + 180);
    EXPECT_EQ(r.activeDays, 6);
    EXPECT_EQ(r.previousWeekMinutes, 400);
    EXPECT_EQ(r.weekStart, QDate(2026, 6, 8).startOfDay());
}

TEST_F(StatsTest, Streak) {
    struct Case {
        const char* what;
        std::vector<std::pair<Ymd, std::pair<int, int>>> sessions;  // day, (hour, minute)
        Ymd today;
        int expected;
    };
    const Case cases[] = {
        {"no sessions", {}, {2026, 9, 6}, 0},
        {"today and the three days before",
         {{{2026, 9, 6}, {9, 0}}, {{2026, 9, 5}, {9, 0}}, {{2026, 9, 4}, {9, 0}}, {{2026, 9, 3}, {9, 0}}},
         {2026, 9, 6},
         4},
        {"today still empty: the streak runs to yesterday",
         {{{2026, 9, 5}, {9, 0}}, {{2026, 9, 4}, {9, 0}}},
         {2026, 9, 6},
         2},
        {"only two days ago and earlier", {{{2026, 9, 4}, {9, 0}}, {{2026, 9, 3}, {9, 0}}}, {2026, 9, 6}, 0},
        {"an empty day ends it",
         {{{2026, 9, 6}, {9, 0}}, {{2026, 9, 5}, {9, 0}}, {{2026, 9, 3}, {9, 0}}, {{2026, 9, 2}, {9, 0}}},
         {2026, 9, 6},
         2},
        {"across midnight: 23:59 and 00:01 are two days",
         {{{2026, 9, 5}, {23, 59}}, {{2026, 9, 6}, {1, 1}}},
         {2026, 9, 6},
         2},
        {"across the end of a month and of a year",
         {{{2027, 1, 1}, {10, 0}}, {{2026, 12, 31}, {10, 0}}, {{2026, 12, 30}, {10, 0}}},
         {2027, 1, 1},
         3},
        {"across the day without a midnight",
         {{{2026, 9, 7}, {0, 0}}, {{2026, 9, 6}, {1, 0}}, {{2026, 9, 5}, {23, 59}}},
         {2026, 9, 7},
         3},
        {"interrupted sessions keep no streak", {}, {2026, 9, 6}, 0},
    };
    for (const char* zone : kStreakZones) {
        TimeZone tz(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.what);
            std::vector<Session> sessions;
            int n = 0;
            for (const auto& [day, hm] : c.sessions) {
                sessions.push_back({QStringLiteral("s%1").arg(++n), "u-me", msOf(day, hm.first, hm.second), 25, true, "g"});
            }
            // Noise that must not count: interrupted sessions today and another user's days.
            sessions.push_back({"x1", "u-me", msOf(c.today, 1, 30), 0, false, "g"});
            sessions.push_back({"x2", "u-other", msOf(plusDays(c.today, -1), 12, 0), 25, true, "g"});
            sessions.push_back({"x3", "u-other", msOf(c.today, 12, 0), 25, true, "g"});
            expectStreak(sessions, c.today, c.expected);
        }
    }
}

// Streaks of more than a year cross every change of offset of the zone. Each day has
// a session at noon and one at a time near a change (around midnight, 01:00 to 03:00),
// so days of a change have sessions on both sides of it.
TEST_F(StatsTest, LongStreaksAcrossOffsetChanges) {
    const Ymd today{2026, 11, 20};
    const std::pair<int, int> times[] = {{0, 0}, {0, 30}, {23, 59}, {2, 30}, {1, 0}, {1, 30}, {3, 0}};
    struct Case {
        const char* what;
        std::optional<int> emptyDaysAgo;
        int expected;
    } cases[] = {
        {"every day for 400 days", std::nullopt, 400},
        {"today still empty", 0, 399},
        {"one empty day 150 days ago", 150, 150},
        {"one empty day 300 days ago", 300, 300},
        {"an empty day of a change (Berlin's 2026-03-29)", 236, 236},
    };
    for (const char* zone : kStreakZones) {
        TimeZone tz(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.what);
            std::vector<Session> sessions;
            for (int ago = 0; ago < 400; ++ago) {
                if (ago == c.emptyDaysAgo) continue;
                const auto [h, m] = times[ago % std::size(times)];
                const Ymd day = plusDays(today, -ago);
                sessions.push_back({QStringLiteral("a%1").arg(ago), "u-me", msOf(day, h, m), 25, true, "g"});
                sessions.push_back({QStringLiteral("b%1").arg(ago), "u-me", msOf(day, 12, 0), 25, true, "g"});
            }
            expectStreak(sessions, today, c.expected);
        }
    }
}

TEST_F(StatsTest, FlowersPlantedOnADay) {
    TimeZone tz("America/Santiago");
    const auto plant = [](const char* id, const char* user, qint64 createdAt) {
        exec(QStringLiteral("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, "
                            "completed_pomodoros, is_completed, scheduled_date, sort_order, created_at) "
                            "VALUES (?, ?, 'g', 't', 1, 0, ?, NULL, 0, ?)"),
             {id, user, QString::fromLatin1(id).startsWith("done") ? 1 : 0, createdAt});
    };
    plant("f1", "u-me", msOf({2026, 9, 5}, 23, 59, 59, 999));
    plant("f2", "u-me", msOf({2026, 9, 6}, 1, 0));
    plant("done3", "u-me", msOf({2026, 9, 6}, 22, 0));
    plant("f4", "u-me", msOf({2026, 9, 7}, 0, 0));
    plant("f5", "u-other", msOf({2026, 9, 6}, 12, 0));
    StatsRepository& stats = StatsRepository::instance();
    EXPECT_EQ(run(stats.flowersPlantedOnDay(QDate(2026, 9, 5))), 1);
    EXPECT_EQ(run(stats.flowersPlantedOnDay(QDate(2026, 9, 6))), 2);
    EXPECT_EQ(run(stats.flowersPlantedOnDay(QDate(2026, 9, 7))), 1);
    EXPECT_EQ(run(stats.flowersPlantedOnDay(QDate(2026, 9, 8))), 0);
}

TEST_F(StatsTest, NoSessionsAtAll) {
    setToday({2026, 9, 6});
    StatsRepository& stats = StatsRepository::instance();
    const QDate d(2026, 9, 6);
    EXPECT_EQ(run(stats.totalHoneyDrops(d)), 0);
    EXPECT_EQ(run(stats.totalHoneyDrops()), 0);
    EXPECT_EQ(run(stats.interruptedSessions(std::nullopt)), 0);
    EXPECT_EQ(run(stats.dayFocusMinutes(d)), 0);
    EXPECT_EQ(run(stats.gardensVisited(d)), 0);
    EXPECT_EQ(run(stats.peakFocusHour(std::nullopt)), std::nullopt);
    EXPECT_TRUE(run(stats.recentSessions(std::nullopt)).isEmpty());
    EXPECT_EQ(run(stats.weekFocusMinutes(d)), (std::array<int, 7>{}));
    EXPECT_EQ(run(stats.currentStreak()), 0);
    const WeeklyReport r = run(stats.weekReport());
    EXPECT_EQ(r.sessions, 0);
    EXPECT_EQ(r.totalMinutes, 0);
    EXPECT_EQ(r.activeDays, 0);
    EXPECT_EQ(r.previousWeekMinutes, 0);
    EXPECT_EQ(r.topGardenId, std::nullopt);
}

TEST_F(StatsTest, RecentSessionsKeepsTenNewestWithTheirRecords) {
    TimeZone tz("UTC");
    std::vector<Session> sessions;
    for (int i = 0; i < 14; ++i) {
        sessions.push_back({QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), "u-me",
                            msOf({2026, 9, 6}, 8 + i / 2, 0), i == 3 ? std::nullopt : std::optional<int>(20 + i),
                            true, i % 2 ? std::optional<QString>("g") : std::nullopt});
    }
    store(sessions);
    const QList<FocusSession> recent = run(StatsRepository::instance().recentSessions(QDate(2026, 9, 6)));
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first().id, QStringLiteral("r13"));  // same minute as r12: id decides
    EXPECT_EQ(recent[1].id, QStringLiteral("r12"));
    EXPECT_EQ(recent.last().id, QStringLiteral("r04"));
    EXPECT_EQ(recent.first().durationMinutes, 33);
    EXPECT_EQ(recent.first().gardenId, QStringLiteral("g"));
    EXPECT_EQ(recent[1].gardenId, std::nullopt);
    EXPECT_EQ(recent.first().completedAt, QDateTime::fromMSecsSinceEpoch(msOf({2026, 9, 6}, 14, 0)));
}

}  // namespace
