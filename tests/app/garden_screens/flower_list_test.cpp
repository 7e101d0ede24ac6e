// The Today and Scheduled lists offscreen on the encrypted database, driven by the
// pointer: their texts in English and Chinese, completing, adding, editing, playing,
// deleting by swipe (the dialog closed without a choice deletes nothing) and dragging.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "garden_screen_test.h"
#include "pages/garden/flower_list_page_state.h"
#include "utils/navigator.h"

using namespace tamrivel;
using namespace tamrivel::garden::test;
using tamrivel::test::exec;
using tamrivel::test::sql;

namespace {

QCoro::Task<void> track(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

class FlowerListTest : public GardenScreenTest {
protected:
    void SetUp() override {
        GardenScreenTest::SetUp();
        seed(GardenRow{.id = "d", .name = "stored", .isDefault = true, .iconKey = "yard"});
        seed(GardenRow{.id = "w", .name = "Deep Work", .sortOrder = 1});
    }
    void open(bool today) {
        if (!screen) load();
        closed = false;
        track(showFlowerListPage(today), &closed);
        waitShown("flowerListPage");
        ASSERT_TRUE(screen->waitFor([&] { return !state()->loading(); }));
        screen->settle(100);
    }
    FlowerListPageState* state() {
        auto* page = screen->find<QQuickItem>("flowerListPage");
        return page ? page->property("viewState").value<FlowerListPageState*>() : nullptr;
    }
    QStringList shown() {
        QStringList out;
        for (int i = 0; i < state()->flowerModel()->count(); ++i)
            out << state()->flowerModel()->get(i).value("title").toString();
        return out;
    }
    QString in(const QString& within, const char* name) {
        return itemIn(item(within), name)->property("text").toString();
    }
    void openDelete(const QString& row) {
        auto* r = item(row);
        ASSERT_TRUE(screen->drag(r, {r->width() * 0.4, r->height() / 2}, {-r->width() * 0.35, 0}, 10));
        ASSERT_TRUE(screen->waitFor([&] { return itemIn(r, "swipeDelete")->isVisible(); }));
        screen->settle(250);
        click(itemIn(r, "swipeDelete"));
        waitShown("confirmDialog");
    }

    bool closed = false;
};

struct ListTexts {
    bool zh;
    bool today;
    const char* title;
    const char* empty;
    const char* detail;
    const char* play;
    const char* edit;
    const char* complete;
    const char* add;
};

class FlowerListTexts : public FlowerListTest, public ::testing::WithParamInterface<ListTexts> {};

TEST_P(FlowerListTexts, TheTitleRowsAndButtonsSpeakTheActiveLanguage) {
    const ListTexts& c = GetParam();
    setChinese(c.zh);
    open(c.today);
    EXPECT_EQ(text("titleBarTitle"), QString::fromUtf8(c.title));
    EXPECT_EQ(text("flowerListEmpty"), QString::fromUtf8(c.empty));
    EXPECT_EQ(item("flowerListAdd")->property("toolTip").toString(), QString::fromUtf8(c.add));
    click("titleBarBack");
    ASSERT_TRUE(screen->waitFor([&] { return closed; }));

    seed(FlowerRow{.id = "f1", .garden = "d", .title = "Water the plants", .scheduled = localMs(2026, 3, 10, 0, 0),
                   .estimated = 3, .completed = 1});
    open(c.today);
    EXPECT_FALSE(visible("flowerListEmpty"));
    EXPECT_EQ(in("flowerTile_f1", "flowerTileTitle"), "Water the plants");
    EXPECT_EQ(in("flowerTile_f1", "flowerTileDetail"), QString::fromUtf8(c.detail));
    EXPECT_EQ(itemIn(item("flowerTile_f1"), "flowerTilePlay")->property("toolTip").toString(), QString::fromUtf8(c.play));
    EXPECT_EQ(itemIn(item("flowerTile_f1"), "flowerTileEdit")->property("toolTip").toString(), QString::fromUtf8(c.edit));
    EXPECT_EQ(itemIn(item("flowerTile_f1"), "flowerTileDone")->property("toolTip").toString(),
              QString::fromUtf8(c.complete));
    EXPECT_TRUE(itemIn(item("flowerTile_f1"), "flowerTileDragHandle")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FlowerListTexts,
    ::testing::Values(ListTexts{false, true, "Today", "Nothing for today.", "My Garden · 1/3 pomodoros",
                                "Focus on this flower", "Edit", "Complete", "Add Flower"},
                      ListTexts{true, true, "今天", "今天没有任务。", "万花园 · 1/3 个番茄", "专注这朵花", "编辑", "完成",
                                "添加花朵"},
                      ListTexts{false, false, "Scheduled", "Nothing scheduled yet.", "My Garden · 1/3 pomodoros",
                                "Focus on this flower", "Edit", "Complete", "Add Flower"},
                      ListTexts{true, false, "计划", "还没有计划。", "万花园 · 1/3 个番茄", "专注这朵花", "编辑", "完成",
                                "添加花朵"}),
    [](const auto& info) {
        return std::string(info.param.zh ? "Chinese" : "English") + (info.param.today ? "Today" : "Scheduled");
    });

TEST_F(FlowerListTest, ACompletedFlowerLeavesTheListAfterTheReload) {
    seed(FlowerRow{.id = "f1", .garden = "w", .title = "One", .scheduled = localMs(2026, 3, 9, 0, 0)});
    seed(FlowerRow{.id = "f2", .garden = "w", .title = "Two", .scheduled = localMs(2026, 3, 12, 0, 0), .sortOrder = 1});
    open(false);
    EXPECT_EQ(shown(), (QStringList{"One", "Two"}));
    click(itemIn(item("flowerTile_f1"), "flowerTileDone"));
    ASSERT_TRUE(screen->waitFor([&] { return shown() == QStringList{"Two"}; }));
    EXPECT_EQ(sql("SELECT is_completed FROM flowers WHERE id = 'f1'").first().value(0).toInt(), 1);
}

TEST_F(FlowerListTest, AFlowerAddedWithTheFormsDefaultDayIsOnBothLists) {
    open(false);
    click("flowerListAdd");
    waitShown("flowerEditPage");
    // All gardens are offered, the first one proposed.
    EXPECT_TRUE(visible("flowerGardenBox"));
    type("Plan the week");
    click("flowerSaveButton");
    waitGone("flowerEditPage");
    ASSERT_TRUE(screen->waitFor([&] { return shown() == QStringList{"Plan the week"}; }));
    EXPECT_EQ(sql("SELECT garden_id FROM flowers").first().value(0).toString(), "d");
    click("titleBarBack");
    ASSERT_TRUE(screen->waitFor([&] { return closed; }));
    open(true);
    EXPECT_EQ(shown(), QStringList{"Plan the week"});
}

TEST_F(FlowerListTest, EditingAFlowerStoresTheFormAndReloads) {
    seed(FlowerRow{.id = "f1", .garden = "w", .title = "Draft", .scheduled = localMs(2026, 3, 10, 0, 0)});
    open(true);
    click(itemIn(item("flowerTile_f1"), "flowerTileEdit"));
    waitShown("flowerEditPage");
    EXPECT_FALSE(item("flowerGardenBox")->isEnabled());
    click("flowerDateBox");
    waitShown("dateChoicesSheet");
    click("dateChoice_tomorrow");
    waitGone("dateChoicesSheet");
    click("flowerSaveButton");
    waitGone("flowerEditPage");
    // Tomorrow's: no longer on today's list.
    ASSERT_TRUE(screen->waitFor([&] { return shown().isEmpty(); }));
    EXPECT_EQ(sql("SELECT scheduled_date FROM flowers WHERE id = 'f1'").first().value(0).toLongLong(),
              localMs(2026, 3, 11, 0, 0));
}

TEST_F(FlowerListTest, PlayOpensTheSessionForTheFlowerAndItsGarden) {
    seed(FlowerRow{.id = "f1", .garden = "w", .title = "Draft", .scheduled = localMs(2026, 3, 10, 0, 0)});
    open(true);
    click(itemIn(item("flowerTile_f1"), "flowerTilePlay"));
    waitShown("focusSessionPage");
    EXPECT_EQ(Navigator::instance().depth(), 2);
}

TEST_F(FlowerListTest, ASwipedRowIsDeletedOnlyByTheDialogsDeleteButton) {
    seed(FlowerRow{.id = "f1", .garden = "w", .title = "Draft", .scheduled = localMs(2026, 3, 10, 0, 0)});
    open(true);
    openDelete("flowerListRow_f1");
    EXPECT_EQ(text("confirmTitle"), "Delete Flower?");
    EXPECT_EQ(text("confirmMessage"), "Delete \"Draft\"? This cannot be undone.");
    clickOutside(QStringLiteral("dialogScrim"));
    waitGone("confirmDialog");
    openDelete("flowerListRow_f1");
    key(Qt::Key_Escape);
    waitGone("confirmDialog");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM flowers").first().value(0).toInt(), 1);
    EXPECT_EQ(shown(), QStringList{"Draft"});
    openDelete("flowerListRow_f1");
    click("confirmOk");
    waitGone("confirmDialog");
    ASSERT_TRUE(screen->waitFor([&] { return shown().isEmpty(); }));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM flowers").first().value(0).toInt(), 0);
    EXPECT_EQ(sql("SELECT flowers FROM gardens WHERE id = 'w'").first().value(0).toInt(), 0);
}

TEST_F(FlowerListTest, TheThirdRowDraggedToTheTopIsStoredFirst) {
    for (int i = 1; i <= 3; ++i)
        seed(FlowerRow{.id = QStringLiteral("f%1").arg(i), .garden = i == 2 ? "d" : "w",
                       .title = QStringLiteral("Row %1").arg(i), .scheduled = localMs(2026, 3, 10, 0, 0),
                       .sortOrder = i});
    open(true);
    auto* handle = itemIn(item("flowerTile_f3"), "flowerTileDragHandle");
    const qreal up = item("flowerListSlot_f1")->height() * 2 + 16;
    ASSERT_TRUE(screen->drag(handle, {handle->width() / 2, handle->height() / 2}, {0, -up - 10}, 14));
    EXPECT_EQ(shown(), (QStringList{"Row 3", "Row 1", "Row 2"}));
    ASSERT_TRUE(screen->waitFor([&] {
        return sql("SELECT group_concat(id) FROM (SELECT id FROM flowers ORDER BY sort_order)").first().value(0).toString() ==
               "f3,f1,f2";
    }));
}

}  // namespace
