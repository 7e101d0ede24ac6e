// The flower form and its day choices and calendar, offscreen, driven by the pointer and
// the keyboard: what it starts with, what Save hands back, the day rules around local
// midnight and the clock change, the calendar's range, and sheets and dialogs closed
// without a choice changing nothing.
#include <gtest/gtest.h>

#include "garden_screen_test.h"
#include "l10n/texts.h"
#include "pages/garden/flower_edit_page_state.h"
#include "services/garden/garden_formats.h"

using namespace tamrivel;
using namespace tamrivel::garden::test;

namespace {

Garden gardenOf(const QString& id, const QString& name, bool isDefault = false, const QString& icon = "code") {
    Garden g;
    g.id = id;
    g.name = name;
    g.isDefault = isDefault;
    g.iconKey = icon;
    return g;
}

Flower flowerOf(const QString& id, const QString& garden, std::optional<QDateTime> scheduled, int estimate = 2) {
    Flower f;
    f.id = id;
    f.userId = kMe;
    f.gardenId = garden;
    f.title = QStringLiteral("Read chapter 3");
    f.estimatedPomodoros = estimate;
    f.completedPomodoros = 1;
    f.scheduledDate = scheduled;
    f.sortOrder = 4;
    f.createdAt = QDateTime::fromMSecsSinceEpoch(777000);
    return f;
}

const QList<Garden> kTwo{gardenOf("g1", "Reading", false, "menu_book_outlined"), gardenOf("g2", "Code")};

class FlowerEditTest : public GardenScreenTest {
protected:
    void open(QList<Garden> gardens, std::optional<Flower> flower = std::nullopt) {
        if (!screen) load();
        keep(showFlowerEditPage(std::move(gardens), std::move(flower)), &result);
        waitShown(QStringLiteral("flowerEditPage"));
    }
    QString comboText(const QString& box) { return itemIn(item(box), "comboText")->property("text").toString(); }
    // Saved: the form has closed with a flower.
    Flower saved() {
        EXPECT_TRUE(screen->waitFor([&] { return result.done; }));
        EXPECT_TRUE(result.value.has_value());
        return result.value.value_or(Flower{});
    }
    void chooseDay(const QString& key) {
        click("flowerDateBox");
        waitShown("dateChoicesSheet");
        click("dateChoice_" + key);
        waitGone("dateChoicesSheet");
    }
    void openCalendar() {
        chooseDay("custom");
        waitShown("datePickerDialog");
    }

    Outcome<std::optional<Flower>> result;
};

TEST_F(FlowerEditTest, ANewFlowerStartsOnTodayWithOneAndTheFirstGardenAndSavesItsTrimmedTitle) {
    open(kTwo);
    EXPECT_EQ(text("titleBarTitle"), "Add Flower");
    EXPECT_EQ(text("flowerDateLabel"), "Today");
    EXPECT_EQ(comboText("flowerEstimateBox"), "1");
    EXPECT_TRUE(visible("flowerGardenBox"));
    EXPECT_EQ(comboText("flowerGardenBox"), "Reading");

    // Nothing but blanks: Save leaves the form open and says nothing.
    click("flowerSaveButton");
    type("   ");
    click("flowerSaveButton");
    screen->settle(100);
    EXPECT_FALSE(result.done);
    EXPECT_TRUE(visible("flowerEditPage"));

    // The title has the keyboard; Enter saves.
    click("flowerTitleField");
    type("Write report  ");
    key(Qt::Key_Return);
    const Flower f = saved();
    EXPECT_FALSE(f.id.has_value());
    EXPECT_EQ(f.userId, "");
    EXPECT_EQ(f.title, "Write report");
    EXPECT_EQ(f.gardenId, "g1");
    EXPECT_EQ(f.estimatedPomodoros, 1);
    EXPECT_EQ(f.completedPomodoros, 0);
    EXPECT_FALSE(f.isCompleted);
    EXPECT_EQ(f.scheduledDate, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_FALSE(f.createdAt.has_value());
}

TEST_F(FlowerEditTest, TheTitleFieldHasTheKeyboardWhenTheFormOpens) {
    open({gardenOf("g1", "Reading")});
    // One garden: no choice to make.
    EXPECT_FALSE(visible("flowerGardenBox"));
    type("Plan week");
    click("flowerSaveButton");
    EXPECT_EQ(saved().title, "Plan week");
}

TEST_F(FlowerEditTest, TheGardenAndTheEstimateChosenFromTheirDropDownsGoIntoTheFlower) {
    open(kTwo);
    type("Refactor");
    click("flowerGardenBox");
    waitShown("comboEntry1");
    click("comboEntry1");
    EXPECT_EQ(comboText("flowerGardenBox"), "Code");
    click("flowerEstimateBox");
    waitShown("comboEntry6");
    click("comboEntry6");
    EXPECT_EQ(comboText("flowerEstimateBox"), "7");
    click("flowerSaveButton");
    const Flower f = saved();
    EXPECT_EQ(f.gardenId, "g2");
    EXPECT_EQ(f.estimatedPomodoros, 7);
}

TEST_F(FlowerEditTest, AnEditedFlowerKeepsItsGardenItsOddEstimateAndGetsTodayWhenItHadNoDay) {
    const Flower edited = flowerOf("f1", "g2", std::nullopt, 9);
    open(kTwo, edited);
    EXPECT_EQ(text("titleBarTitle"), "Edit Flower");
    EXPECT_EQ(text("flowerTitleField"), "Read chapter 3");
    EXPECT_EQ(text("flowerDateLabel"), "Today");
    // Its garden is shown and cannot be changed: the repository keeps a flower's garden.
    EXPECT_EQ(comboText("flowerGardenBox"), "Code");
    EXPECT_FALSE(item("flowerGardenBox")->isEnabled());
    click("flowerGardenBox");
    EXPECT_FALSE(screen->findObject("comboEntry0"));
    // An estimate above 7 is an item of its own, so Save keeps it.
    EXPECT_EQ(comboText("flowerEstimateBox"), "9");
    click("flowerSaveButton");
    const Flower f = saved();
    EXPECT_EQ(f.id, std::optional<QString>("f1"));
    EXPECT_EQ(f.gardenId, "g2");
    EXPECT_EQ(f.estimatedPomodoros, 9);
    EXPECT_EQ(f.completedPomodoros, 1);
    EXPECT_EQ(f.scheduledDate, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_EQ(f.sortOrder, 0);
    EXPECT_EQ(f.createdAt, edited.createdAt);
}

TEST_F(FlowerEditTest, AFlowerWhoseGardenIsGoneShowsTheDefaultGardensName) {
    open({gardenOf("g1", "Reading")}, flowerOf("f1", "deleted", QDateTime(QDate(2026, 3, 12), QTime(0, 0))));
    EXPECT_EQ(comboText("flowerGardenBox"), "My Garden");
    EXPECT_EQ(text("flowerDateLabel"), "2026/3/12");
    click("flowerSaveButton");
    EXPECT_EQ(saved().gardenId, "deleted");
}

TEST_F(FlowerEditTest, BackAndEscapeLeaveWithoutAFlower) {
    open(kTwo);
    type("Never saved");
    click("titleBarBack");
    ASSERT_TRUE(screen->waitFor([&] { return result.done; }));
    EXPECT_FALSE(result.value.has_value());

    result = {};
    open(kTwo);
    type("Never saved");
    key(Qt::Key_Escape);
    ASSERT_TRUE(screen->waitFor([&] { return result.done; }));
    EXPECT_FALSE(result.value.has_value());
}

struct LabelCase {
    const char* name;
    std::optional<QDateTime> scheduled;
    const char* en;
    const char* zh;
};

TEST(FlowerDateLabel, NamesTheScheduledDayByLocalCalendarDay) {
    const QDate today(2026, 3, 10);
    const LabelCase cases[] = {
        {"none", std::nullopt, "Scheduled (no date)", "计划（无日期）"},
        {"two days ago", QDateTime(QDate(2026, 3, 8), QTime(12, 0)), "2026/3/8", "2026/3/8"},
        {"yesterday late", QDateTime(QDate(2026, 3, 9), QTime(23, 59)), "Yesterday", "昨天"},
        {"today at midnight", QDateTime(QDate(2026, 3, 10), QTime(0, 0)), "Today", "今天"},
        {"today late", QDateTime(QDate(2026, 3, 10), QTime(23, 59)), "Today", "今天"},
        {"tomorrow", QDateTime(QDate(2026, 3, 11), QTime(0, 0)), "Tomorrow", "明天"},
        {"in two days", QDateTime(QDate(2026, 3, 12), QTime(0, 0)), "2026/3/12", "2026/3/12"},
        {"next year", QDateTime(QDate(2027, 1, 5), QTime(0, 0)), "2027/1/5", "2027/1/5"},
    };
    for (const LabelCase& c : cases) {
        Texts::instance().setLanguageSetting(QStringLiteral("en"));
        EXPECT_EQ(garden::dateLabel(c.scheduled, today), QString::fromUtf8(c.en)) << c.name;
        Texts::instance().setLanguageSetting(QStringLiteral("zh"));
        EXPECT_EQ(garden::dateLabel(c.scheduled, today), QString::fromUtf8(c.zh)) << c.name;
    }
    Texts::instance().setLanguageSetting(std::nullopt);
}

TEST_F(FlowerEditTest, TheDayChoicesSetTodayTomorrowOrNoDayAndAClosedSheetChangesNothing) {
    open(kTwo);
    type("Plan");
    click("flowerDateBox");
    waitShown("dateChoicesSheet");
    EXPECT_EQ(itemIn(item("dateChoice_today"), "sheetRowSubtitle")->property("text").toString(), "2026/3/10");
    EXPECT_EQ(itemIn(item("dateChoice_tomorrow"), "sheetRowSubtitle")->property("text").toString(), "2026/3/11");
    EXPECT_FALSE(itemIn(item("dateChoice_none"), "sheetRowSubtitle")->isVisible());
    click("dateChoice_tomorrow");
    waitGone("dateChoicesSheet");
    EXPECT_EQ(text("flowerDateLabel"), "Tomorrow");

    // Escape and a tap beside the sheet choose nothing.
    click("flowerDateBox");
    waitShown("dateChoicesSheet");
    key(Qt::Key_Escape);
    waitGone("dateChoicesSheet");
    click("flowerDateBox");
    waitShown("dateChoicesSheet");
    clickOutside();
    waitGone("dateChoicesSheet");
    EXPECT_EQ(text("flowerDateLabel"), "Tomorrow");

    chooseDay("none");
    EXPECT_EQ(text("flowerDateLabel"), "Scheduled (no date)");
    click("flowerSaveButton");
    EXPECT_FALSE(saved().scheduledDate.has_value());
}

TEST_F(FlowerEditTest, OnTheDayTheClockGoesBackTomorrowIsTheNextCalendarDaysMidnight) {
    // 25 October 2026 has 25 hours in Berlin: 24 hours after its midnight is still the 25th.
    setNow(localMs(2026, 10, 25, 0, 30));
    open(kTwo);
    type("Long day");
    chooseDay("tomorrow");
    EXPECT_EQ(text("flowerDateLabel"), "Tomorrow");
    click("flowerSaveButton");
    EXPECT_EQ(saved().scheduledDate, QDate(2026, 10, 26).startOfDay());
}

TEST_F(FlowerEditTest, TheCalendarOffersTodayToTheEndOfNextYearAndTakesTheKeyboard) {
    open(kTwo);
    type("Far away");
    openCalendar();
    EXPECT_EQ(text("datePickerMonth"), "March 2026");
    EXPECT_EQ(text("datePickerHeadline"), "Tue, Mar 10");
    // Yesterday cannot be picked, nor any month before this one.
    click("day_2026-03-09");
    EXPECT_EQ(text("datePickerHeadline"), "Tue, Mar 10");
    EXPECT_FALSE(item("datePickerPrevious")->isEnabled());
    // Forward to December of next year, and no further.
    for (int i = 0; i < 21; ++i) click("datePickerNext");
    EXPECT_EQ(text("datePickerMonth"), "December 2027");
    EXPECT_FALSE(item("datePickerNext")->isEnabled());
    click("day_2027-12-31");
    EXPECT_EQ(text("datePickerHeadline"), "Fri, Dec 31");
    click("datePickerOk");
    waitGone("datePickerDialog");
    EXPECT_EQ(text("flowerDateLabel"), "2027/12/31");

    // The keyboard: the selection moves by a day and a week, and Enter picks it. The
    // calendar opens on the day the flower has.
    openCalendar();
    EXPECT_EQ(text("datePickerHeadline"), "Fri, Dec 31");
    key(Qt::Key_Right);  // not past the last day
    EXPECT_EQ(text("datePickerHeadline"), "Fri, Dec 31");
    key(Qt::Key_PageUp);
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    EXPECT_EQ(text("datePickerHeadline"), "Mon, Nov 22");
    EXPECT_EQ(text("datePickerMonth"), "November 2027");
    key(Qt::Key_Return);
    waitGone("datePickerDialog");
    EXPECT_EQ(text("flowerDateLabel"), "2027/11/22");
    click("flowerSaveButton");
    EXPECT_EQ(saved().scheduledDate, QDateTime(QDate(2027, 11, 22), QTime(0, 0)));
}

TEST_F(FlowerEditTest, ACalendarClosedByCancelEscapeOrATapBesideItChangesNothing) {
    open(kTwo, flowerOf("f1", "g1", QDateTime(QDate(2026, 3, 1), QTime(0, 0))));
    EXPECT_EQ(text("flowerDateLabel"), "2026/3/1");
    // A day before today opens the calendar on today.
    openCalendar();
    EXPECT_EQ(text("datePickerHeadline"), "Tue, Mar 10");
    click("day_2026-03-20");
    click("datePickerCancel");
    waitGone("datePickerDialog");
    openCalendar();
    click("day_2026-03-20");
    key(Qt::Key_Escape);
    waitGone("datePickerDialog");
    openCalendar();
    click("day_2026-03-20");
    clickOutside(QStringLiteral("dialogScrim"));
    waitGone("datePickerDialog");
    EXPECT_EQ(text("flowerDateLabel"), "2026/3/1");
    click("flowerSaveButton");
    EXPECT_EQ(saved().scheduledDate, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
}

struct FormTexts {
    bool zh;
    const char* title;
    const char* save;
    const char* field;
    const char* hint;
    const char* date;
    const char* estimate;
    const char* note;
    // The day choices: today, tomorrow, no date, custom, and the custom row's subtitle.
    const char* choices[5];
    const char* monthTitle;
};

class FlowerEditTexts : public FlowerEditTest, public ::testing::WithParamInterface<FormTexts> {};

TEST_P(FlowerEditTexts, TheFormAndItsCalendarSpeakTheActiveLanguage) {
    const FormTexts c = GetParam();
    setChinese(c.zh);
    open(kTwo);
    EXPECT_EQ(text("titleBarTitle"), QString::fromUtf8(c.title));
    EXPECT_EQ(itemIn(item("flowerSaveButton"), "buttonLabel")->property("text").toString(), QString::fromUtf8(c.save));
    EXPECT_EQ(itemIn(item("flowerTitleField"), "textFieldLabel")->property("text").toString(),
              QString::fromUtf8(c.field));
    EXPECT_EQ(itemIn(item("flowerTitleField"), "textFieldHint")->property("text").toString(), QString::fromUtf8(c.hint));
    EXPECT_EQ(text("flowerDateLabel"), QString::fromUtf8(c.date));
    EXPECT_EQ(text("flowerEstimateLabel"), QString::fromUtf8(c.estimate));
    EXPECT_EQ(text("flowerEstimateNote"), QString::fromUtf8(c.note));
    EXPECT_EQ(comboText("flowerGardenBox"), "Reading");
    click("flowerDateBox");
    waitShown("dateChoicesSheet");
    const char* const keys[] = {"today", "tomorrow", "none", "custom"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(itemIn(item(QStringLiteral("dateChoice_") + keys[i]), "sheetRowTitle")->property("text").toString(),
                  QString::fromUtf8(c.choices[i]))
            << keys[i];
    EXPECT_EQ(itemIn(item("dateChoice_custom"), "sheetRowSubtitle")->property("text").toString(),
              QString::fromUtf8(c.choices[4]));
    key(Qt::Key_Escape);
    waitGone("dateChoicesSheet");
    openCalendar();
    EXPECT_EQ(text("datePickerMonth"), QString::fromUtf8(c.monthTitle));
}

INSTANTIATE_TEST_SUITE_P(Languages, FlowerEditTexts,
                         ::testing::Values(FormTexts{false, "Add Flower", "Save", "Flower / Task",
                                                     "e.g. Write Project Proposal", "Today", "Estimated pomodoros",
                                                     "One flower holds up to 7 pomodoros. Split larger tasks into "
                                                     "multiple flowers.",
                                                     {"Today", "Tomorrow", "Scheduled (no date)", "Custom...",
                                                      "Pick a date using the calendar"},
                                                     "March 2026"},
                                           FormTexts{true, "添加花朵", "保存", "花朵 / 任务", "例如：写项目提案", "今天",
                                                     "预计番茄数", "一朵花最多容纳 7 个番茄。更大的任务请拆分成多朵花。",
                                                     {"今天", "明天", "计划（无日期）", "自定义...", "使用日历挑选日期"},
                                                     "2026年3月"}),
                         [](const auto& info) { return std::string(info.param.zh ? "Chinese" : "English"); });

}  // namespace
