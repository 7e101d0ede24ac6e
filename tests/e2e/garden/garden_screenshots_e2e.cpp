// The garden screens in a real window under Xvfb, light and dark, reached as the app
// reaches its palette (the platform's brightness, theme mode "system"): screenshots kept
// as artefacts, each checked for the palette's surface where nothing is drawn.
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "garden_screen_test.h"
#include "harness/test_env.h"
#include "pages/garden/flower_edit_page_state.h"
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

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class GardenScreenshots : public GardenScreenTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GardenScreenTest::SetUp();
        Theme::instance().setMode(ThemeMode::System);
        Theme::instance().setPlatformBrightness(dark() ? host::Brightness::Dark : host::Brightness::Light);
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
    void TearDown() override {
        GardenScreenTest::TearDown();
        Theme::instance().setPlatformBrightness(host::Brightness::Light);
    }
    bool dark() const { return GetParam(); }
    const ColorScheme& scheme() const { return dark() ? ColorScheme::dark() : ColorScheme::light(); }

    QImage shoot(const QString& name) {
        screen->settle(400);
        const QImage image = screen->window()->grabWindow();
        const QString file = artifactsDir() + QStringLiteral("/garden_%1_%2.png").arg(name, dark() ? "dark" : "light");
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

    // What the opened screens hand back; they outlive the screen, whose closing ends them.
    Outcome<std::optional<Flower>> edited;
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

INSTANTIATE_TEST_SUITE_P(Palettes, GardenScreenshots, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Dark" : "Light"); });

}  // namespace
