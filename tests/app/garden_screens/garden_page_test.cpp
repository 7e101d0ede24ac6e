// The garden tab and the garden form offscreen on the encrypted database, driven by the
// pointer and the keyboard: what they show in English and Chinese, planting a garden
// (or leaving the form without one), the tiles and cards opening their pages with a
// reload afterwards, a card dragged by its handle, and reloads on the change counter.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "garden_screen_test.h"
#include "pages/garden/garden_page_state.h"
#include "services/garden_repository.h"
#include "utils/navigator.h"

using namespace tamrivel;
using namespace tamrivel::garden::test;
using tamrivel::test::run;
using tamrivel::test::sql;

namespace {

class GardenPageTest : public GardenScreenTest {
protected:
    void SetUp() override {
        GardenScreenTest::SetUp();
        seed(GardenRow{.id = "d", .name = "stored", .isDefault = true, .iconKey = "yard", .accent = 0xFFF2C94C,
                       .sessions = 6, .minutes = 150, .flowers = 2});
        seed(GardenRow{.id = "w", .name = "Deep Work", .sortOrder = 1, .minutes = 25, .flowers = 1});
        seed(GardenRow{.id = "r", .name = "Reading", .sortOrder = 2, .iconKey = "menu_book_outlined"});
        seed(FlowerRow{.id = "f1", .garden = "w", .title = "Today's", .scheduled = localMs(2026, 3, 10, 0, 0)});
        seed(FlowerRow{.id = "f2", .garden = "d", .title = "Later", .scheduled = localMs(2026, 3, 20, 0, 0)});
    }
    void open() {
        load(QStringLiteral("GardenPage { anchors.fill: parent }"));
        waitShown("gardenCard_r");
    }
    GardenPageState* state() { return screen->find<GardenPageState>("gardenPageState"); }
    QString cardText(const QString& garden, const char* part) {
        return itemIn(item("gardenCard_" + garden), part)->property("text").toString();
    }
    QStringList shownOrder() {
        QStringList out;
        for (const Garden& g : state()->gardens()) out << g.id.value_or(QString());
        return out;
    }
    QStringList storedOrder() {
        QStringList out;
        for (const auto& r : sql("SELECT id FROM gardens ORDER BY sort_order, created_at")) out << r.value(0).toString();
        return out;
    }
};

struct TabTexts {
    bool zh;
    const char* today;
    const char* scheduled;
    const char* defaultName;
    const char* badge;
    const char* nectar;
    const char* flowers;
    const char* plant;
};

class GardenPageTexts : public GardenPageTest, public ::testing::WithParamInterface<TabTexts> {};

TEST_P(GardenPageTexts, TheTilesAndCardsSpeakTheActiveLanguage) {
    const TabTexts& c = GetParam();
    setChinese(c.zh);
    open();
    EXPECT_FALSE(visible("gardenLoading"));
    EXPECT_EQ(itemIn(item("forageToday"), "forageLabel")->property("text").toString(), QString::fromUtf8(c.today));
    EXPECT_EQ(itemIn(item("forageToday"), "forageCount")->property("text").toString(), "1");
    EXPECT_EQ(itemIn(item("forageScheduled"), "forageLabel")->property("text").toString(),
              QString::fromUtf8(c.scheduled));
    EXPECT_EQ(itemIn(item("forageScheduled"), "forageCount")->property("text").toString(), "2");
    // The stored order, the default garden under its shown name with the only badge.
    EXPECT_EQ(shownOrder(), (QStringList{"d", "w", "r"}));
    EXPECT_EQ(cardText("d", "gardenCardName"), QString::fromUtf8(c.defaultName));
    EXPECT_TRUE(itemIn(item("gardenCard_d"), "defaultBadge")->isVisible());
    EXPECT_EQ(cardText("d", "defaultBadgeText"), QString::fromUtf8(c.badge));
    EXPECT_FALSE(itemIn(item("gardenCard_w"), "defaultBadge")->isVisible());
    EXPECT_EQ(cardText("w", "gardenCardName"), "Deep Work");
    EXPECT_EQ(cardText("d", "gardenCardNectar"), QString::fromUtf8(c.nectar));
    EXPECT_EQ(cardText("d", "gardenCardFlowers"), QString::fromUtf8(c.flowers));
    EXPECT_TRUE(visible("gardenDragHandle"));
    EXPECT_EQ(item("plantGardenButton")->property("toolTip").toString(), QString::fromUtf8(c.plant));

    // A switch of language renames the default garden at once.
    setChinese(!c.zh);
    EXPECT_EQ(cardText("d", "gardenCardName"), c.zh ? "My Garden" : "万花园");
}

INSTANTIATE_TEST_SUITE_P(Languages, GardenPageTexts,
                         ::testing::Values(TabTexts{false, "Today", "Scheduled", "My Garden", "Default",
                                                    "2 hr 30 min Nectar", "2 Flowers", "Plant New Garden"},
                                           TabTexts{true, "今天", "计划", "万花园", "默认", "2 小时 30 分钟 花蜜",
                                                    "2 花朵", "新建花园"}),
                         [](const auto& info) { return std::string(info.param.zh ? "Chinese" : "English"); });

TEST_F(GardenPageTest, ThePlantedGardenComesBackFromTheFormAndIsAddedLastOnce) {
    open();
    click("plantGardenButton");
    waitShown("plantGardenPage");
    EXPECT_EQ(text("titleBarTitle"), "Plant New Garden");
    EXPECT_EQ(text("previewName"), "Garden Name");
    // A blank name: the form says so and stays.
    type("  ");
    scrollIntoView("gardenSaveButton");
    click("gardenSaveButton");
    EXPECT_EQ(itemIn(item("gardenNameField"), "textFieldError")->property("text").toString(),
              "Please enter a garden name");
    EXPECT_TRUE(visible("plantGardenPage"));

    click("gardenNameField");
    type("Reading club ");
    EXPECT_EQ(text("previewName"), "Reading club");
    click("accentChoice1");
    click("iconChoice_piano");
    scrollIntoView("gardenSaveButton");
    EXPECT_TRUE(itemIn(item("accentChoice1"), "swatchCheck")->isVisible());
    EXPECT_FALSE(itemIn(item("accentChoice0"), "swatchCheck")->isVisible());
    click("gardenSaveButton");
    waitGone("plantGardenPage");

    ASSERT_TRUE(screen->waitFor([&] { return state()->gardens().size() == 4; }));
    screen->settle(200);
    ASSERT_EQ(state()->gardens().size(), 4);
    const Garden planted = state()->gardens().last();
    EXPECT_EQ(planted.name, "Reading club");
    const auto rows = sql("SELECT accent_color, icon_key, icon_color, icon_background, sort_order, user_id FROM gardens "
                          "WHERE name = 'Reading club'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toLongLong(), 0xFFF4A261);
    EXPECT_EQ(rows[0].value(1).toString(), "piano");
    EXPECT_EQ(rows[0].value(2).toLongLong(), 0xFFF4A261);
    EXPECT_EQ(rows[0].value(3).toLongLong(), 0x2EF4A261);
    EXPECT_EQ(rows[0].value(4).toInt(), 3);
    EXPECT_EQ(rows[0].value(5).toString(), kMe);
    EXPECT_TRUE(visible("gardenCard_" + planted.id.value_or(QString())));
}

TEST_F(GardenPageTest, LeavingTheFormByBackOrEscapePlantsNothing) {
    open();
    for (const bool escape : {false, true}) {
        click("plantGardenButton");
        waitShown("plantGardenPage");
        type("Never planted");
        if (escape)
            key(Qt::Key_Escape);
        else
            click("titleBarBack");
        waitGone("plantGardenPage");
    }
    screen->settle(100);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM gardens").first().value(0).toInt(), 3);
    EXPECT_EQ(state()->gardens().size(), 3);
}

TEST_F(GardenPageTest, ATileOpensItsListAndACardItsGardenAndTheTabReloadsOnReturn) {
    open();
    click("forageToday");
    waitShown("flowerListPage");
    EXPECT_EQ(text("titleBarTitle"), "Today");
    click("titleBarBack");
    waitGone("flowerListPage");

    click("forageScheduled");
    waitShown("flowerListPage");
    EXPECT_EQ(text("titleBarTitle"), "Scheduled");
    click("titleBarBack");
    waitGone("flowerListPage");

    click("gardenCard_w");
    waitShown("gardenDetailPage");
    EXPECT_EQ(text("titleBarTitle"), "Deep Work");
    // A change nobody announces (no counter raise) shows after the page closes.
    tamrivel::test::exec("UPDATE gardens SET name = 'Deeper Work' WHERE id = 'w'");
    click("titleBarBack");
    waitGone("gardenDetailPage");
    EXPECT_TRUE(screen->waitFor([&] { return cardText("w", "gardenCardName") == "Deeper Work"; }));
}

TEST_F(GardenPageTest, ACardDraggedByItsHandleMovesAndItsOrderIsStored) {
    open();
    auto* handle = itemIn(item("gardenCard_d"), "gardenDragHandle");
    auto* second = item("gardenCard_w");
    // Held down over the middle of the second card, the first gives way after it.
    ASSERT_TRUE(screen->drag(handle, {handle->width() / 2, handle->height() / 2}, {0, second->height() + 14}, 12,
                             /*release=*/false));
    EXPECT_TRUE(item("gardenList")->property("dragging").toBool());
    EXPECT_TRUE(storedOrder() == (QStringList{"d", "w", "r"}));
    ASSERT_TRUE(screen->release(handle, {handle->width() / 2, handle->height() / 2}));
    EXPECT_EQ(shownOrder(), (QStringList{"w", "d", "r"}));
    ASSERT_TRUE(screen->waitFor([&] { return storedOrder() == QStringList({"w", "d", "r"}); }));

    // A drag that ends where it began changes nothing.
    auto* again = itemIn(item("gardenCard_r"), "gardenDragHandle");
    ASSERT_TRUE(screen->drag(again, {again->width() / 2, again->height() / 2}, {0, 20}, 4));
    screen->settle(100);
    EXPECT_EQ(shownOrder(), (QStringList{"w", "d", "r"}));
}

TEST_F(GardenPageTest, EveryRaiseOfTheCounterReloadsTheTabAlsoWhileItIsHidden) {
    open();
    screen->root()->setVisible(false);
    Flower f;
    f.gardenId = QStringLiteral("r");
    f.title = QStringLiteral("New today");
    f.scheduledDate = QDateTime::fromMSecsSinceEpoch(localMs(2026, 3, 10, 18, 0));
    run(GardenRepository::instance().insertFlower(f));
    EXPECT_TRUE(screen->waitFor([&] { return state()->todayCount() == 2; }));
    EXPECT_EQ(state()->gardens().at(2).flowers, 1);
    screen->root()->setVisible(true);
    EXPECT_EQ(itemIn(item("forageToday"), "forageCount")->property("text").toString(), "2");
}

struct FormTexts {
    bool zh;
    bool editing;
    const char* title;
    const char* nameLabel;
    const char* hint;
    const char* accentLabel;
    const char* iconLabel;
    const char* save;
};

class PlantGardenTexts : public GardenPageTest, public ::testing::WithParamInterface<FormTexts> {};

TEST_P(PlantGardenTexts, TheFormSpeaksTheActiveLanguageAndItsPreviewStaysEnglish) {
    const FormTexts& c = GetParam();
    setChinese(c.zh);
    if (c.editing) {
        open();
        click("gardenCard_w");
        waitShown("gardenDetailPage");
        click("gardenMenuButton");
        waitShown("menuEditGarden");
        click("menuEditGarden");
    } else {
        open();
        click("plantGardenButton");
    }
    waitShown("plantGardenPage");
    EXPECT_EQ(item("plantGardenTitleBar")->property("title").toString(), QString::fromUtf8(c.title));
    EXPECT_EQ(text("nameSection"), QString::fromUtf8(c.nameLabel));
    EXPECT_EQ(text("accentSection"), QString::fromUtf8(c.accentLabel));
    EXPECT_EQ(text("iconSection"), QString::fromUtf8(c.iconLabel));
    EXPECT_EQ(itemIn(item("gardenNameField"), "textFieldHint")->property("text").toString(), QString::fromUtf8(c.hint));
    EXPECT_EQ(itemIn(item("gardenSaveButton"), "buttonLabel")->property("text").toString(), QString::fromUtf8(c.save));
    if (c.editing) {
        EXPECT_EQ(text("previewName"), "Deep Work");
        EXPECT_EQ(text("gardenNameField"), "Deep Work");
    } else {
        EXPECT_EQ(text("previewName"), "Garden Name");
        EXPECT_TRUE(item("iconChoice_mail_outline")->property("selected").toBool());
        EXPECT_TRUE(item("accentChoice0")->property("selected").toBool());
    }
    // 18 tiles in three rows of six; the default garden's "yard" is not offered.
    for (const char* key : {"mail_outline", "extension_outlined", "piano"})
        EXPECT_TRUE(visible(QStringLiteral("iconChoice_") + key)) << key;
    EXPECT_FALSE(screen->findObject("iconChoice_yard"));
    const qreal firstRow = item("iconChoice_mail_outline")->mapToScene({0, 0}).y();
    EXPECT_EQ(item("iconChoice_manage_search")->mapToScene({0, 0}).y(), firstRow);
    EXPECT_EQ(item("iconChoice_forum_outlined")->mapToScene({0, 0}).y(), firstRow);
    EXPECT_GT(item("iconChoice_table_chart_outlined")->mapToScene({0, 0}).y(), firstRow);
    const qreal tile = item("iconChoice_code")->width();
    EXPECT_GE(tile, 28);
    EXPECT_LE(tile, 48);
}

INSTANTIATE_TEST_SUITE_P(Languages, PlantGardenTexts,
                         ::testing::Values(FormTexts{false, false, "Plant New Garden", "Garden Name", "e.g. Deep Work",
                                                     "Accent Color", "Icon", "Save"},
                                           FormTexts{true, false, "新建花园", "花园名称", "例如：深度工作", "主题色",
                                                     "图标", "保存"},
                                           FormTexts{false, true, "Edit Garden", "Garden Name", "e.g. Deep Work",
                                                     "Accent Color", "Icon", "Save"},
                                           FormTexts{true, true, "编辑花园", "花园名称", "例如：深度工作", "主题色",
                                                     "图标", "保存"}),
                         [](const auto& info) {
                             return std::string(info.param.zh ? "Chinese" : "English") +
                                    (info.param.editing ? "Edit" : "New");
                         });

}  // namespace
