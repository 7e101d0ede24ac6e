// The Storage tab's state on the encrypted database: one day's figures and harvests,
// the peak card at the edges of each part of the day, the harvest times, the roll-over
// at midnight and on coming back to the foreground, and the week strip across the
// week in which Berlin's clocks go forward.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <memory>

#include "l10n/texts.h"
#include "pages/storage/storage_page_state.h"
#include "storage_test.h"

using namespace tamrivel;
using namespace tamrivel::storage::test;

namespace {

class StoragePageTest : public StorageTest {
protected:
    std::unique_ptr<StoragePageState> open() {
        auto state = std::make_unique<StoragePageState>();
        state->componentComplete();
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
        return state;
    }
    // Reads the selection again and waits for it (older loads are dropped).
    static void settle(StoragePageState& state) { tamrivel::test::run(state.load()); }

    // "time | garden | flower" per harvest row, newest first.
    static QStringList harvests(StoragePageState& state) {
        QStringList rows;
        for (const QVariantMap& r : state.harvests()->rows())
            rows << r.value("time").toString() + " | " + r.value("gardenName").toString() + " | " +
                        r.value("flowerTitle").toString();
        return rows;
    }
    static QList<int> dayNumbers(StoragePageState& state) {
        QList<int> days;
        for (const QVariant& d : state.days()) days << d.toMap().value("day").toInt();
        return days;
    }
    static QVariantMap cell(StoragePageState& state, int index) { return state.days().at(index).toMap(); }
};

TEST_F(StoragePageTest, OneDaysFiguresAndHarvestsFromCompletedInterruptedAndOrphanedSessions) {
    garden("d", "stored default", true);
    garden("w", "Work", false, 1);
    garden("r", "Reading", false, 2);
    flower("f1", "w", "Write report", localMs(2026, 3, 25, 8, 0));
    flower("f2", "d", "Water plants", localMs(2026, 3, 24, 8, 0));
    session({"s1", "w", "f1", localMs(2026, 3, 25, 9, 5), 25});
    session({"s2", "w", std::nullopt, localMs(2026, 3, 25, 9, 40), 50});
    // Its garden was deleted; its flower id names another user's flower.
    tamrivel::test::exec(QStringLiteral("INSERT INTO flowers (id, user_id, garden_id, title, created_at) "
                                        "VALUES ('f-other', 'u-other', 'x', 'Not mine', 1000)"));
    session({"s3", "gone", "f-other", localMs(2026, 3, 25, 14, 10), 25});
    session({"s4", "d", "f2", localMs(2026, 3, 25, 21, 30), 30});
    session({"s5", "w", "f-deleted", localMs(2026, 3, 25, 11, 0), 25, false});
    session({"s6", "r", "f-deleted", localMs(2026, 3, 24, 23, 59), 40});

    struct Case {
        bool zh;
        QString period, range, focusLabel;
        QStringList harvests;
    };
    const Case cases[] = {
        {false, "Morning", "9:00 AM - 10:00 AM", "TODAY'S FOCUS",
         {"Today, 9:30 PM | My Garden | Water plants", "Today, 2:10 PM | Focus Session | ",
          "Today, 9:40 AM | Work | ", "Today, 9:05 AM | Work | Write report"}},
        {true, "上午", "9:00 上午 - 10:00 上午", "今日专注",
         {"今天 9:30 下午 | 万花园 | Water plants", "今天 2:10 下午 | 专注会话 | ", "今天 9:40 上午 | Work | ",
          "今天 9:05 上午 | Work | Write report"}},
    };
    const auto state = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zh ? "zh" : "en");
        setChinese(c.zh);
        EXPECT_EQ(state->totalHoney(), 4);
        EXPECT_EQ(state->gardensVisited(), 3);  // the deleted garden's id still counts
        EXPECT_EQ(state->spilledNectar(), 1);
        EXPECT_EQ(state->dayFocusMinutes(), 130);
        EXPECT_EQ(state->flowersPlanted(), 1);
        EXPECT_EQ(state->focusLabel(), c.focusLabel);
        ASSERT_TRUE(state->hasPeak());
        EXPECT_EQ(state->peakPeriod(), c.period);
        EXPECT_EQ(state->peakRange(), c.range);
        EXPECT_EQ(harvests(*state), c.harvests);
        EXPECT_EQ(state->weekMinutes(), (QList<int>{0, 40, 130, 0, 0, 0, 0}));
        EXPECT_EQ(state->weekTotalMinutes(), 170);
        EXPECT_EQ(state->highlightIndex(), 2);
    }
    // The day before: its own figures, its session one calendar day back. A flower id
    // without a flower leaves the flower out.
    setChinese(false);
    state->selectDay(1);
    settle(*state);
    EXPECT_EQ(state->totalHoney(), 1);
    EXPECT_EQ(state->gardensVisited(), 1);
    EXPECT_EQ(state->spilledNectar(), 0);
    EXPECT_EQ(state->dayFocusMinutes(), 40);
    EXPECT_EQ(state->flowersPlanted(), 1);
    EXPECT_EQ(state->focusLabel(), "3/24 FOCUS");
    EXPECT_EQ(state->flowersLabel(), "3/24 FLOWERS");
    EXPECT_EQ(harvests(*state), (QStringList{"Yesterday, 11:59 PM | Reading | "}));
    EXPECT_EQ(state->highlightIndex(), 1);
}

TEST_F(StoragePageTest, ThePeakCardAtTheEdgesOfEachPartOfTheDay) {
    struct Case {
        int hour;
        const char *period, *range, *periodZh, *rangeZh;
    };
    const Case cases[] = {
        {0, "Night", "12:00 AM - 1:00 AM", "夜间", "12:00 上午 - 1:00 上午"},
        {4, "Night", "4:00 AM - 5:00 AM", "夜间", "4:00 上午 - 5:00 上午"},
        {5, "Morning", "5:00 AM - 6:00 AM", "上午", "5:00 上午 - 6:00 上午"},
        {11, "Morning", "11:00 AM - 12:00 PM", "上午", "11:00 上午 - 12:00 下午"},
        {12, "Afternoon", "12:00 PM - 1:00 PM", "下午", "12:00 下午 - 1:00 下午"},
        {17, "Afternoon", "5:00 PM - 6:00 PM", "下午", "5:00 下午 - 6:00 下午"},
        {18, "Evening", "6:00 PM - 7:00 PM", "晚上", "6:00 下午 - 7:00 下午"},
        {21, "Evening", "9:00 PM - 10:00 PM", "晚上", "9:00 下午 - 10:00 下午"},
        {22, "Night", "10:00 PM - 11:00 PM", "夜间", "10:00 下午 - 11:00 下午"},
        {23, "Night", "11:00 PM - 12:00 AM", "夜间", "11:00 下午 - 12:00 上午"},
    };
    setNow(localMs(2026, 3, 25, 23, 59));
    const auto state = open();
    EXPECT_FALSE(state->hasPeak());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        tamrivel::test::resetDatabase();
        session({"s", "w", std::nullopt, localMs(2026, 3, 25, c.hour, 30)});
        settle(*state);
        setChinese(false);
        EXPECT_EQ(state->peakPeriod(), c.period);
        EXPECT_EQ(state->peakRange(), c.range);
        setChinese(true);
        EXPECT_EQ(state->peakPeriod(), QString::fromUtf8(c.periodZh));
        EXPECT_EQ(state->peakRange(), QString::fromUtf8(c.rangeZh));
    }
}

TEST_F(StoragePageTest, HarvestTimesForTodayYesterdayAndOlderDays) {
    garden("w", "Work");
    session({"today", "w", std::nullopt, localMs(2026, 3, 25, 0, 5)});
    session({"yesterday", "w", std::nullopt, localMs(2026, 3, 24, 13, 0)});
    session({"older", "w", std::nullopt, localMs(2026, 3, 7, 21, 5)});
    struct Case {
        int weeksBack, weekday;
        const char *en, *zh;
    };
    const Case cases[] = {
        {0, 2, "Today, 12:05 AM", "今天 12:05 上午"},
        {0, 1, "Yesterday, 1:00 PM", "昨天 1:00 下午"},
        {3, 5, "3/7, 9:05 PM", "3/7, 9:05 下午"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        const auto state = open();
        for (int i = 0; i < c.weeksBack; ++i) state->previousWeek();
        state->selectDay(c.weekday);
        settle(*state);
        setChinese(false);
        ASSERT_EQ(state->harvests()->count(), 1);
        EXPECT_EQ(state->harvests()->rows()[0].value("time").toString(), c.en);
        setChinese(true);
        EXPECT_EQ(state->harvests()->rows()[0].value("time").toString(), QString::fromUtf8(c.zh));
        setChinese(false);
    }
}

TEST_F(StoragePageTest, OneSecondAfterMidnightTheNewDayComesInAndThePageReloads) {
    struct Case {
        const char* what;
        int selectBefore;  // a day of the strip, or -1 for today
        QDate selectedAfter;
        int honeyAfter;
    };
    const Case cases[] = {
        {"today selected: the selection moves to the new day", -1, QDate(2026, 3, 26), 1},
        {"an earlier day selected: it stays", 1, QDate(2026, 3, 24), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrivel::test::resetDatabase();
        setNow(localMs(2026, 3, 25, 23, 59));
        const auto state = open();
        if (c.selectBefore >= 0) {
            state->selectDay(c.selectBefore);
            settle(*state);
        }
        EXPECT_FALSE(cell(*state, 3).value("enabled").toBool());
        // Written without the repository, so nothing but the roll-over reloads.
        session({"new-day", "w", std::nullopt, localMs(2026, 3, 26, 0, 0)});
        session({"tuesday", "w", std::nullopt, localMs(2026, 3, 24, 9, 0)});
        clock().advance(60'000);  // 00:00:00
        EXPECT_EQ(state->today(), QDate(2026, 3, 25));
        clock().advance(1'000);
        EXPECT_EQ(state->today(), QDate(2026, 3, 26));
        EXPECT_EQ(state->selectedDay(), c.selectedAfter);
        EXPECT_TRUE(cell(*state, 3).value("enabled").toBool());
        EXPECT_EQ(cell(*state, 3).value("selected").toBool(), c.selectBefore < 0);
        EXPECT_TRUE(waitUntil([&] { return state->totalHoney() == c.honeyAfter; })) << state->totalHoney();
        // And again a day later.
        clock().advance(24 * 3600'000);
        EXPECT_EQ(state->today(), QDate(2026, 3, 27));
    }
}

TEST_F(StoragePageTest, ComingBackToTheForegroundReloadsOnlyOnANewDay) {
    setNow(localMs(2026, 3, 25, 22, 0));
    const auto state = open();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    session({"later", "w", std::nullopt, localMs(2026, 3, 25, 21, 0)});
    emit app->applicationStateChanged(Qt::ApplicationInactive);
    emit app->applicationStateChanged(Qt::ApplicationActive);
    settle(*state);  // nothing started a load: the count shows only now
    EXPECT_EQ(state->totalHoney(), 1);
    tamrivel::test::resetDatabase();
    settle(*state);

    // The machine slept past midnight: no timer fired, the wall clock moved on.
    session({"next", "w", std::nullopt, localMs(2026, 3, 26, 7, 0)});
    setNow(localMs(2026, 3, 26, 8, 0));
    emit app->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(state->selectedDay(), QDate(2026, 3, 26));
    EXPECT_TRUE(waitUntil([&] { return state->totalHoney() == 1; }));
}

TEST_F(StoragePageTest, TheWeekStripAcrossTheWeekOfTheClockChange) {
    // Berlin's clocks go forward on Sunday 29 March 2026 at 02:00.
    setNow(localMs(2026, 3, 30, 10, 0));
    garden("w", "Work");
    session({"mon", "w", std::nullopt, localMs(2026, 3, 23, 0, 10), 25});
    session({"sat", "w", std::nullopt, localMs(2026, 3, 28, 12, 0), 30});
    session({"sun-early", "w", std::nullopt, localMs(2026, 3, 29, 1, 30), 25});
    session({"sun-late", "w", std::nullopt, localMs(2026, 3, 29, 23, 30), 45});
    session({"today", "w", std::nullopt, localMs(2026, 3, 30, 9, 0), 20});
    const auto state = open();
    EXPECT_EQ(dayNumbers(*state), (QList<int>{30, 31, 1, 2, 3, 4, 5}));
    EXPECT_EQ(state->weekMinutes(), (QList<int>{20, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(state->nextWeekEnabled());
    EXPECT_EQ(state->monthTitle(), "March 2026");

    state->previousWeek();
    settle(*state);
    EXPECT_EQ(state->selectedDay(), QDate(2026, 3, 23));  // the same weekday
    EXPECT_EQ(dayNumbers(*state), (QList<int>{23, 24, 25, 26, 27, 28, 29}));
    EXPECT_EQ(state->weekMinutes(), (QList<int>{25, 0, 0, 0, 0, 30, 70}));  // Sunday 23:30 in the last bar
    EXPECT_EQ(state->weekTotalMinutes(), 125);
    EXPECT_TRUE(state->nextWeekEnabled());

    state->selectDay(6);
    settle(*state);
    EXPECT_EQ(harvests(*state), (QStringList{"Yesterday, 11:30 PM | Work | ", "Yesterday, 1:30 AM | Work | "}));
    EXPECT_EQ(state->dayFocusMinutes(), 70);

    // Forward from Sunday lands on next Sunday, after today: selected, not enabled, empty.
    state->nextWeek();
    settle(*state);
    EXPECT_EQ(state->selectedDay(), QDate(2026, 4, 5));
    EXPECT_EQ(state->monthTitle(), "April 2026");
    EXPECT_TRUE(cell(*state, 6).value("selected").toBool());
    EXPECT_FALSE(cell(*state, 6).value("enabled").toBool());
    EXPECT_EQ(state->totalHoney(), 0);
    EXPECT_EQ(state->harvests()->count(), 0);
    EXPECT_FALSE(state->nextWeekEnabled());
    state->nextWeek();
    EXPECT_EQ(state->selectedDay(), QDate(2026, 4, 5));
    // A day after today cannot be picked.
    state->selectDay(2);
    EXPECT_EQ(state->selectedDay(), QDate(2026, 4, 5));
    state->selectDay(0);
    EXPECT_EQ(state->selectedDay(), QDate(2026, 3, 30));
}

TEST_F(StoragePageTest, OnlyTheNewestOfOverlappingLoadsIsShown) {
    garden("w", "Work");
    for (int day = 23; day <= 25; ++day)
        for (int n = 0; n < day - 22; ++n)
            session({QStringLiteral("s%1-%2").arg(day).arg(n), "w", std::nullopt, localMs(2026, 3, day, 9 + n, 0)});
    const auto state = open();
    // Taps faster than the reads: every load but the last one is dropped.
    for (int round = 0; round < 10; ++round) {
        state->selectDay(round % 3);
        state->selectDay((round + 1) % 3);
    }
    EXPECT_EQ(state->selectedDay(), QDate(2026, 3, 24));
    EXPECT_TRUE(waitUntil([&] { return state->totalHoney() == 2 && state->harvests()->count() == 2; }));
    // Whatever older load comes in late changes nothing.
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(state->totalHoney(), 2);
    EXPECT_EQ(state->selectedDay(), QDate(2026, 3, 24));
}

// A load reads as its user when it starts. The first user's harvests name flowers,
// whose titles that load reads once its sessions are in, so it ends after the newer
// load (of a user whose harvests have none), and is dropped all the same.
TEST_F(StoragePageTest, AnOlderLoadThatEndsLastIsDropped) {
    garden("w", "Work");
    flower("f1", "w", "Write report");
    session({"s1", "w", "f1", localMs(2026, 3, 25, 9, 5), 25});
    session({"s2", "w", "f1", localMs(2026, 3, 25, 10, 5), 25});
    tamrivel::test::exec(QStringLiteral("INSERT INTO gardens (id, user_id, name, sort_order, created_at) "
                                        "VALUES ('theirs', 'u-other', 'Theirs', 0, 1)"));
    tamrivel::test::exec(QStringLiteral("INSERT INTO focus_sessions (id, user_id, garden_id, started_at, completed_at, "
                                        "duration_minutes, is_completed) VALUES ('t1', 'u-other', 'theirs', ?, ?, 50, 1)"),
                         {localMs(2026, 3, 25, 8, 15), localMs(2026, 3, 25, 9, 5)});
    StoragePageState state;
    for (int round = 0; round < 5; ++round) {
        tamrivel::test::setEffectiveUser(kMe);
        auto first = state.load();
        tamrivel::test::setEffectiveUser(QStringLiteral("u-other"));
        auto second = state.load();
        tamrivel::test::run(std::move(second));
        tamrivel::test::run(std::move(first));
        EXPECT_EQ(state.totalHoney(), 1) << round;
        EXPECT_EQ(state.dayFocusMinutes(), 50) << round;
        EXPECT_EQ(harvests(state), QStringList{"Today, 9:05 AM | Theirs | "}) << round;
    }
}

}  // namespace
