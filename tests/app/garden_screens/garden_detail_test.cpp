// A garden's detail page offscreen on the encrypted database, driven by the pointer
// and the keyboard: its texts in English and Chinese, the flower cards and what their
// controls do, adding and deleting flowers, the harvests with "Load more" and the
// assignment sheet, editing and deleting the garden (the repair right after, the timer
// following), and dialogs, the menu and the sheet closed without a choice.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "garden_screen_test.h"
#include "pages/garden/garden_detail_page_state.h"
#include "pages/timer/focus_session_page_state.h"
#include "pages/timer/timer_page_state.h"
#include "services/garden_repository.h"
#include "utils/navigator.h"

using namespace tamrivel;
using namespace tamrivel::garden::test;
using tamrivel::test::exec;
using tamrivel::test::run;
using tamrivel::test::sql;

namespace {

QCoro::Task<void> track(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

class GardenDetailTest : public GardenScreenTest {
protected:
    void SetUp() override {
        GardenScreenTest::SetUp();
        seed(GardenRow{.id = "d", .name = "stored", .isDefault = true, .iconKey = "yard", .sessions = 6,
                       .minutes = 150, .flowers = 1});
        seed(GardenRow{.id = "w", .name = "Deep Work", .sortOrder = 1, .sessions = 1, .minutes = 25, .flowers = 3});
        seed(FlowerRow{.id = "f1", .garden = "w", .title = "Outline", .scheduled = localMs(2026, 3, 10, 0, 0),
                       .estimated = 3, .completed = 9, .sortOrder = 0});
        seed(FlowerRow{.id = "f2", .garden = "w", .title = "Review", .done = true, .estimated = 1, .completed = 1,
                       .sortOrder = 1});
        seed(FlowerRow{.id = "f3", .garden = "w", .title = "Draft", .scheduled = localMs(2026, 3, 11, 0, 0),
                       .sortOrder = 2});
        seed(FlowerRow{.id = "fd", .garden = "d", .title = "Water the plants"});
        seed(SessionRow{.id = "s1", .garden = "w", .flower = "fd", .completedAt = localMs(2026, 3, 10, 9, 5)});
        seed(SessionRow{.id = "s2", .garden = "w", .flower = "gone", .completedAt = localMs(2026, 3, 9, 16, 40),
                        .minutes = 50});
        seed(SessionRow{.id = "x1", .garden = "w", .completedAt = localMs(2026, 3, 9, 11, 0), .completed = false});
    }
    void open(const QString& id) {
        if (!screen) load();
        const auto garden = run(GardenRepository::instance().getGarden(id));
        ASSERT_TRUE(garden);
        closed = false;
        track(showGardenDetailPage(*garden), &closed);
        waitShown("gardenDetailPage");
        ASSERT_TRUE(screen->waitFor([&] { return !state()->loading(); }));
        screen->settle(100);
    }
    GardenDetailPageState* state() {
        auto* page = screen->find<QQuickItem>("gardenDetailPage");
        return page ? page->property("viewState").value<GardenDetailPageState*>() : nullptr;
    }
    QString in(const QString& within, const char* name) {
        return itemIn(item(within), name)->property("text").toString();
    }
    QStringList shownFlowers() {
        QStringList out;
        for (int i = 0; i < state()->flowerModel()->count(); ++i)
            out << state()->flowerModel()->get(i).value("id").toString();
        return out;
    }
    void openDialog(const QString& swipeRow) {
        swipeOpen(swipeRow);
        click(itemIn(item(swipeRow), "swipeDelete"));
        waitShown("confirmDialog");
    }
    void swipeOpen(const QString& swipeRow) {
        auto* row = item(swipeRow);
        ASSERT_TRUE(screen->drag(row, {row->width() * 0.5, row->height() / 2}, {-row->width() * 0.35, 0}, 10));
        ASSERT_TRUE(screen->waitFor([&] { return itemIn(row, "swipeDelete")->isVisible(); }));
        screen->settle(250);
    }
    // Escape, a tap beside it and Cancel close the dialog; none of them deletes.
    void cancelEveryWay(const std::function<void()>& reopen) {
        key(Qt::Key_Escape);
        waitGone("confirmDialog");
        reopen();
        clickOutside(QStringLiteral("dialogScrim"));
        waitGone("confirmDialog");
        reopen();
        click("confirmCancel");
        waitGone("confirmDialog");
    }
    QString blooms(const QString& flower) {
        auto* model = state()->flowerModel();
        return model->get(model->indexOfKey(flower)).value("blooms").toString();
    }
    int count(const QString& statement) { return sql(statement).first().value(0).toInt(); }

    bool closed = false;
};

struct DetailTexts {
    bool zh;
    const char* defaultTitle;
    const char* planted;
    const char* nectar;
    const char* forage;
    const char* add;
    const char* harvests;
    const char* spilled;
    const char* minutes;
    const char* noFlowers;
    const char* noHarvests;
};

class GardenDetailTexts : public GardenDetailTest, public ::testing::WithParamInterface<DetailTexts> {};

TEST_P(GardenDetailTexts, TheStatusSectionsAndRowsSpeakTheActiveLanguage) {
    const DetailTexts& c = GetParam();
    setChinese(c.zh);
    open("w");
    EXPECT_EQ(text("titleBarTitle"), "Deep Work");
    EXPECT_TRUE(visible("gardenMenuButton"));
    EXPECT_EQ(in("flowersPlanted", "infoLineText"), QString::fromUtf8(c.planted));
    EXPECT_EQ(in("totalNectar", "infoLineText"), QString::fromUtf8(c.nectar));
    EXPECT_EQ(itemIn(item("addFlowerButton"), "buttonLabel")->property("text").toString(), QString::fromUtf8(c.add));
    EXPECT_EQ(in("forageHeader", "sectionTitle"), QString::fromUtf8(c.forage));
    EXPECT_EQ(in("harvestHeader", "sectionTitle"), QString::fromUtf8(c.harvests));
    EXPECT_EQ(in("spilledHeader", "sectionTitle"), QString::fromUtf8(c.spilled));
    EXPECT_TRUE(item("spilledList")->isVisible());
    // The stored last on top; a session's flower in another garden is named, a deleted
    // one leaves the garden's name alone.
    EXPECT_EQ(shownFlowers(), (QStringList{"f3", "f2", "f1"}));
    EXPECT_EQ(in("harvestRow_s1", "harvestGarden"), "Deep Work");
    EXPECT_EQ(in("harvestRow_s1", "harvestFlower"), QStringLiteral("  ·  Water the plants"));
    EXPECT_EQ(in("harvestRow_s1", "harvestTime"), "3/10 09:05");
    EXPECT_EQ(in("harvestRow_s2", "harvestMinutesText"), QString::fromUtf8(c.minutes));
    EXPECT_FALSE(itemIn(item("harvestRow_s2"), "harvestFlower")->isVisible());
    EXPECT_TRUE(itemIn(item("spilledRow_x1"), "harvestBadge")->isVisible());
    EXPECT_FALSE(itemIn(item("spilledRow_x1"), "harvestMinutes")->isVisible());
    EXPECT_TRUE(itemIn(item("harvestRow_s1"), "harvestMinutes")->isVisible());
    EXPECT_FALSE(visible("loadMoreHarvests"));

    // The default garden: its shown name, no menu; no flowers, no harvests, no spill.
    Navigator::instance().close(item("gardenDetailPage"));
    waitGone("gardenDetailPage");
    exec("DELETE FROM flowers WHERE garden_id = 'd'");
    open("d");
    EXPECT_EQ(text("titleBarTitle"), QString::fromUtf8(c.defaultTitle));
    EXPECT_FALSE(visible("gardenMenuButton"));
    EXPECT_EQ(in("noFlowersHint", "emptyHintText"), QString::fromUtf8(c.noFlowers));
    EXPECT_EQ(in("noHarvestsHint", "emptyHintText"), QString::fromUtf8(c.noHarvests));
    EXPECT_FALSE(visible("spilledHeader"));
    EXPECT_FALSE(visible("spilledList"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, GardenDetailTexts,
    ::testing::Values(DetailTexts{false, "My Garden", "3 Flowers Planted", "25 min Total Nectar", "Flowers to Forage",
                                  "Add Flower", "Recent Harvests", "Spilled Nectar", "50 min",
                                  "No flowers yet. Plant your first flower!",
                                  "Complete a focus session to harvest honey."},
                      DetailTexts{true, "万花园", "已种 3 朵花", "共 25 分钟 花蜜", "待采摘的花朵", "添加花朵", "最近收获",
                                  "花蜜洒落", "50 分钟", "还没有花朵。种下你的第一朵花吧！",
                                  "完成一次专注即可收获蜂蜜。"}),
    [](const auto& info) { return std::string(info.param.zh ? "Chinese" : "English"); });

TEST_F(GardenDetailTest, AFlowerCardShowsItsStateAndItsControlsDoWhatTheySay) {
    open("w");
    // Nine daisies for nine pomodoros, whatever the estimate; none gives the hexagon.
    EXPECT_EQ(in("flowerCard_f1", "flowerBlooms"), QString("🌼").repeated(9));
    EXPECT_TRUE(itemIn(item("flowerCard_f3"), "flowerNoBlooms")->isVisible());
    EXPECT_FALSE(itemIn(item("flowerCard_f3"), "flowerBlooms")->isVisible());
    EXPECT_TRUE(itemIn(item("flowerCard_f1"), "flowerTodayPill")->isVisible());
    EXPECT_FALSE(itemIn(item("flowerCard_f3"), "flowerTodayPill")->isVisible());
    auto* doneTitle = itemIn(item("flowerCard_f2"), "flowerTitle");
    EXPECT_TRUE(doneTitle->property("font").value<QFont>().strikeOut());
    EXPECT_FALSE(itemIn(item("flowerCard_f1"), "flowerTitle")->property("font").value<QFont>().strikeOut());
    // The blooms give way; the play button stays on the card.
    auto* card = item("flowerCard_f1");
    auto* play = itemIn(card, "flowerPlay");
    EXPECT_LE(play->mapToItem(card, {play->width(), 0}).x(), card->width());
    EXPECT_TRUE(visible("flowerCard_f1"));

    // The check toggles the flower and opens nothing.
    click(itemIn(item("flowerCard_f2"), "flowerCheck"));
    ASSERT_TRUE(screen->waitFor([&] { return count("SELECT is_completed FROM flowers WHERE id = 'f2'") == 0; }));
    EXPECT_TRUE(screen->waitFor([&] { return !itemIn(item("flowerCard_f2"), "flowerTitle")->property("font").value<QFont>().strikeOut(); }));
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(count("SELECT completed_pomodoros FROM flowers WHERE id = 'f2'"), 1);

    // A tap on the card edits it; the garden is shown, not choosable.
    click("flowerCard_f3");
    waitShown("flowerEditPage");
    EXPECT_EQ(text("flowerTitleField"), "Draft");
    EXPECT_FALSE(item("flowerGardenBox")->isEnabled());
    click("flowerTitleField");
    type(" v2");
    click("flowerSaveButton");
    waitGone("flowerEditPage");
    EXPECT_TRUE(screen->waitFor([&] { return in("flowerCard_f3", "flowerTitle") == "Draft v2"; }));
    EXPECT_EQ(sql("SELECT title FROM flowers WHERE id = 'f3'").first().value(0).toString(), "Draft v2");
}

TEST_F(GardenDetailTest, EightyBloomsEndInAnEllipsisAndThePlayButtonStaysOnTheCard) {
    exec("UPDATE flowers SET completed_pomodoros = 80, title = 'Outline every chapter of the book before the "
         "editor comes back' WHERE id = 'f1'");
    open("w");
    auto* card = item("flowerCard_f1");
    EXPECT_TRUE(itemIn(card, "flowerBlooms")->property("truncated").toBool());
    EXPECT_TRUE(itemIn(card, "flowerTitle")->property("truncated").toBool());
    auto* play = itemIn(card, "flowerPlay");
    EXPECT_LE(play->mapToItem(card, {play->width(), 0}).x(), card->width());
    EXPECT_LT(itemIn(card, "flowerBlooms")->mapToItem(card, {0, 0}).x(), play->mapToItem(card, {0, 0}).x());
    click(play);
    waitShown("focusSessionPage");
}

TEST_F(GardenDetailTest, PlayStartsASessionForTheFlowerAndThePageReloadsWhenItsBreakEnds) {
    exec("INSERT INTO timer_settings (id, key, value) VALUES ('k1', 'work_minutes', '1'), ('k2', 'auto_break', '1')");
    open("w");
    click(itemIn(item("flowerCard_f3"), "flowerPlay"));
    waitShown("focusSessionPage");
    auto* session = item("focusSessionPage")->property("viewState").value<FocusSessionPageState*>();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->session()->params().flowerId, std::optional<QString>("f3"));
    EXPECT_EQ(session->session()->params().gardenId, std::optional<QString>("w"));
    // What the recording would have stored (the fake environment stores nothing).
    exec("UPDATE flowers SET completed_pomodoros = 1 WHERE id = 'f3'");
    clock.advance(60'000);
    waitShown("breakSessionPage");
    // Recorded before the break replaced the session: the page below has reloaded.
    EXPECT_TRUE(screen->waitFor([&] { return blooms("f3") == "🌼"; }));
    click("breakCloseButton");
    waitGone("breakSessionPage");
    EXPECT_TRUE(visible("flowerCard_f3"));
    EXPECT_EQ(in("flowerCard_f3", "flowerBlooms"), "🌼");
    EXPECT_FALSE(closed);
}

TEST_F(GardenDetailTest, AFlowerAddedHereShowsOnTopAndCountsOnePlanted) {
    open("w");
    click("addFlowerButton");
    waitShown("flowerEditPage");
    // One garden offered: no choice to make.
    EXPECT_FALSE(visible("flowerGardenBox"));
    type("Proofread");
    click("flowerSaveButton");
    waitGone("flowerEditPage");
    ASSERT_TRUE(screen->waitFor([&] { return state()->flowerModel()->count() == 4; }));
    EXPECT_EQ(state()->flowerModel()->get(0).value("title").toString(), "Proofread");
    EXPECT_EQ(in("flowersPlanted", "infoLineText"), "4 Flowers Planted");
    EXPECT_EQ(count("SELECT flowers FROM gardens WHERE id = 'w'"), 4);
    EXPECT_EQ(count("SELECT sort_order FROM flowers WHERE title = 'Proofread'"), 3);
}

TEST_F(GardenDetailTest, AFlowerSwipedAwayIsDeletedOnlyFromItsDialogsDeleteButton) {
    open("w");
    openDialog("flowerRow_f1");
    EXPECT_EQ(text("confirmTitle"), "Delete Flower?");
    EXPECT_EQ(text("confirmMessage"), "Delete \"Outline\"? This cannot be undone.");
    EXPECT_EQ(item("confirmOk")->property("text").toString(), "Delete");
    EXPECT_EQ(item("confirmCancel")->property("text").toString(), "Cancel");
    cancelEveryWay([&] { openDialog("flowerRow_f1"); });
    EXPECT_EQ(count("SELECT COUNT(*) FROM flowers WHERE id = 'f1'"), 1);
    EXPECT_EQ(shownFlowers(), (QStringList{"f3", "f2", "f1"}));
    EXPECT_EQ(in("flowersPlanted", "infoLineText"), "3 Flowers Planted");

    openDialog("flowerRow_f1");
    click("confirmOk");
    waitGone("confirmDialog");
    ASSERT_TRUE(screen->waitFor([&] { return shownFlowers() == QStringList({"f3", "f2"}); }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM flowers WHERE id = 'f1'"), 0);
    EXPECT_EQ(in("flowersPlanted", "infoLineText"), "2 Flowers Planted");
}

TEST_F(GardenDetailTest, DeletingAFlowerWhenNoneIsCountedLeavesTheCountAtZero) {
    exec("UPDATE gardens SET flowers = 0 WHERE id = 'w'");
    setChinese(true);
    open("w");
    openDialog("flowerRow_f3");
    EXPECT_EQ(text("confirmTitle"), "删除花朵？");
    EXPECT_EQ(text("confirmMessage"), "删除“Draft”？此操作无法撤销。");
    EXPECT_EQ(item("confirmOk")->property("text").toString(), "删除");
    EXPECT_EQ(item("confirmCancel")->property("text").toString(), "取消");
    click("confirmOk");
    waitGone("confirmDialog");
    ASSERT_TRUE(screen->waitFor([&] { return shownFlowers().size() == 2; }));
    EXPECT_EQ(in("flowersPlanted", "infoLineText"), "已种 0 朵花");
    EXPECT_EQ(count("SELECT flowers FROM gardens WHERE id = 'w'"), 0);
}

TEST_F(GardenDetailTest, TheTopFlowerDraggedToTheBottomStoresZeroOneTwoFromTheBottomUp) {
    open("w");
    auto* handle = itemIn(item("flowerCard_f3"), "flowerDragHandle");
    const qreal rows = item("flowerSlot_f2")->height() * 2 + 16;
    ASSERT_TRUE(screen->drag(handle, {handle->width() / 2, handle->height() / 2}, {0, rows + 10}, 14));
    EXPECT_EQ(shownFlowers(), (QStringList{"f2", "f1", "f3"}));
    ASSERT_TRUE(screen->waitFor([&] {
        return sql("SELECT group_concat(id) FROM (SELECT id FROM flowers WHERE garden_id = 'w' ORDER BY sort_order)")
                   .first()
                   .value(0)
                   .toString() == "f3,f1,f2";
    }));
}

TEST_F(GardenDetailTest, LoadMoreAddsTheNextTwentyAndGoesWhenNoMoreAreStored) {
    for (int i = 0; i < 20; ++i)
        seed(SessionRow{.id = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), .garden = "w",
                        .completedAt = localMs(2026, 3, 1, 8, 0) + qint64(i) * 60'000});
    setChinese(true);
    open("w");
    EXPECT_EQ(state()->completedModel()->count(), 20);
    scrollIntoView("loadMoreHarvests");
    ASSERT_TRUE(visible("loadMoreHarvests"));
    EXPECT_EQ(itemIn(item("loadMoreHarvests"), "buttonLabel")->property("text").toString(), "加载更多");
    EXPECT_FALSE(item("loadMoreSpilled")->isVisible());
    click("loadMoreHarvests");
    ASSERT_TRUE(screen->waitFor([&] { return state()->completedModel()->count() == 22; }));
    EXPECT_FALSE(item("loadMoreHarvests")->isVisible());
}

TEST_F(GardenDetailTest, MovingAHarvestToAnotherGardenMovesItsMinutesAndItsCount) {
    open("w");
    click("harvestRow_s2");
    waitShown("harvestAssignmentSheet");
    // Dismissed, the sheet changes nothing.
    key(Qt::Key_Escape);
    waitGone("harvestAssignmentSheet");
    click("harvestRow_s2");
    waitShown("harvestAssignmentSheet");
    clickOutside();
    waitGone("harvestAssignmentSheet");
    EXPECT_EQ(sql("SELECT garden_id FROM focus_sessions WHERE id = 's2'").first().value(0).toString(), "w");

    click("harvestRow_s2");
    waitShown("harvestAssignmentSheet");
    click("assignGardenBox");
    waitShown("comboEntry0");
    click("comboEntry0");  // the default garden
    screen->settle(300);
    click("assignUnlink");
    waitGone("harvestAssignmentSheet");
    ASSERT_TRUE(screen->waitFor([&] { return !screen->findObject("harvestRow_s2"); }));
    EXPECT_EQ(sql("SELECT garden_id, flower_id FROM focus_sessions WHERE id = 's2'").first().value(0).toString(), "d");
    EXPECT_TRUE(sql("SELECT flower_id FROM focus_sessions WHERE id = 's2'").first().value(0).isNull());
    EXPECT_EQ(count("SELECT nectar_minutes FROM gardens WHERE id = 'w'"), 0);
    EXPECT_EQ(count("SELECT sessions FROM gardens WHERE id = 'w'"), 0);
    EXPECT_EQ(count("SELECT nectar_minutes FROM gardens WHERE id = 'd'"), 200);
    EXPECT_EQ(count("SELECT sessions FROM gardens WHERE id = 'd'"), 7);
    EXPECT_EQ(in("totalNectar", "infoLineText"), "0 min Total Nectar");
}

TEST_F(GardenDetailTest, TheMenuEditsTheGardenAndClosesWithoutAChoiceByEscapeOrATapBesideIt) {
    open("w");
    click("gardenMenuButton");
    waitShown("menuEditGarden");
    EXPECT_EQ(in("menuEditGarden", "sheetRowTitle"), "Edit Garden");
    EXPECT_EQ(in("menuDeleteGarden", "sheetRowTitle"), "Delete Garden");
    key(Qt::Key_Escape);
    ASSERT_TRUE(screen->waitFor([&] { return !visible("menuEditGarden"); }));
    click("gardenMenuButton");
    waitShown("menuEditGarden");
    ASSERT_TRUE(screen->pointer().press({200, 400}));
    ASSERT_TRUE(screen->pointer().release({200, 400}));
    ASSERT_TRUE(screen->waitFor([&] { return !visible("menuEditGarden"); }));
    EXPECT_EQ(Navigator::instance().depth(), 1);

    click("gardenMenuButton");
    waitShown("menuEditGarden");
    click("menuEditGarden");
    waitShown("plantGardenPage");
    EXPECT_EQ(text("gardenNameField"), "Deep Work");
    click("gardenNameField");
    type(" II");
    scrollIntoView("gardenSaveButton");
    click("gardenSaveButton");
    waitGone("plantGardenPage");
    EXPECT_TRUE(screen->waitFor([&] { return text("titleBarTitle") == "Deep Work II"; }));
    EXPECT_EQ(sql("SELECT name, sessions, nectar_minutes FROM gardens WHERE id = 'w'").first().value(0).toString(),
              "Deep Work II");
    EXPECT_EQ(count("SELECT nectar_minutes FROM gardens WHERE id = 'w'"), 25);
}

TEST_F(GardenDetailTest, DeletingTheGardenTakesItsFlowersCreditsItsSessionsToTheDefaultAndMovesTheTimer) {
    exec("INSERT INTO timer_settings (id, key, value) VALUES ('k1', 'active_garden_id', 'w')");
    load();
    TimerPageState timer;
    timer.componentComplete();
    ASSERT_TRUE(screen->waitFor([&] { return timer.gardenLabel() == "Deep Work"; }));

    open("w");
    const auto openDelete = [&] {
        click("gardenMenuButton");
        waitShown("menuDeleteGarden");
        click("menuDeleteGarden");
        waitShown("confirmDialog");
    };
    openDelete();
    EXPECT_EQ(text("confirmTitle"), "Delete Garden?");
    EXPECT_EQ(text("confirmMessage"), "Delete \"Deep Work\" and all its flowers? This cannot be undone.");
    cancelEveryWay(openDelete);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gardens WHERE id = 'w'"), 1);
    EXPECT_FALSE(closed);

    openDelete();
    click("confirmOk");
    ASSERT_TRUE(screen->waitFor([&] { return closed; }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM gardens WHERE id = 'w'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM flowers WHERE garden_id = 'w'"), 0);
    // The repair has run: the sessions and their credit are the default garden's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM focus_sessions WHERE garden_id = 'd'"), 3);
    EXPECT_EQ(count("SELECT sessions FROM gardens WHERE id = 'd'"), 8);
    EXPECT_EQ(count("SELECT nectar_minutes FROM gardens WHERE id = 'd'"), 225);
    EXPECT_EQ(count("SELECT flowers FROM gardens WHERE id = 'd'"), 1);
    EXPECT_TRUE(screen->waitFor([&] { return timer.activeGardenId() == std::optional<QString>("d"); }));
    EXPECT_EQ(timer.gardenLabel(), "My Garden");
}

}  // namespace
