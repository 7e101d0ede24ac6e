// The timer page and the focus screen in a real window: screenshots in both palettes
// kept as artefacts, and countdown digits that keep their width from 60:00 to 00:00.
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/ui_infra/screen_test.h"
#include "fake_focus_environment.h"
#include "fake_timer_page_data.h"
#include "harness/test_env.h"
#include "services/focus/focus_session.h"
#include "theme/theme.h"

using namespace tamrivel;
using namespace tamrivel::focus;
using tamrivel::test::Screen;

namespace {

QString artifactsDir() {
    QString dir = qEnvironmentVariable("TAMRIVEL_ARTIFACTS_DIR");
    if (dir.isEmpty()) dir = tamrivel::test::buildDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir;
}

class TimerScreenshots : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        FocusEnvironment::setInstance(&env);
        TimerPageData::setInstance(&data);
        data.gardensList = {focus::test::FakeTimerPageData::garden("g", "Garden", true)};
        data.dropsByDay[QDate::currentDate()] = 2;
        data.streakDays = 4;
        Theme::instance().setMode(GetParam() ? settings::ThemeMode::Dark : settings::ThemeMode::Light);
    }
    void TearDown() override {
        Theme::instance().setMode(settings::ThemeMode::System);
        TimerPageData::setInstance(nullptr);
        FocusEnvironment::setInstance(nullptr);
    }
    void shoot(Screen& screen, const QString& name) {
        screen.settle(300);
        const QImage image = screen.window()->grabWindow();
        ASSERT_EQ(image.size(), QSize(800, 600));
        const QString file = artifactsDir() + QStringLiteral("/%1_%2.png").arg(name, GetParam() ? "dark" : "light");
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        // Something was drawn: not one flat colour.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 7)
            for (int x = 0; x < image.width() && !varied; x += 7) varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << file.toStdString();
    }

    focus::test::FakeFocusEnvironment env;
    focus::test::FakeTimerPageData data;
};

TEST_P(TimerScreenshots, TimerPage) {
    Screen screen(QStringLiteral("import Tamrivel\nNavigatorHost { width: 800; height: 600\n"
                                 "  TimerPage { anchors.fill: parent } }\n"));
    ASSERT_TRUE(screen.root());
    shoot(screen, QStringLiteral("timer_page"));
}

TEST_P(TimerScreenshots, FocusScreen) {
    Screen screen(QStringLiteral("import Tamrivel\nFocusSessionPage { width: 800; height: 600; workMinutes: 25 }\n"));
    ASSERT_TRUE(screen.root());
    shoot(screen, QStringLiteral("focus_screen"));
}

INSTANTIATE_TEST_SUITE_P(Palettes, TimerScreenshots, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Dark" : "Light"); });

TEST(CountdownDigits, KeepTheirWidthFromSixtyMinutesDownToZero) {
    Screen screen(QStringLiteral("import Tamrivel\nFocusSessionView { width: 800; height: 600 }\n"));
    ASSERT_TRUE(screen.root());
    auto* digits = screen.find<QQuickItem>("countdown");
    ASSERT_TRUE(digits);
    screen.root()->setProperty("display", formatCountdown(3600));
    screen.settle();
    const qreal width = digits->implicitWidth();
    EXPECT_GT(width, 100);
    for (int s = 3599; s >= 0; --s) {
        screen.root()->setProperty("display", formatCountdown(s));
        ASSERT_EQ(digits->implicitWidth(), width) << formatCountdown(s).toStdString();
    }
}

}  // namespace
