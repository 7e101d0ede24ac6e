// The Storage tab offscreen, driven with the pointer: what it shows for a day in
// English and Chinese, the week strip and its arrows, the zero week's bars, a harvest
// linked to another garden and flower through the assignment sheet, and the entry to
// the weekly report.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "storage_test.h"
#include "theme/theme.h"

using namespace tamrivel;
using namespace tamrivel::storage::test;
using tamrivel::test::sql;

namespace {

const QString kPage = QStringLiteral("StoragePage { anchors.fill: parent }");

class StorageScreenTest : public StorageTest {
protected:
    void open() {
        load(kPage);
        waitShown("monthTitle");
    }
    QString in(const QString& owner, const QString& name) {
        QQuickItem* found = within(owner, name);
        return found ? found->property("text").toString() : QString();
    }
};

TEST_F(StorageScreenTest, AnEmptyDayInEnglish) {
    open();
    EXPECT_EQ(text("monthTitle"), "March 2026");
    EXPECT_EQ(text("weeklyReportEntryTitle"), "Weekly report");
    EXPECT_EQ(text("weeklyReportEntrySubtitle"), "See how much honey this week brought");
    EXPECT_EQ(text("focusCardLabel"), "TODAY'S FOCUS");
    EXPECT_EQ(text("focusCardDuration"), "0 min");
    EXPECT_EQ(text("flowersLabel"), "TODAY'S FLOWERS");
    EXPECT_EQ(in("totalHoney", "statLabel"), "Total Honey");
    EXPECT_EQ(in("totalHoney", "statUnit"), "drops");
    EXPECT_EQ(in("gardensVisited", "statUnit"), "locations");
    EXPECT_EQ(in("spilledNectar", "statLabel"), "Spilled Nectar");
    EXPECT_EQ(text("peakTitle"), "No focus yet");
    EXPECT_EQ(text("peakDetail"), "Complete a session to see your peak hour");
    EXPECT_TRUE(screen->findObject("noHarvests")->property("visible").toBool());
    EXPECT_EQ(text("noHarvests"), "No harvests yet. Complete a focus session!");
    EXPECT_EQ(text("weekTotal"), "0 min");
    // Seven flat bars in the empty colour and no minute labels.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        QQuickItem* column = item(QStringLiteral("barColumn%1").arg(i));
        for (QQuickItem* child : column->childItems()) {
            if (child->objectName() == "bar") {
                EXPECT_EQ(child->height(), 2);
                EXPECT_EQ(child->property("color").value<QColor>(), Theme::instance().fixed()->emptyBar());
            }
            if (child->objectName() == "barMinutes") {
                EXPECT_FALSE(child->isVisible());
            }
        }
    }
}

TEST_F(StorageScreenTest, ADayWithHarvestsInChinese) {
    setChinese(true);
    garden("d", "x", true);
    garden("w", "写作", false, 1);
    flower("f1", "w", "第二章", localMs(2026, 3, 25, 8, 0));
    session({"s1", "w", "f1", localMs(2026, 3, 25, 9, 5), 25});
    session({"s2", "d", std::nullopt, localMs(2026, 3, 25, 14, 30), 50});
    session({"s3", "w", std::nullopt, localMs(2026, 3, 24, 20, 0), 30});
    open();
    EXPECT_EQ(text("monthTitle"), "三月 2026");
    EXPECT_EQ(text("weeklyReportEntryTitle"), "本周报告");
    EXPECT_EQ(text("weeklyReportEntrySubtitle"), "看看这一周采了多少蜜");
    EXPECT_EQ(text("focusCardLabel"), "今日专注");
    EXPECT_EQ(text("focusCardDuration"), "1 小时 15 分钟");
    EXPECT_EQ(text("flowersLabel"), "今日花朵");
    EXPECT_EQ(text("flowersPlanted"), "1");
    EXPECT_EQ(in("totalHoney", "statValue"), "2");
    EXPECT_EQ(in("totalHoney", "statLabel"), "蜂蜜总数");
    EXPECT_EQ(in("totalHoney", "statUnit"), "滴");
    EXPECT_EQ(in("gardensVisited", "statLabel"), "到访花园");
    EXPECT_EQ(in("gardensVisited", "statUnit"), "处");
    EXPECT_EQ(in("spilledNectar", "statLabel"), "花蜜洒落");
    EXPECT_EQ(text("peakTitle"), "上午");
    EXPECT_EQ(text("peakDetail"), "9:00 上午 - 10:00 上午");
    EXPECT_EQ(in("harvest0", "harvestTime"), "今天 2:30 下午");
    EXPECT_EQ(in("harvest0", "harvestGarden"), "万花园");
    EXPECT_FALSE(within("harvest0", "harvestFlower")->isVisible());
    EXPECT_EQ(in("harvest1", "harvestGarden"), "写作");
    EXPECT_EQ(in("harvest1", "harvestFlower"), "  ·  第二章");
    EXPECT_EQ(in("dayCell0", "dayCellLabel"), "一");
    EXPECT_EQ(in("dayCell6", "dayCellLabel"), "日");
    EXPECT_EQ(text("weekTotal"), "1 小时 45 分钟");
    EXPECT_EQ(in("barColumn2", "barMinutes"), "75 分钟");
    // Yesterday through its cell.
    click("dayCell1");
    ASSERT_TRUE(screen->waitFor([&] { return in("harvest0", "harvestTime") == "昨天 8:00 下午"; }));
    EXPECT_EQ(text("focusCardLabel"), "3/24 专注");
    EXPECT_EQ(text("flowersLabel"), "3/24 花朵");
    // The language can change while the page is shown.
    setChinese(false);
    EXPECT_EQ(text("focusCardLabel"), "3/24 FOCUS");
    EXPECT_EQ(in("harvest0", "harvestTime"), "Yesterday, 8:00 PM");
}

TEST_F(StorageScreenTest, TheWeekArrowsAndTheDaysNotYetCome) {
    session({"s", "w", std::nullopt, localMs(2026, 3, 18, 10, 0), 40});
    open();
    EXPECT_FALSE(item("nextWeek")->isEnabled());
    EXPECT_FALSE(item("dayCell3")->isEnabled());  // Thursday, tomorrow
    EXPECT_TRUE(item("dayCell2")->property("selected").toBool());
    // A tap on a day not yet come does nothing.
    click("dayCell4");
    EXPECT_TRUE(item("dayCell2")->property("selected").toBool());

    click("previousWeek");
    ASSERT_TRUE(screen->waitFor([&] { return in("dayCell0", "dayCellNumber") == "16"; }));
    EXPECT_TRUE(item("dayCell2")->property("selected").toBool());
    EXPECT_TRUE(item("dayCell6")->isEnabled());
    EXPECT_TRUE(item("nextWeek")->isEnabled());
    ASSERT_TRUE(screen->waitFor([&] { return text("focusCardDuration") == "40 min"; }));
    EXPECT_EQ(text("focusCardLabel"), "3/18 FOCUS");
    click("nextWeek");
    ASSERT_TRUE(screen->waitFor([&] { return in("dayCell0", "dayCellNumber") == "23"; }));
    EXPECT_FALSE(item("nextWeek")->isEnabled());
    EXPECT_EQ(text("focusCardLabel"), "TODAY'S FOCUS");
}

TEST_F(StorageScreenTest, AHarvestLinkedThroughTheSheetIsStoredAndShown) {
    garden("d", "x", true);
    garden("w", "Work", false, 1);
    flower("f1", "w", "Slides");
    flower("f2", "w", "Report");
    session({"s1", "d", std::nullopt, localMs(2026, 3, 25, 9, 0)});
    open();
    scrollTo("harvest0");
    EXPECT_EQ(in("harvest0", "harvestGarden"), "My Garden");
    click("harvestBody");
    waitShown("harvestAssignmentSheet");
    click("assignGardenBox");
    waitShown("comboEntry1");
    click("comboEntry1");
    screen->settle(300);
    click("assignFlower1");
    waitGone("harvestAssignmentSheet");
    ASSERT_TRUE(screen->waitFor([&] { return in("harvest0", "harvestFlower") == "  ·  Report"; }));
    EXPECT_EQ(in("harvest0", "harvestGarden"), "Work");
    const auto rows = sql(QStringLiteral("SELECT garden_id, flower_id FROM focus_sessions WHERE id = 's1'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("garden_id").toString(), "w");
    EXPECT_EQ(rows[0].value("flower_id").toString(), "f2");
    // A dismissed sheet changes nothing.
    click("harvestBody");
    waitShown("harvestAssignmentSheet");
    screen->key(Qt::Key_Escape);
    waitGone("harvestAssignmentSheet");
    EXPECT_EQ(sql(QStringLiteral("SELECT flower_id FROM focus_sessions WHERE id = 's1'"))[0].value("flower_id"), "f2");
}

TEST_F(StorageScreenTest, TheEntryOpensTheWeeklyReport) {
    session({"s", "w", std::nullopt, localMs(2026, 3, 24, 10, 0), 40});
    open();
    click("weeklyReportEntry");
    waitShown("weeklyReportCard");
    EXPECT_EQ(in("weeklyReportTitleBar", "titleBarTitle"), "Weekly report");
    EXPECT_EQ(text("cardDrops"), "1");
    click("titleBarBack");
    waitGone("weeklyReportPage");
    EXPECT_TRUE(visible("monthTitle"));
}

}  // namespace
