// The harvest assignment sheet offscreen with the pointer: what it opens on, what each
// pick returns, planting a flower from it (stored in the encrypted database), and a
// dismissed sheet returning nothing.
#include <gtest/gtest.h>

#include "garden_screen_test.h"
#include "pages/garden/harvest_assignment_sheet_state.h"
#include "services/garden_repository.h"

using namespace tamrivel;
using namespace tamrivel::garden::test;
using tamrivel::test::sql;

namespace {

Garden gardenOf(const QString& id, const QString& name, bool isDefault = false) {
    Garden g;
    g.id = id;
    g.name = name;
    g.isDefault = isDefault;
    g.iconKey = isDefault ? QStringLiteral("yard") : QStringLiteral("code");
    return g;
}

Flower flowerOf(const QString& id, const QString& garden, const QString& title, bool done = false) {
    Flower f;
    f.id = id;
    f.gardenId = garden;
    f.title = title;
    f.isCompleted = done;
    return f;
}

const QList<Garden> kGardens{gardenOf("d", "stored default name", true), gardenOf("w", "Work"),
                             gardenOf("e", "Empty")};
const QList<Flower> kFlowers{flowerOf("f1", "d", "Water plants"), flowerOf("f2", "w", "Report", true),
                             flowerOf("f3", "w", "Slides")};

class HarvestAssignmentTest : public GardenScreenTest {
protected:
    void open(std::optional<QString> flowerId, std::optional<QString> gardenId, QList<Garden> gardens = kGardens,
              QList<Flower> flowers = kFlowers) {
        if (!screen) load();
        result = {};
        keep(showHarvestAssignmentSheet(std::move(flowers), std::move(gardens), std::move(flowerId),
                                        std::move(gardenId)),
             &result);
        waitShown("harvestAssignmentSheet");
    }
    std::optional<HarvestAssignment> picked() {
        EXPECT_TRUE(screen->waitFor([&] { return result.done; }));
        waitGone("harvestAssignmentSheet");
        return result.value;
    }
    QString gardenShown() { return itemIn(item("assignGardenBox"), "comboText")->property("text").toString(); }
    QStringList flowerTitles() {
        QStringList titles;
        for (int i = 0; screen->findObject(QStringLiteral("assignFlower%1").arg(i)); ++i)
            titles << itemIn(item(QStringLiteral("assignFlower%1").arg(i)), "sheetRowTitle")->property("text").toString();
        return titles;
    }
    bool selected(int row) { return item(QStringLiteral("assignFlower%1").arg(row))->property("selected").toBool(); }
    void chooseGarden(int entry) {
        click("assignGardenBox");
        waitShown(QStringLiteral("comboEntry%1").arg(entry));
        click(QStringLiteral("comboEntry%1").arg(entry));
        screen->settle(300);
    }

    Outcome<std::optional<HarvestAssignment>> result;
};

TEST_F(HarvestAssignmentTest, OpensOnTheSessionsGardenWithItsFlowersDoneOnesIncludedAndTheLinkedOneSelected) {
    open(QStringLiteral("f3"), QStringLiteral("w"));
    EXPECT_EQ(text("assignTitle"), "Link Flower");
    EXPECT_EQ(gardenShown(), "Work");
    EXPECT_EQ(flowerTitles(), (QStringList{"Report", "Slides"}));
    EXPECT_FALSE(selected(0));
    EXPECT_TRUE(selected(1));
    EXPECT_EQ(itemIn(item("assignUnlink"), "sheetRowTitle")->property("text").toString(), "Unlink");
    EXPECT_FALSE(visible("assignNoFlowers"));
    click("assignFlower0");
    EXPECT_EQ(picked(), (HarvestAssignment{"w", QStringLiteral("f2")}));
}

TEST_F(HarvestAssignmentTest, AnotherGardenClearsTheFlowerAndUnlinkThenReturnsThatGardenWithoutOne) {
    open(QStringLiteral("f3"), QStringLiteral("w"));
    chooseGarden(0);
    EXPECT_EQ(gardenShown(), "My Garden");
    EXPECT_EQ(flowerTitles(), (QStringList{"Water plants"}));
    EXPECT_FALSE(selected(0));
    EXPECT_EQ(itemIn(item("assignUnlink"), "sheetRowTitle")->property("text").toString(), "No Flower");
    click("assignUnlink");
    EXPECT_EQ(picked(), (HarvestAssignment{"d", std::nullopt}));
}

TEST_F(HarvestAssignmentTest, AGardenWithoutFlowersShowsTheHintBetweenTheUnlinkAndAddRows) {
    open(std::nullopt, QStringLiteral("e"));
    EXPECT_TRUE(flowerTitles().isEmpty());
    ASSERT_TRUE(visible("assignNoFlowers"));
    EXPECT_EQ(text("assignNoFlowers"), "No flowers yet. Plant your first flower!");
    const qreal hint = item("assignNoFlowers")->mapToScene({0, 0}).y();
    EXPECT_GT(hint, item("assignUnlink")->mapToScene({0, 0}).y());
    EXPECT_LT(hint, item("assignAddFlower")->mapToScene({0, 0}).y());
    // A pick that repeats the current links returns all the same.
    click("assignUnlink");
    EXPECT_EQ(picked(), (HarvestAssignment{"e", std::nullopt}));
}

TEST_F(HarvestAssignmentTest, ASessionWithoutAGardenOpensOnTheFirstOneAndOneWhoseGardenIsGoneShowsMyGarden) {
    open(std::nullopt, std::nullopt);
    EXPECT_EQ(gardenShown(), "My Garden");
    EXPECT_EQ(flowerTitles(), (QStringList{"Water plants"}));
    click("assignUnlink");
    EXPECT_EQ(picked(), (HarvestAssignment{"d", std::nullopt}));

    open(std::nullopt, QStringLiteral("deleted"), {gardenOf("w", "Work")});
    EXPECT_EQ(gardenShown(), "My Garden");
    EXPECT_TRUE(visible("assignNoFlowers"));
}

TEST_F(HarvestAssignmentTest, DismissedByEscapeOrATapBesideItTheSheetReturnsNothing) {
    open(QStringLiteral("f3"), QStringLiteral("w"));
    key(Qt::Key_Escape);
    EXPECT_EQ(picked(), std::nullopt);
    open(QStringLiteral("f3"), QStringLiteral("w"));
    clickOutside();
    EXPECT_EQ(picked(), std::nullopt);
}

TEST_F(HarvestAssignmentTest, AFlowerPlantedFromTheSheetIsStoredAndReturnedWithItsOwnGarden) {
    seed(GardenRow{.id = "d", .name = "x", .isDefault = true, .iconKey = "yard"});
    seed(GardenRow{.id = "w", .name = "Work", .sortOrder = 1});
    const QList<Garden> stored = tamrivel::test::run(GardenRepository::instance().getAllGardens());
    open(std::nullopt, QStringLiteral("w"), stored);
    click("assignAddFlower");
    waitShown("flowerEditPage");
    // The form proposes the sheet's garden; another one is chosen there.
    EXPECT_EQ(itemIn(item("flowerGardenBox"), "comboText")->property("text").toString(), "Work");
    type("Sketch");
    click("flowerGardenBox");
    waitShown("comboEntry1");
    click("comboEntry1");
    click("flowerSaveButton");
    const std::optional<HarvestAssignment> got = picked();
    ASSERT_TRUE(got && got->flowerId);
    EXPECT_EQ(got->gardenId, "d");
    const auto rows = sql(QStringLiteral("SELECT garden_id, title FROM flowers WHERE id = ?"), {*got->flowerId});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("garden_id").toString(), "d");
    EXPECT_EQ(rows[0].value("title").toString(), "Sketch");
    EXPECT_EQ(sql(QStringLiteral("SELECT flowers FROM gardens WHERE id = 'd'"))[0].value("flowers").toInt(), 1);
}

TEST_F(HarvestAssignmentTest, LeavingTheFlowerFormKeepsTheSheetAsItWas) {
    open(QStringLiteral("f3"), QStringLiteral("w"));
    click("assignAddFlower");
    waitShown("flowerEditPage");
    click("titleBarBack");
    waitGone("flowerEditPage");
    EXPECT_FALSE(result.done);
    EXPECT_TRUE(selected(1));
    EXPECT_TRUE(sql(QStringLiteral("SELECT id FROM flowers")).isEmpty());
}

TEST_F(HarvestAssignmentTest, TheSheetSpeaksChinese) {
    setChinese(true);
    open(QStringLiteral("f3"), QStringLiteral("w"));
    EXPECT_EQ(text("assignTitle"), "关联花朵");
    EXPECT_EQ(itemIn(item("assignUnlink"), "sheetRowTitle")->property("text").toString(), "取消关联");
    EXPECT_EQ(itemIn(item("assignAddFlower"), "sheetRowTitle")->property("text").toString(), "添加花朵");
    chooseGarden(2);
    EXPECT_EQ(itemIn(item("assignUnlink"), "sheetRowTitle")->property("text").toString(), "不关联花朵");
    EXPECT_EQ(text("assignNoFlowers"), "还没有花朵。种下你的第一朵花吧！");
    chooseGarden(0);
    EXPECT_EQ(gardenShown(), "万花园");
}

}  // namespace
