// The timer page, its settings sheet and the daily goal card offscreen with fake
// settings and figures on the manual clock (TZ=Europe/Berlin).
#include <QCoreApplication>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "pages/timer/timer_page_state.h"
#include "timer_screen_test.h"
#include "utils/navigator.h"

#include <QColor>
#include <QFont>

using namespace tamrivel;
using namespace tamrivel::focus;
using tamrivel::focus::test::FakeTimerPageData;
using tamrivel::test::Screen;

namespace {

// 2026-03-10 23:59:58 in Berlin (UTC+1).
constexpr qint64 kBeforeMidnight = 1'773'183'598'000;

class TimerPageTest : public focus::test::TimerScreenTest {
protected:
    void SetUp() override {
        TimerScreenTest::SetUp();
        clock.jumpWall(kBeforeMidnight - clock.nowMs());
    }
    // The timer page in the navigator's host, and its settings sheet opened from the pill.
    void openSheet() {
        load(QStringLiteral("import Tamrivel\nNavigatorHost { width: 800; height: 600\n"
                            "  TimerPage { anchors.fill: parent } }\n"));
        ASSERT_TRUE(screen->waitFor([&] { return text("workDisplay").size() == 5; }));
        click(QStringLiteral("timerPill"));
        waitShown(QStringLiteral("timerSettingsSheet"));
    }
};

struct ClampCase {
    const char* work;
    const char* shortBreak;
    const char* longBreak;
    const char* after;
    QList<int> expect;
    const char* pillDisplay;
};

class TimerClamping : public TimerPageTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(TimerClamping, StoredIntervalsComeBackWithinTheirRanges) {
    const auto c = GetParam();
    auto put = [&](const char* key, const char* v) {
        if (v) data.stored[key] = QString::fromLatin1(v);
    };
    put("work_minutes", c.work);
    put("short_break_minutes", c.shortBreak);
    put("long_break_minutes", c.longBreak);
    put("long_break_after", c.after);
    load(QStringLiteral("import Tamrivel\nTimerPage { width: 800; height: 600 }\n"));
    auto* state = screen->find<TimerPageState>("timerPageState");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->values(), c.expect);
    EXPECT_EQ(text("workDisplay"), QString::fromLatin1(c.pillDisplay));
}

INSTANTIATE_TEST_SUITE_P(Table, TimerClamping,
                         ::testing::Values(ClampCase{"90", "16", "31", "9", {60, 15, 30, 6}, "60:00"},
                                           ClampCase{"0", "0", "-4", "1", {1, 1, 1, 2}, "01:00"},
                                           ClampCase{"abc", "", nullptr, "x", {25, 5, 15, 4}, "25:00"},
                                           ClampCase{nullptr, nullptr, nullptr, nullptr, {25, 5, 15, 4}, "25:00"},
                                           ClampCase{"5", "3", "20", "3", {5, 3, 20, 3}, "05:00"}));

// Where the handle of a slider stands for `value`, in the slider's coordinates.
QPointF handlePoint(QQuickItem* slider, double value) {
    const double from = slider->property("from").toDouble(), to = slider->property("to").toDouble();
    const double pad = slider->property("leftPadding").toDouble();
    const double available = slider->property("availableWidth").toDouble();
    const double handle = 20;
    return {pad + (value - from) / (to - from) * (available - handle) + handle / 2, slider->height() / 2};
}

TEST_F(TimerPageTest, TheSheetsControlsStoreAllFourIntervalsOnReleaseAndRestoreDefaults) {
    data.stored["work_minutes"] = "30";
    openSheet();
    auto* work = item("slider_work_minutes");
    EXPECT_EQ(text("valueText_work_minutes"), "30 min");

    // Dragging follows the pointer in whole minutes, shows the value over the handle
    // and stores nothing until the release.
    const QPointF from = handlePoint(work, 30), to = handlePoint(work, 45);
    ASSERT_TRUE(screen->drag(work, from, to - from, 15, /*release=*/false));
    EXPECT_EQ(text("valueText_work_minutes"), "45 min");
    EXPECT_TRUE(item("sliderValueLabel")->isVisible());
    EXPECT_EQ(text("sliderValueText"), "45 min");
    EXPECT_TRUE(data.saves.empty());
    ASSERT_TRUE(screen->release(work, to));
    ASSERT_EQ(data.saves.size(), 1u);
    EXPECT_EQ(data.saves[0], (QMap<QString, QString>{{"work_minutes", "45"},
                                                     {"short_break_minutes", "5"},
                                                     {"long_break_minutes", "15"},
                                                     {"long_break_after", "4"}}));

    // Past the end of the long-break slider: its highest value.
    auto* after = item("slider_long_break_after");
    ASSERT_TRUE(screen->drag(after, handlePoint(after, 4), {after->width(), 0}, 10));
    ASSERT_EQ(data.saves.size(), 2u);
    EXPECT_EQ(data.saves[1].value("long_break_after"), "6");
    EXPECT_EQ(data.saves[1].value("work_minutes"), "45");
    EXPECT_EQ(text("valueText_long_break_after"), "6 intervals");

    screen->click(item("restoreDefaults"));
    ASSERT_EQ(data.saves.size(), 3u);
    EXPECT_EQ(data.saves[2], (QMap<QString, QString>{{"work_minutes", "25"},
                                                     {"short_break_minutes", "5"},
                                                     {"long_break_minutes", "15"},
                                                     {"long_break_after", "4"}}));
    EXPECT_TRUE(screen->waitFor([&] { return text("workDisplay") == "25:00"; }));
    auto* state = screen->find<TimerPageState>("timerPageState");
    EXPECT_EQ(state->values(), (QList<int>{25, 5, 15, 4}));
}

TEST_F(TimerPageTest, TheSheetsSwitchAndDropDownStoreTheBreakAndTheGarden) {
    data.gardensList = {FakeTimerPageData::garden("d", "stored name", true),
                        FakeTimerPageData::garden("c", "Side project", false, "code", 0xFF2E7D32),
                        FakeTimerPageData::garden("b", "Reading", false, "menu_book_outlined", 0xFF1565C0)};
    openSheet();
    screen->click(item("autoBreakSwitch"));
    ASSERT_EQ(data.saves.size(), 1u);
    EXPECT_EQ(data.saves[0], (QMap<QString, QString>{{"auto_break", "1"}}));
    EXPECT_TRUE(item("autoBreakSwitch")->property("checked").toBool());

    // The drop-down lists every garden with its icon in its colour, the default one
    // under its shown name.
    auto* box = item("gardenBox");
    EXPECT_EQ(screen->find<QQuickItem>("comboText")->property("text").toString(), "My Garden");
    screen->click(box);
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("comboEntry2") != nullptr; }));
    screen->settle(300);  // the list has opened
    auto* entry = screen->find<QQuickItem>("comboEntry2");
    auto* icon = entry->findChild<QQuickItem*>("comboEntryIcon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->property("name").toString(), "menu_book_outlined");
    EXPECT_TRUE(icon->property("valid").toBool());
    EXPECT_EQ(icon->property("color").value<QColor>().rgba(), 0xFF1565C0u);
    EXPECT_EQ(icon->width(), 16);
    EXPECT_EQ(entry->findChild<QQuickItem*>("comboEntryText")->property("font").value<QFont>().family(),
              "PlusJakartaSans");
    screen->click(entry);
    ASSERT_EQ(data.saves.size(), 2u);
    EXPECT_EQ(data.saves[1], (QMap<QString, QString>{{"active_garden_id", "b"}}));
    EXPECT_TRUE(screen->waitFor([&] { return text("gardenLabel") == "Reading"; }));
    EXPECT_EQ(item("pillGardenIcon")->property("name").toString(), "menu_book_outlined");
}

TEST_F(TimerPageTest, ASecondOpeningWhileTheGardensLoadOpensNoSecondSheet) {
    load(QStringLiteral("import Tamrivel\nNavigatorHost { width: 800; height: 600\n"
                        "  TimerPage { anchors.fill: parent } }\n"));
    auto* state = screen->find<TimerPageState>("timerPageState");
    ASSERT_TRUE(state);
    state->openSettings();
    state->openSettings();
    screen->settle();
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

TEST_F(TimerPageTest, ALanguageSwitchChangesTheLiveTexts) {
    openSheet();
    EXPECT_EQ(text("gardenLabel"), "My Garden");
    EXPECT_EQ(text("startButton"), "It's Tamrivel");
    EXPECT_EQ(text("valueText_long_break_after"), "4 intervals");
    Texts::instance().setLanguageSetting(QStringLiteral("zh"));
    screen->settle();
    EXPECT_EQ(text("gardenLabel"), "万花园");
    EXPECT_EQ(text("startButton"), "开始采蜜");
    EXPECT_EQ(text("valueText_work_minutes"), "25 分钟");
    EXPECT_EQ(text("valueText_long_break_after"), "4 个间隔");
    EXPECT_EQ(text("sliderLabel_work_minutes"), "专注时长");
    EXPECT_EQ(text("autoBreakLabel"), "自动开启休息");
}

TEST_F(TimerPageTest, TheActiveGardenFallsBackToTheDefaultThenTheFirst) {
    data.gardensList = {FakeTimerPageData::garden("a", "Reading"), FakeTimerPageData::garden("d", "stored name", true)};
    data.stored["active_garden_id"] = "deleted";
    load(QStringLiteral("import Tamrivel\nTimerPage { width: 800; height: 600 }\n"));
    EXPECT_EQ(text("gardenLabel"), "My Garden");
    data.stored["active_garden_id"] = "a";
    emit data.settingsChanged();
    screen->settle();
    EXPECT_EQ(text("gardenLabel"), "Reading");
    // The active garden deleted: the pill falls back to the default garden at once.
    data.gardensList.removeFirst();
    emit data.gardensChanged();
    EXPECT_TRUE(screen->waitFor([&] { return text("gardenLabel") == "My Garden"; }));
}

struct CardCase {
    const char* language;
    int drops;
    int goal;
    int streak;
    const char* title;
    const char* count;
    double progress;
    const char* icon;
    const char* streakText;  // null: hidden
};

class DailyGoalCards : public TimerPageTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(DailyGoalCards, ShowTheCountAgainstTheGoal) {
    const auto c = GetParam();
    Texts::instance().setLanguageSetting(QString::fromLatin1(c.language));
    load(QStringLiteral("import Tamrivel\nDailyGoalCard { todayDrops: %1; goal: %2; streak: %3 }\n")
             .arg(c.drops)
             .arg(c.goal)
             .arg(c.streak));
    EXPECT_EQ(text("dailyGoalTitle"), QString::fromUtf8(c.title));
    EXPECT_EQ(text("dailyGoalCount"), QString::fromUtf8(c.count));
    EXPECT_DOUBLE_EQ(item("dailyGoalFill")->property("progress").toDouble(), c.progress);
    EXPECT_EQ(item("dailyGoalIcon")->property("iconName").toString(), QString::fromLatin1(c.icon));
    EXPECT_EQ(item("dailyGoalStreak")->isVisible(), c.streakText != nullptr);
    if (c.streakText) {
        EXPECT_EQ(text("dailyGoalStreakText"), QString::fromUtf8(c.streakText));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DailyGoalCards,
    ::testing::Values(CardCase{"en", 0, 3, 0, "Today's harvest", "0 / 3 drops", 0.0, "hive", nullptr},
                      CardCase{"en", 2, 3, 5, "Today's harvest", "2 / 3 drops", 2.0 / 3.0, "hive", "5-day streak"},
                      CardCase{"en", 3, 3, 1, "Daily goal reached", "3 / 3 drops", 1.0, "check_circle", "1-day streak"},
                      CardCase{"en", 5, 3, 0, "Daily goal reached", "5 / 3 drops", 1.0, "check_circle", nullptr},
                      CardCase{"zh", 1, 3, 1, "今日采蜜", "1 / 3 滴", 1.0 / 3.0, "hive", "连续 1 天"}));

TEST_F(TimerPageTest, TheDailyCardRollsOverOneSecondAfterLocalMidnight) {
    data.dropsByDay[QDate(2026, 3, 10)] = 4;
    data.dropsByDay[QDate(2026, 3, 11)] = 0;
    load(QStringLiteral("import Tamrivel\nTimerPage { width: 800; height: 600 }\n"));
    const auto cardShows = [&](const QString& count) {
        return screen->waitFor([&] { return item("timerDailyGoalCard")->isVisible() && text("dailyGoalCount") == count; });
    };
    EXPECT_TRUE(cardShows("4 / 3 drops"));
    clock.advance(2000);  // 00:00:00
    // Midnight itself keeps yesterday's figures: the card does not change while we wait.
    EXPECT_FALSE(screen->waitFor([&] { return text("dailyGoalCount") != "4 / 3 drops"; }, 500))
        << text("dailyGoalCount").toStdString();
    clock.advance(1000);  // 00:00:01
    EXPECT_TRUE(cardShows("0 / 3 drops"));
    // And again the next night.
    data.dropsByDay[QDate(2026, 3, 11)] = 2;
    data.dropsByDay[QDate(2026, 3, 12)] = 0;
    emit data.gardensChanged();
    EXPECT_TRUE(cardShows("2 / 3 drops"));
    clock.advance(24LL * 3600 * 1000);
    EXPECT_TRUE(cardShows("0 / 3 drops"));
}

}  // namespace
