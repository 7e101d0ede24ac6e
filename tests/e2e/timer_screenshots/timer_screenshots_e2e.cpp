// The timer page and the focus screen in a real window: screenshots in both palettes
// kept as artefacts, countdown digits that keep their width from 60:00 to 00:00, and
// the session backdrop's mesh drawing the same picture as plain gradient shapes.
#include <QDir>
#include <QPoint>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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
        Theme::instance().setMode(GetParam() ? ThemeMode::Dark : ThemeMode::Light);
    }
    void TearDown() override {
        Theme::instance().setMode(ThemeMode::System);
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

// The session screens' glows: the GPU mesh against the gradient shapes it replaces,
// drawn by the same renderer. Both palettes, so a glow entry read wrongly shows.
struct BackdropCase {
    const char* name;
    const char* base;
    const char* glows;
};

class SessionBackdropMesh : public ::testing::TestWithParam<BackdropCase> {};

QImage drawn(const QString& qml) {
    Screen screen(qml);
    if (!screen.root()) return {};
    screen.settle(300);
    return screen.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
}

TEST_P(SessionBackdropMesh, MatchesTheGradientShapesWithinAFewLevels) {
    const BackdropCase& c = GetParam();
    const QString glows = QString::fromLatin1(c.glows), base = QString::fromLatin1(c.base);
    const QString reference = QStringLiteral(
        "import QtQuick\nimport QtQuick.Shapes\n"
        "Rectangle { id: r; width: 800; height: 600; color: '%1'\n"
        "  Repeater { model: %2\n"
        "    Shape { required property var modelData; anchors.fill: parent\n"
        "      ShapePath { strokeColor: 'transparent'\n"
        "        fillGradient: RadialGradient { centerX: modelData.x * r.width; centerY: modelData.y * r.height\n"
        "          centerRadius: modelData.r * Math.max(r.width, r.height); focalX: centerX; focalY: centerY\n"
        "          GradientStop { position: 0; color: modelData.color }\n"
        "          GradientStop { position: 1; color: 'transparent' } }\n"
        "        startX: 0; startY: 0\n"
        "        PathLine { x: r.width; y: 0 } PathLine { x: r.width; y: r.height }\n"
        "        PathLine { x: 0; y: r.height } PathLine { x: 0; y: 0 } } } } }\n")
                                  .arg(base, glows);
    const QImage expected = drawn(reference);
    ASSERT_FALSE(expected.isNull());

    Screen screen(QStringLiteral("import QtQuick\nimport Tamrivel\n"
                                 "SessionBackdrop { width: 800; height: 600; color: '%1'; glows: %2 }\n")
                      .arg(base, glows));
    ASSERT_TRUE(screen.root());
    screen.settle(300);
    // Under GL the mesh must be what draws, or the screen repaints at full cost.
    EXPECT_TRUE(screen.root()->property("meshed").toBool());
    const QImage actual = screen.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(actual.size(), expected.size());

    int worst = 0;
    QPoint where;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                    std::abs(qBlue(a) - qBlue(e))});
            if (d > worst) worst = d, where = QPoint(x, y);
        }
    // The mesh interpolates over 40-pixel cells and the shapes round after each of three
    // blends: a few levels of 255, smooth, where the eye tells no difference.
    EXPECT_LE(worst, 4) << "at " << where.x() << "," << where.y();
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, SessionBackdropMesh,
    ::testing::Values(
        BackdropCase{"Focus", "#2A1D12",
                     "[{x: 0.2, y: 0.15, r: 0.55, color: '#55D9A441'}, {x: 0.85, y: 0.35, r: 0.45, color: '#40E07A2E'},"
                     " {x: 0.5, y: 0.95, r: 0.6, color: '#38F2C94C'}]"},
        BackdropCase{"Break", "#10261C",
                     "[{x: 0.2, y: 0.2, r: 0.55, color: '#4D3FBF7F'}, {x: 0.85, y: 0.4, r: 0.45, color: '#4026A69A'},"
                     " {x: 0.45, y: 0.95, r: 0.6, color: '#3366BB6A'}]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
