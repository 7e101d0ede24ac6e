// Row conversions of the records. The test runs with TZ=Europe/Berlin (see
// CMakeLists.txt) so that local-time conversions are checked away from UTC.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QTimeZone>

#include <ctime>

#include "models/active_focus_session.h"
#include "models/flower.h"
#include "models/focus_session.h"
#include "models/garden.h"
#include "models/garden_icons.h"
#include "models/row.h"
#include "models/weekly_report.h"

namespace {

using namespace tamrivel;

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

QStringList keysOf(const RowValues& v) {
    QStringList keys;
    for (const auto& kv : v) keys << kv.first;
    return keys;
}

TEST(ModelTimes, LocalTimeZoneIsInEffect) {
    // Guards the other tests: 1 July 2026 12:00 UTC is 14:00 in Berlin.
    EXPECT_EQ(row::localFromMs(1782907200000).time(), QTime(14, 0));
    EXPECT_EQ(row::localFromMs(1782907200000).timeSpec(), Qt::LocalTime);
}

// A batch converts each distinct time once and only while it lives: the next read
// follows a change of the time zone.
TEST(ModelTimes, ABatchSharesConversionsOnlyWhileItLives) {
    const qint64 noonUtc = 1782907200000;
    {
        const row::LocalTimeBatch batch;
        const QDateTime first = row::localFromMs(noonUtc);
        EXPECT_EQ(row::localFromMs(noonUtc), first);
        EXPECT_EQ(row::localFromMs(noonUtc).timeSpec(), Qt::LocalTime);
        EXPECT_EQ(row::localFromMs(noonUtc + 1).time(), QTime(14, 0, 0, 1));
    }
    const QByteArray berlin = qgetenv("TZ");
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    const QTime kolkata = row::localFromMs(noonUtc).time();
    {
        const row::LocalTimeBatch batch;
        EXPECT_EQ(row::localFromMs(noonUtc).time(), QTime(17, 30));
    }
    qputenv("TZ", berlin);
    tzset();
    EXPECT_EQ(kolkata, QTime(17, 30));
    const row::LocalTimeBatch batch;
    EXPECT_EQ(row::localFromMs(noonUtc).time(), QTime(14, 0));
}

// ---- Garden ----

const QVariantMap kFullGardenRow = {
    {"id", "0190a000-0000-7000-8000-000000000001"},
    {"user_id", "user-1"},
    {"name", "Work"},
    {"accent_color", qint64(0xFF112233)},
    {"icon_key", "piano"},
    {"icon_color", qint64(0xFF445566)},
    {"icon_background", qint64(0xFF778899)},
    {"sessions", qint64(7)},
    {"nectar_minutes", qint64(175)},
    {"flowers", qint64(3)},
    {"created_at", qint64(1774854000123)},
    {"is_default", qint64(1)},
    {"sort_order", qint64(2)},
};

TEST(GardenRow, FullRowReadsEveryField) {
    const Garden g = Garden::fromMap(kFullGardenRow);
    EXPECT_EQ(g.id, QString("0190a000-0000-7000-8000-000000000001"));
    EXPECT_EQ(g.userId, "user-1");
    EXPECT_EQ(g.name, "Work");
    EXPECT_EQ(g.accentColor, 0xFF112233u);
    EXPECT_EQ(g.iconKey, "piano");
    EXPECT_EQ(g.iconColor, 0xFF445566u);
    EXPECT_EQ(g.iconBackground, 0xFF778899u);
    EXPECT_EQ(g.sessions, 7);
    EXPECT_EQ(g.nectarMinutes, 175);
    EXPECT_EQ(g.flowers, 3);
    ASSERT_TRUE(g.createdAt);
    EXPECT_EQ(g.createdAt->toMSecsSinceEpoch(), 1774854000123);
    EXPECT_EQ(g.createdAt->timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(g.isDefault);
    EXPECT_EQ(g.sortOrder, 2);
}

TEST(GardenRow, NullsAndMissingColumnsTakeDefaults) {
    for (const bool withNulls : {true, false}) {
        QVariantMap r{{"name", "N"}};
        if (withNulls) {
            for (const char* c : {"id", "user_id", "accent_color", "icon_key", "icon_color",
                                  "icon_background", "sessions", "nectar_minutes", "flowers",
                                  "created_at", "is_default", "sort_order"})
                r.insert(c, QVariant());
        }
        const Garden g = Garden::fromMap(r);
        EXPECT_FALSE(g.id) << withNulls;
        EXPECT_EQ(g.userId, "");
        EXPECT_EQ(g.accentColor, 0xFFF2C94Cu);
        EXPECT_EQ(g.iconKey, "yard");
        EXPECT_EQ(g.iconColor, 0xFFF2C94Cu);
        EXPECT_EQ(g.iconBackground, 0xFFFBE6B0u);
        EXPECT_EQ(g.sessions, 0);
        EXPECT_EQ(g.nectarMinutes, 0);
        EXPECT_EQ(g.flowers, 0);
        EXPECT_FALSE(g.createdAt);
        EXPECT_FALSE(g.isDefault);
        EXPECT_EQ(g.sortOrder, 0);
    }
}

TEST(GardenRow, ValueKindsAsTheDatabaseMayHandThemOver) {
    struct Case {
        const char* label;
        QString column;
        QVariant value;
        std::function<bool(const Garden&)> check;
    } cases[] = {
        {"int counter", "sessions", 5, [](const Garden& g) { return g.sessions == 5; }},
        {"real counter truncated", "sessions", 5.9,
         [](const Garden& g) { return g.sessions == 5; }},
        {"text counter", "nectar_minutes", "42",
         [](const Garden& g) { return g.nectarMinutes == 42; }},
        {"text counter with blanks", "flowers", " 3 ",
         [](const Garden& g) { return g.flowers == 3; }},
        {"colour as signed 32-bit", "accent_color", qint64(qint32(0xFF112233)),
         [](const Garden& g) { return g.accentColor == 0xFF112233u; }},
        {"colour as text", "icon_color", "4294967295",
         [](const Garden& g) { return g.iconColor == 0xFFFFFFFFu; }},
        {"created_at as real", "created_at", 1774854000123.0,
         [](const Garden& g) {
             return g.createdAt && g.createdAt->toMSecsSinceEpoch() == 1774854000123;
         }},
        {"created_at as text", "created_at", "1774854000123",
         [](const Garden& g) {
             return g.createdAt && g.createdAt->toMSecsSinceEpoch() == 1774854000123;
         }},
        {"is_default 1", "is_default", 1, [](const Garden& g) { return g.isDefault; }},
        {"is_default 1.0", "is_default", 1.0, [](const Garden& g) { return g.isDefault; }},
        {"is_default text 1", "is_default", "1", [](const Garden& g) { return g.isDefault; }},
        {"is_default 2", "is_default", 2, [](const Garden& g) { return !g.isDefault; }},
        {"is_default 0", "is_default", 0, [](const Garden& g) { return !g.isDefault; }},
        {"is_default 1.5", "is_default", 1.5, [](const Garden& g) { return !g.isDefault; }},
        {"is_default text yes", "is_default", "yes", [](const Garden& g) { return !g.isDefault; }},
        {"icon_key yard", "icon_key", "yard", [](const Garden& g) { return g.iconKey == "yard"; }},
        {"icon_key unknown", "icon_key", "rocket",
         [](const Garden& g) { return g.iconKey == "yard"; }},
        {"icon_key empty", "icon_key", "", [](const Garden& g) { return g.iconKey == "yard"; }},
        {"icon_key other case", "icon_key", "Piano",
         [](const Garden& g) { return g.iconKey == "yard"; }},
        {"icon_key last entry", "icon_key", "extension_outlined",
         [](const Garden& g) { return g.iconKey == "extension_outlined"; }},
        {"name as number", "name", 12, [](const Garden& g) { return g.name == "12"; }},
    };
    for (const auto& c : cases) {
        QVariantMap r{{"name", "N"}};
        r.insert(c.column, c.value);
        EXPECT_TRUE(c.check(Garden::fromMap(r))) << c.label;
    }
}

TEST(GardenRow, RowsThatCannotBeAGardenAreErrors) {
    struct Case {
        const char* label;
        QVariantMap row;
    } cases[] = {
        {"no name", {{"id", "g"}}},
        {"NULL name", {{"name", QVariant()}}},
        {"counter not a number", {{"name", "N"}, {"sessions", "many"}}},
        {"time not a number", {{"name", "N"}, {"created_at", "yesterday"}}},
        {"colour out of range", {{"name", "N"}, {"accent_color", qint64(1) << 40}}},
        {"counter beyond int", {{"name", "N"}, {"flowers", qint64(1) << 40}}},
    };
    for (const auto& c : cases) {
        try {
            Garden::fromMap(c.row);
            ADD_FAILURE() << c.label << ": no error";
        } catch (const RowFormatError& e) {
            EXPECT_NE(std::string(e.what()).find("gardens"), std::string::npos) << e.what();
        }
    }
}

TEST(GardenRow, ToMapKeysOrderAndValues) {
    const Garden stored = Garden::fromMap(kFullGardenRow);
    const RowValues v = stored.toMap(999);
    EXPECT_EQ(keysOf(v), QStringList({"id", "user_id", "name", "accent_color", "icon_key",
                                      "icon_color", "icon_background", "sessions", "nectar_minutes",
                                      "flowers", "created_at", "is_default", "sort_order"}));
    EXPECT_EQ(toVariantMap(v), kFullGardenRow);  // values and their kinds
    EXPECT_EQ(Garden::fromMap(toVariantMap(v)), stored);
}

TEST(GardenRow, NewGardenHasNoIdAndGetsTheCurrentTime) {
    Garden g = Garden::defaultTemplate();
    g.iconKey = "not-a-key";
    const RowValues v = g.toMap(1774854000999);
    const QVariantMap m = toVariantMap(v);
    EXPECT_FALSE(m.contains("id"));
    EXPECT_EQ(v.first().first, "user_id");
    EXPECT_EQ(m.value("created_at").toLongLong(), 1774854000999);
    EXPECT_EQ(m.value("icon_key").toString(), "yard");
    EXPECT_EQ(m.value("is_default").toLongLong(), 1);
    EXPECT_EQ(m.value("name").toString(), "万花园");
    EXPECT_EQ(m.value("accent_color").toLongLong(), 0xFFF2C94C);
    EXPECT_EQ(m.value("icon_background").toLongLong(), 0xFFFBE6B0);
}

TEST(GardenRow, CreatedAtFloorsToWholeMilliseconds) {
    Garden g;
    g.name = "N";
    g.createdAt = local(2026, 3, 30, 9, 7, 3, 42);
    EXPECT_EQ(toVariantMap(g.toMap(0)).value("created_at").toLongLong(),
              g.createdAt->toMSecsSinceEpoch());
}

TEST(Garden, CopyWithChangesOnlyTheFlowerCounter) {
    const Garden g = Garden::fromMap(kFullGardenRow);
    Garden expected = g;
    expected.flowers = 9;
    EXPECT_EQ(g.copyWith(9), expected);
    EXPECT_EQ(g.flowers, 3);
}

TEST(Garden, DisplayName) {
    struct Case {
        bool isDefault;
        QString stored;
        bool chinese;
        QString shown;
    } cases[] = {
        {true, "万花园", false, "My Garden"},
        {true, "万花园", true, "万花园"},
        {true, "Renamed elsewhere", true, "万花园"},
        {true, "Renamed elsewhere", false, "My Garden"},
        {false, "Reading", false, "Reading"},
        {false, "Reading", true, "Reading"},
    };
    for (const auto& c : cases) {
        Garden g;
        g.name = c.stored;
        g.isDefault = c.isDefault;
        EXPECT_EQ(g.displayName(c.chinese), c.shown) << c.stored.toStdString();
    }
}

// ---- Flower ----

TEST(FlowerRow, RoundTripAndDefaults) {
    const QVariantMap full = {
        {"id", "f1"},
        {"user_id", "u"},
        {"garden_id", "g"},
        {"title", "Read"},
        {"estimated_pomodoros", qint64(4)},
        {"completed_pomodoros", qint64(2)},
        {"is_completed", qint64(1)},
        {"scheduled_date", qint64(1774864800000)},
        {"sort_order", qint64(5)},
        {"created_at", qint64(1774854000000)},
    };
    const Flower f = Flower::fromMap(full);
    EXPECT_EQ(f.id, QString("f1"));
    EXPECT_EQ(f.estimatedPomodoros, 4);
    EXPECT_EQ(f.completedPomodoros, 2);
    EXPECT_TRUE(f.isCompleted);
    ASSERT_TRUE(f.scheduledDate);
    EXPECT_EQ(f.scheduledDate->toMSecsSinceEpoch(), 1774864800000);
    const RowValues v = f.toMap(0);
    EXPECT_EQ(keysOf(v), QStringList({"id", "user_id", "garden_id", "title", "estimated_pomodoros",
                                      "completed_pomodoros", "is_completed", "scheduled_date",
                                      "sort_order", "created_at"}));
    EXPECT_EQ(toVariantMap(v), full);

    const QVariantMap sparse = {{"garden_id", "g"},
                                {"title", "T"},
                                {"estimated_pomodoros", QVariant()},
                                {"is_completed", qint64(2)},
                                {"scheduled_date", QVariant()}};
    const Flower d = Flower::fromMap(sparse);
    EXPECT_FALSE(d.id);
    EXPECT_EQ(d.userId, "");
    EXPECT_EQ(d.estimatedPomodoros, 1);
    EXPECT_EQ(d.completedPomodoros, 0);
    EXPECT_FALSE(d.isCompleted);
    EXPECT_FALSE(d.scheduledDate);
    EXPECT_EQ(d.sortOrder, 0);
    EXPECT_FALSE(d.createdAt);
    const RowValues dv = d.toMap(4242);
    const QVariantMap dm = toVariantMap(dv);
    EXPECT_FALSE(dm.contains("id"));
    ASSERT_TRUE(dm.contains("scheduled_date"));  // always written, NULL when none
    EXPECT_FALSE(dm.value("scheduled_date").isValid());
    EXPECT_EQ(dm.value("created_at").toLongLong(), 4242);
    EXPECT_EQ(dm.value("is_completed").toLongLong(), 0);
}

TEST(FlowerRow, RowsThatCannotBeAFlowerAreErrors) {
    const QVariantMap cases[] = {
        {{"title", "T"}},
        {{"garden_id", "g"}},
        {{"garden_id", "g"}, {"title", QVariant()}},
        {{"garden_id", "g"}, {"title", "T"}, {"estimated_pomodoros", "lots"}},
    };
    for (const auto& r : cases) EXPECT_THROW(Flower::fromMap(r), RowFormatError);
}

TEST(Flower, IsScheduledToday) {
    const QDate today(2026, 3, 30);
    struct Case {
        const char* label;
        std::optional<QDateTime> scheduled;
        bool expected;
    } cases[] = {
        {"not scheduled", std::nullopt, false},
        {"today 00:00", local(2026, 3, 30, 0, 0), true},
        {"today 23:59", local(2026, 3, 30, 23, 59), true},
        {"yesterday 23:59", local(2026, 3, 29, 23, 59), false},
        {"tomorrow 00:00", local(2026, 3, 31, 0, 0), false},
        // 22:30 UTC on the 29th is already the 30th in Berlin (summer time).
        {"stored as UTC, local day counts",
         QDateTime(QDate(2026, 3, 29), QTime(22, 30), QTimeZone::utc()), true},
    };
    for (const auto& c : cases) {
        Flower f;
        f.scheduledDate = c.scheduled;
        EXPECT_EQ(f.isScheduledToday(today), c.expected) << c.label;
    }
}

// ---- FocusSession ----

TEST(FocusSessionRow, Conversions) {
    const QVariantMap base = {{"id", "s"},
                              {"user_id", "u"},
                              {"garden_id", "g"},
                              {"flower_id", QVariant()},
                              {"started_at", qint64(1000)},
                              {"completed_at", qint64(1774854000000)},
                              {"duration_minutes", qint64(50)},
                              {"is_completed", qint64(1)}};
    const FocusSession s = FocusSession::fromMap(base);
    EXPECT_EQ(s.id, QString("s"));
    EXPECT_EQ(s.gardenId, QString("g"));
    EXPECT_FALSE(s.flowerId);
    EXPECT_EQ(s.completedAt.toMSecsSinceEpoch(), 1774854000000);
    EXPECT_EQ(s.completedAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(s.durationMinutes, 50);

    struct Case {
        const char* label;
        QString column;
        QVariant value;
        int minutes;
    } defaults[] = {
        {"NULL duration", "duration_minutes", QVariant(), 25},
        {"text duration", "duration_minutes", "15", 15},
        {"real duration", "duration_minutes", 45.0, 45},
        {"NULL is_completed", "is_completed", QVariant(), 50},
    };
    for (const auto& c : defaults) {
        QVariantMap r = base;
        r.insert(c.column, c.value);
        EXPECT_EQ(FocusSession::fromMap(r).durationMinutes, c.minutes) << c.label;
    }
    QVariantMap noDuration = base;
    noDuration.remove("duration_minutes");
    EXPECT_EQ(FocusSession::fromMap(noDuration).durationMinutes, 25);

    for (const char* required : {"completed_at", "started_at"}) {
        QVariantMap missing = base;
        missing.remove(required);
        EXPECT_THROW(FocusSession::fromMap(missing), RowFormatError) << required;
        QVariantMap null = base;
        null.insert(required, QVariant());
        EXPECT_THROW(FocusSession::fromMap(null), RowFormatError) << required;
    }
    QVariantMap badFlag = base;
    badFlag.insert("is_completed", "done");
    EXPECT_THROW(FocusSession::fromMap(badFlag), RowFormatError);
}

// ---- WeeklyReport, ActiveFocusSession ----

TEST(WeeklyReport, WeekEndIsSixCalendarDaysLaterAtMidnight) {
    struct Case {
        QDate monday;
        QDate sunday;
    } cases[] = {
        {{2026, 3, 30}, {2026, 4, 5}},     // across the month
        {{2026, 3, 23}, {2026, 3, 29}},    // summer time starts on the Sunday
        {{2026, 10, 19}, {2026, 10, 25}},  // winter time on the Sunday
        {{2025, 12, 29}, {2026, 1, 4}},    // across the year
        {{2024, 2, 26}, {2024, 3, 3}},     // leap year
    };
    for (const auto& c : cases) {
        WeeklyReport r;
        r.weekStart = QDateTime(c.monday, QTime(0, 0), Qt::LocalTime);
        EXPECT_EQ(r.weekEnd(), QDateTime(c.sunday, QTime(0, 0), Qt::LocalTime))
            << c.monday.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.weekEnd().time(), QTime(0, 0));
    }
}

TEST(ActiveFocusSession, ExpectedEndCountsEndedPausesOnly) {
    ActiveFocusSession s;
    s.startedAt = local(2026, 3, 30, 9, 0);
    s.workMinutes = 25;
    s.pausedSeconds = 90;
    s.pausedAt = local(2026, 3, 30, 9, 10);
    EXPECT_EQ(s.expectedEnd(), local(2026, 3, 30, 9, 26, 30));
}

// ---- GardenIcons ----

TEST(GardenIcons, TableInOrder) {
    EXPECT_EQ(GardenIcons::iconKeys(),
              QStringList({"mail_outline", "description_outlined", "menu_book_outlined",
                           "manage_search", "code", "forum_outlined", "table_chart_outlined",
                           "edit_note", "auto_stories_outlined", "co_present_outlined", "translate",
                           "edit_outlined", "palette_outlined", "piano", "fact_check_outlined",
                           "restaurant_outlined", "self_improvement", "extension_outlined"}));
    ASSERT_EQ(GardenIcons::icons().size(), 18u);
    for (int i = 0; i < 18; ++i) {
        const QString key = GardenIcons::iconKeys().at(i);
        const GardenIcon icon = GardenIcons::icons()[static_cast<size_t>(i)];
        EXPECT_EQ(GardenIcons::fromKey(key), icon) << key.toStdString();
        EXPECT_EQ(GardenIcons::keyOf(icon), key);
        EXPECT_NE(icon, GardenIcon::Yard);
    }
}

TEST(GardenIcons, EverythingElseIsYard) {
    for (const QString& key : {QString(), QString(""), QString("yard"), QString("unknown"),
                               QString("mail_outline "), QString("MAIL_OUTLINE")}) {
        EXPECT_EQ(GardenIcons::fromKey(key), GardenIcon::Yard) << key.toStdString();
        EXPECT_EQ(GardenIcons::normalizeKey(key), "yard");
    }
    EXPECT_EQ(GardenIcons::keyOf(GardenIcon::Yard), "yard");
}

}  // namespace
