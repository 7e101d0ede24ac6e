// The Storage tab (inside the navigation frame, as the shell shows it) and the weekly
// report in a real window under Xvfb at 800 x 600, light and dark, reached as the app
// reaches its palette (the platform's brightness, theme mode "system"), in English and
// Chinese: screenshots
// kept as artefacts and checked for the palette's colours where nothing else is drawn;
// and the image a share writes, rendered by the GL renderer, kept beside them.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "harness/test_env.h"
#include "pages/storage/weekly_report_page_state.h"
#include "platform/desktop/share.h"
#include "services/device/share_service.h"
#include "storage_test.h"
#include "theme/theme.h"

using namespace tamrivel;
using namespace tamrivel::storage::test;
using tamrivel::test::artifactsDir;

namespace {

// The report card's gradient at a point of the card (its own coordinates).
QColor cardGradientAt(QPointF p, QSizeF card) {
    const double t = std::clamp((p.x() * card.width() + p.y() * card.height()) /
                                    (card.width() * card.width() + card.height() * card.height()),
                                0.0, 1.0);
    const QColor a = FixedColors::light().reportStart(), b = FixedColors::light().reportEnd();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

class KeepingShareTarget : public desktop::ShareTarget {
public:
    bool shareFile(const QString& path, const QByteArray&, const QString&) override {
        paths << path;
        return true;
    }
    QStringList paths;
};

class StorageScreenshots : public StorageTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        setChinese(zh());
        Theme::instance().setMode(ThemeMode::System);
        Theme::instance().setPlatformBrightness(dark() ? host::Brightness::Dark : host::Brightness::Light);
        auto target = std::make_unique<KeepingShareTarget>();
        shares = target.get();
        setShareTarget(std::move(target));
        garden("d", "x", true);
        garden("w", "Deep Work", false, 1);
        garden("r", "Reading", false, 2);
        flower("f1", "w", "Write the project proposal", localMs(2026, 3, 25, 8, 0));
        flower("f2", "r", "Chapter four", localMs(2026, 3, 25, 8, 30));
        flower("f3", "d", "Water the plants", localMs(2026, 3, 20, 8, 30));
        session({"s1", "w", "f1", localMs(2026, 3, 25, 9, 5), 25});
        session({"s2", "w", "f1", localMs(2026, 3, 25, 9, 40), 25});
        session({"s3", "r", "f2", localMs(2026, 3, 25, 11, 15), 45});
        session({"s4", "d", std::nullopt, localMs(2026, 3, 25, 8, 20), 25});
        session({"s5", "w", std::nullopt, localMs(2026, 3, 25, 10, 30), 10, false});
        session({"s6", "w", "f1", localMs(2026, 3, 24, 16, 0), 50});
        session({"s7", "r", std::nullopt, localMs(2026, 3, 23, 20, 0), 30});
        session({"s8", "w", std::nullopt, localMs(2026, 3, 18, 10, 0), 90});
    }
    void TearDown() override {
        StorageTest::TearDown();
        setShareTarget(nullptr);
        Theme::instance().setPlatformBrightness(host::Brightness::Light);
    }
    bool dark() const { return std::get<0>(GetParam()); }
    bool zh() const { return std::get<1>(GetParam()); }
    const ColorScheme& scheme() const { return dark() ? ColorScheme::dark() : ColorScheme::light(); }

    QImage shoot(const QString& name) {
        return screen->shoot(
            QStringLiteral("storage_%1_%2_%3.png").arg(name, zh() ? "zh" : "en", dark() ? "dark" : "light"));
    }
    void expectColourAt(const QImage& image, QPointF p, QColor expected, const char* what) {
        EXPECT_TRUE(tamrivel::test::colourNear(image, p.toPoint(), expected)) << what;
    }
    QPointF at(const QString& name, QPointF local) { return item(name)->mapToScene(local); }

    KeepingShareTarget* shares = nullptr;
};

TEST_P(StorageScreenshots, TheStorageTab) {
    load(QStringLiteral("AppNavigationShell { anchors.fill: parent; selectedIndex: 2\n"
                        "Item {}\nItem {}\nStoragePage {}\nItem {} }"));
    waitShown("monthTitle");
    QImage image = shoot(QStringLiteral("tab_top"));
    const FixedColors& fixed = *Theme::instance().fixed();
    expectColourAt(image, at("dateSelector", {-8, 40}), scheme().surface(), "the page between its cards");
    expectColourAt(image, at("dateSelector", {6, 40}), fixed.cardSurface(), "a card");
    expectColourAt(image, at("dayCell2", {item("dayCell2")->width() / 2 - 10, 46}), fixed.honey(), "the selected day");
    expectColourAt(image, at("weeklyReportEntry", {item("weeklyReportEntry")->width() - 60, 8}), fixed.honey(),
                   "the weekly report entry");

    scrollTo("weeklyBarChart");
    image = shoot(QStringLiteral("tab_bottom"));
    auto* chart = item("weeklyBarChart");
    // Wednesday's bar in dark honey, Monday's in honey; Thursday has none.
    expectColourAt(image, chart->mapToScene({chart->width() * 2.5 / 7, 130}), fixed.darkHoney(), "the selected day's bar");
    expectColourAt(image, chart->mapToScene({chart->width() * 0.5 / 7, 130}), fixed.honey(), "Monday's bar");
    expectColourAt(image, chart->mapToScene({chart->width() * 3.5 / 7, 130}), fixed.cardSurface(), "Thursday");

    // A harvest's row pressed opens the assignment sheet over the tab.
    scrollTo("harvest0");
    click("harvestBody");
    waitShown("harvestAssignmentSheet");
    shoot(QStringLiteral("tab_assignment_sheet"));
}

TEST_P(StorageScreenshots, TheWeeklyReportAndTheImageItShares) {
    load({});
    screen->pushPage(QStringLiteral("WeeklyReportPage"), new WeeklyReportPageState(kSite));
    waitShown("weeklyReportCard");
    const QImage image = shoot(QStringLiteral("weekly_report"));
    const QSizeF card = item("weeklyReportCard")->size();
    expectColourAt(image, at("weeklyReportCard", {300, 30}), cardGradientAt({300, 30}, card), "the card");
    scrollTo("shareButton");
    shoot(QStringLiteral("weekly_report_bottom"));

    click("shareButton");
    ASSERT_TRUE(screen->waitFor([&] { return shares->paths.size() == 1 && item("shareButton")->isEnabled(); }, 10000));
    const QString kept = artifactsDir() + QStringLiteral("/storage_weekly_share_%1_%2.png")
                                              .arg(zh() ? "zh" : "en", dark() ? "dark" : "light");
    QFile::remove(kept);
    ASSERT_TRUE(QFile::copy(shares->paths.first(), kept));
    const QImage shared(kept);
    EXPECT_EQ(shared.width(), 1020);
    EXPECT_EQ(shared.height() % 3, 0);
    // The card is the same in both palettes; outside its rounded corner nothing is drawn.
    expectColourAt(shared, {900, 90}, cardGradientAt({300, 30}, card), "the shared card");
    EXPECT_EQ(shared.pixelColor(1, 1).alpha(), 0);
    QProcess zbar;
    zbar.start(QStandardPaths::findExecutable(QStringLiteral("zbarimg")), {QStringLiteral("--raw"), QStringLiteral("-q"), kept});
    ASSERT_TRUE(zbar.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), kSite);
    EXPECT_EQ(loggedEvents(), (QStringList{"weekly_report_view", "share_click"}));
}

INSTANTIATE_TEST_SUITE_P(Looks, StorageScreenshots, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Dark" : "Light") +
                                    (std::get<1>(info.param) ? "Chinese" : "English");
                         });

}  // namespace
