// The garden screens in a real window under Xvfb, light and dark, reached as the app
// reaches its palette (the platform's brightness, theme mode "system"), in English and
// Chinese: screenshots kept as artefacts, each checked for the palette's surface where
// nothing is drawn.
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "garden_screen_test.h"
#include "harness/test_env.h"
#include "pages/garden/flower_edit_page_state.h"
#include "pages/garden/flower_list_page_state.h"
#include "pages/garden/garden_detail_page_state.h"
#include "pages/garden/plant_garden_page_state.h"
#include "pages/garden/harvest_assignment_sheet_state.h"
#include "services/garden_repository.h"
#include "theme/theme.h"

using namespace tamrivel;
using namespace tamrivel::garden::test;

namespace {

QString artifactsDir() {
    QString dir = qEnvironmentVariable("TAMRIVEL_ARTIFACTS_DIR");
    if (dir.isEmpty()) dir = tamrivel::test::buildDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir;
}

QCoro::Task<void> track(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

// `top` drawn with its alpha over the opaque `bottom`.
QColor over(QColor top, QColor bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Three gardens, four flowers and three harvests, as the screenshots and the pointer see them.
class GardenE2e : public GardenScreenTest {
protected:
    void SetUp() override {
        GardenScreenTest::SetUp();
        seed(GardenRow{.id = "d", .name = "x", .isDefault = true, .iconKey = "yard", .accent = 0xFFF2C94C,
                       .sessions = 6, .minutes = 150, .flowers = 2});
        seed(GardenRow{.id = "w", .name = "Deep Work", .sortOrder = 1, .iconKey = "code", .accent = 0xFF2F6B4F,
                       .sessions = 3, .minutes = 75, .flowers = 3});
        seed(GardenRow{.id = "r", .name = "Reading", .sortOrder = 2, .iconKey = "menu_book_outlined",
                       .accent = 0xFFF4A261, .minutes = 0, .flowers = 0});
        const qint64 today = localMs(2026, 3, 10, 0, 0);
        seed(FlowerRow{.id = "f1", .garden = "w", .title = "Write the project proposal", .scheduled = today,
                       .estimated = 3, .completed = 2, .sortOrder = 0});
        seed(FlowerRow{.id = "f2", .garden = "w", .title = "Review pull requests", .scheduled = today, .done = true,
                       .estimated = 1, .completed = 1, .sortOrder = 1});
        seed(FlowerRow{.id = "f3", .garden = "w", .title = "Plan the sprint", .scheduled = std::nullopt,
                       .sortOrder = 2});
        seed(FlowerRow{.id = "f4", .garden = "d", .title = "Water the plants", .scheduled = today});
        seed(SessionRow{.id = "s1", .garden = "w", .flower = "f1", .completedAt = localMs(2026, 3, 10, 9, 5)});
        seed(SessionRow{.id = "s2", .garden = "w", .flower = "f2", .completedAt = localMs(2026, 3, 9, 16, 40)});
        seed(SessionRow{.id = "s3", .garden = "w", .flower = std::nullopt, .completedAt = localMs(2026, 3, 9, 11, 0),
                        .completed = false});
    }
};

class GardenScreenshots : public GardenE2e, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    void SetUp() override {
        GardenE2e::SetUp();
        setChinese(zh());
        Theme::instance().setMode(ThemeMode::System);
        Theme::instance().setPlatformBrightness(dark() ? host::Brightness::Dark : host::Brightness::Light);
    }
    void TearDown() override {
        GardenScreenTest::TearDown();
        Theme::instance().setPlatformBrightness(host::Brightness::Light);
    }
    bool dark() const { return std::get<0>(GetParam()); }
    bool zh() const { return std::get<1>(GetParam()); }
    const ColorScheme& scheme() const { return dark() ? ColorScheme::dark() : ColorScheme::light(); }

    QImage shoot(const QString& name) {
        screen->settle(400);
        const QImage image = screen->window()->grabWindow();
        const QString file = artifactsDir() + QStringLiteral("/garden_%1_%2_%3.png")
                                                  .arg(name, zh() ? "zh" : "en", dark() ? "dark" : "light");
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return image;
    }
    void expectColourAt(const QImage& image, QPoint p, QColor expected, const char* what) {
        EXPECT_LE(distance(image.pixelColor(p), expected), 2)
            << what << " at " << p.x() << "," << p.y() << " is " << image.pixelColor(p).name().toStdString()
            << ", expected " << expected.name().toStdString();
    }
    QList<Garden> gardens() { return tamrivel::test::run(GardenRepository::instance().getAllGardens()); }
    QList<Flower> flowers() { return tamrivel::test::run(GardenRepository::instance().getAllFlowers()); }

    Garden garden(const QString& id) {
        const auto g = tamrivel::test::run(GardenRepository::instance().getGarden(id));
        EXPECT_TRUE(g.has_value());
        return g.value_or(Garden{});
    }

    // What the opened screens hand back; they outlive the screen, whose closing ends them.
    Outcome<std::optional<Flower>> edited;
    Outcome<std::optional<Garden>> planted;
    Outcome<std::optional<HarvestAssignment>> assigned;
};

TEST_P(GardenScreenshots, TheFlowerEditorWithItsDayChoicesAndCalendar) {
    load();
    keep(showFlowerEditPage(gardens()), &edited);
    waitShown("flowerEditPage");
    type("Outline chapter two");
    QImage image = shoot(QStringLiteral("flower_editor"));
    expectColourAt(image, {400, 560}, scheme().surface(), "the form's surface");
    expectColourAt(image, item("flowerEditTitleBar")->mapToScene({200, 4}).toPoint(), scheme().inversePrimary(),
                   "the title bar");
    click("flowerDateBox");
    waitShown("dateChoicesSheet");
    shoot(QStringLiteral("flower_editor_day_choices"));
    click("dateChoice_custom");
    waitShown("datePickerDialog");
    click("day_2026-03-24");
    image = shoot(QStringLiteral("flower_editor_calendar"));
    expectColourAt(image, item("datePickerDialog")->mapToScene({12, 40}).toPoint(), scheme().surfaceContainerHigh(),
                   "the calendar");
}

TEST_P(GardenScreenshots, TheHarvestAssignmentSheet) {
    load();
    keep(showHarvestAssignmentSheet(flowers(), gardens(), QStringLiteral("f1"), QStringLiteral("w")), &assigned);
    waitShown("harvestAssignmentSheet");
    const QImage image = shoot(QStringLiteral("assignment_sheet"));
    auto* panel = item("sheetPanel");
    expectColourAt(image, panel->mapToScene({8, panel->height() - 6}).toPoint(), scheme().surface(), "the sheet");
    expectColourAt(image, item("assignGardenBox")->mapToScene({200, 24}).toPoint(), Theme::instance().fixed()->fieldFill(),
                   "the garden drop-down");
}

TEST_P(GardenScreenshots, TheGardenTabInTheShell) {
    load(QStringLiteral("AppShell { anchors.fill: parent }"));
    click("sidebarItem1");
    waitShown("gardenCard_r");
    ASSERT_TRUE(screen->pointer().moveTo({120, 580}));  // off the cards: no hover layer
    const QImage image = shoot(QStringLiteral("garden_tab"));
    expectColourAt(image, {790, 590}, scheme().surface(), "the tab's surface");
    auto* card = item("gardenCard_w");
    // The stripe in the garden's accent, the card on its container colour.
    expectColourAt(image, card->mapToScene({2, card->height() / 2}).toPoint(), QColor::fromRgba(0xFF2F6B4F),
                   "the accent stripe");
    expectColourAt(image, card->mapToScene({card->width() / 2, 6}).toPoint(), scheme().surfaceContainerLow(),
                   "the card");
}

TEST_P(GardenScreenshots, AGardensDetailPage) {
    load();
    bool closed = false;
    track(showGardenDetailPage(garden("w")), &closed);
    waitShown("flowerCard_f1");
    ASSERT_TRUE(screen->pointer().moveTo({790, 300}));
    QImage image = shoot(QStringLiteral("garden_detail"));
    expectColourAt(image, {6, 300}, scheme().surface(), "the page's surface");
    auto* done = itemIn(item("flowerCard_f2"), "flowerCheckCircle");
    expectColourAt(image, done->mapToScene({done->width() / 2, 3}).toPoint(), Theme::instance().fixed()->bloomGreen(),
                   "the done check");
    scrollIntoView("spilledList");
    shoot(QStringLiteral("garden_detail_harvests"));
}

TEST_P(GardenScreenshots, TheGardenFormAndAFlowerList) {
    load();
    keep(showPlantGardenPage(garden("w")), &planted);
    waitShown("plantGardenPage");
    const QImage image = shoot(QStringLiteral("garden_form"));
    auto* tile = item("iconChoice_code");
    expectColourAt(image, tile->mapToScene({tile->width() / 2, 4}).toPoint(),
                   over(QColor::fromRgba(PlantGardenPageState::tinted(0xFF2F6B4F)), scheme().surface()),
                   "the selected tile");
    click("titleBarBack");
    waitGone("plantGardenPage");

    bool closed = false;
    track(showFlowerListPage(true), &closed);
    waitShown("flowerTile_f1");
    ASSERT_TRUE(screen->pointer().moveTo({400, 500}));
    const QImage list = shoot(QStringLiteral("flower_list_today"));
    expectColourAt(list, item("flowerListTitleBar")->mapToScene({200, 4}).toPoint(), scheme().inversePrimary(),
                   "the title bar");
    expectColourAt(list, item("flowerTile_f1")->mapToScene({6, 40}).toPoint(), Theme::instance().fixed()->flowerTile(),
                   "the row");
}

// Through the X server, as a person's mouse: a card dragged by its handle to another
// place, a flower row slid open to its delete action.
TEST_F(GardenE2e, ACardDraggedAndARowSlidWithThePointer) {
    load(QStringLiteral("GardenPage { anchors.fill: parent }"));
    ASSERT_TRUE(screen->pointer().throughXServer()) << screen->pointer().lastError().toStdString();
    waitShown("gardenCard_r");
    auto* handle = itemIn(item("gardenCard_r"), "gardenDragHandle");
    const qreal up = item("gardenCard_w")->height() * 2 + 24 + 20;  // past the first card's middle
    ASSERT_TRUE(screen->drag(handle, {handle->width() / 2, handle->height() / 2}, {0, -up}, 16));
    const auto order = [] {
        QStringList ids;
        for (const auto& r : tamrivel::test::sql("SELECT id FROM gardens ORDER BY sort_order")) ids << r.value(0).toString();
        return ids;
    };
    ASSERT_TRUE(screen->waitFor([&] { return order() == QStringList({"r", "d", "w"}); })) << order().join(',').toStdString();
    // The page shows the stored order once it has read it again.
    EXPECT_TRUE(screen->waitFor([&] {
        return item("gardenCard_r")->mapToScene({0, 0}).y() < item("gardenCard_d")->mapToScene({0, 0}).y();
    })) << item("gardenCard_r")->mapToScene({0, 0}).y() << " vs " << item("gardenCard_d")->mapToScene({0, 0}).y();

    click("gardenCard_w");
    waitShown("flowerCard_f1");
    auto* row = item("flowerRow_f1");
    ASSERT_TRUE(screen->drag(row, {row->width() * 0.5, row->height() / 2}, {-row->width() * 0.35, 0}, 12));
    ASSERT_TRUE(screen->waitFor([&] { return itemIn(row, "swipeDelete")->isVisible(); }));
    screen->settle(250);
    click(itemIn(row, "swipeDelete"));
    waitShown("confirmDialog");
    click("confirmOk");
    ASSERT_TRUE(screen->waitFor([&] { return !screen->findObject("flowerCard_f1"); }));
    EXPECT_EQ(tamrivel::test::sql("SELECT COUNT(*) FROM flowers WHERE id = 'f1'").first().value(0).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Looks, GardenScreenshots, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Dark" : "Light") +
                                    (std::get<1>(info.param) ? "Chinese" : "English");
                         });

}  // namespace
