// The shell with each tab, each page alone, the focus and break screens and the two
// sheets in a real window, light and dark, reached as the app reaches its palette (the
// platform's brightness, theme mode "system"): screenshots kept as artefacts, whose
// content area is the palette's surface; countdown digits that keep their width from
// 60:00 to 00:00; and the session backdrop's mesh drawing the same picture as plain
// gradient shapes.
#include <QDir>
#include <QPoint>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/ui_infra/screen_test.h"
#include "fake_focus_environment.h"
#include "fake_timer_page_data.h"
#include "harness/test_env.h"
#include "pages/timer/break_session_page_state.h"
#include "pages/timer/focus_session_page_state.h"
#include "services/focus/running_focus_session.h"
#include "theme/theme.h"
#include "utils/navigator.h"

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

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class Screenshots : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        FocusEnvironment::setInstance(&env);
        TimerPageData::setInstance(&data);
        data.gardensList = {focus::test::FakeTimerPageData::garden("g", "Garden", true),
                            focus::test::FakeTimerPageData::garden("r", "Reading", false, "menu_book_outlined",
                                                                   0xFF1565C0)};
        data.dropsByDay[QDate::currentDate()] = 2;
        data.streakDays = 4;
        Theme::instance().setMode(ThemeMode::System);
        Theme::instance().setPlatformBrightness(dark() ? host::Brightness::Dark : host::Brightness::Light);
    }
    void TearDown() override {
        Theme::instance().setPlatformBrightness(host::Brightness::Light);
        TimerPageData::setInstance(nullptr);
        FocusEnvironment::setInstance(nullptr);
    }
    bool dark() const { return GetParam(); }
    const ColorScheme& scheme() const { return dark() ? ColorScheme::dark() : ColorScheme::light(); }

    QImage shoot(Screen& screen, const QString& name) {
        screen.settle(300);
        const QImage image = screen.window()->grabWindow();
        const QString file = artifactsDir() + QStringLiteral("/%1_%2.png").arg(name, dark() ? "dark" : "light");
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        // Something was drawn: not one flat colour.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 7)
            for (int x = 0; x < image.width() && !varied; x += 7) varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << file.toStdString();
        return image;
    }
    // The content area outside cards and controls is the palette's surface.
    void expectSurfaceAt(const QImage& image, std::initializer_list<QPoint> points, const char* what) {
        for (const QPoint& p : points)
            EXPECT_LE(distance(image.pixelColor(p), scheme().surface()), 1)
                << what << " at " << p.x() << "," << p.y() << " is " << image.pixelColor(p).name().toStdString()
                << ", the surface is " << scheme().surface().name().toStdString();
    }

    // The open sheet's panel is the surface, and the control's part named `part` is in
    // the primary colour at `at`.
    void expectThemedSheet(Screen& screen, const QImage& image, const char* part, QPointF at) {
        auto* panel = screen.find<QQuickItem>("sheetPanel");
        ASSERT_TRUE(panel);
        expectSurfaceAt(image, {panel->mapToScene(QPointF(8, panel->height() - 8)).toPoint()}, "sheet");
        auto* control = screen.find<QQuickItem>(QString::fromLatin1(part));
        ASSERT_TRUE(control) << part;
        EXPECT_LE(distance(image.pixelColor(control->mapToScene(at).toPoint()), scheme().primary()), 2) << part;
    }

    tamrivel::test::TempDataDir dataDir;  // the shell's tabs read the database
    focus::test::FakeFocusEnvironment env;
    focus::test::FakeTimerPageData data;
};

TEST_P(Screenshots, TheShellWithEachTab) {
    Screen screen(QStringLiteral("import Tamrivel\nNavigatorHost { AppShell { anchors.fill: parent } }\n"),
                  {1100, 720});
    ASSERT_TRUE(screen.root());
    ASSERT_TRUE(screen.waitFor([&] { return screen.findObject("timerPageState") != nullptr; }));
    auto* shellState = screen.findObject("appShellState");
    ASSERT_TRUE(shellState);
    const char* names[] = {"shell_timer", "shell_garden", "shell_storage", "shell_profile"};
    for (int tab = 0; tab < 4; ++tab) {
        auto* item = screen.find<QQuickItem>(QStringLiteral("sidebarItem%1").arg(tab));
        ASSERT_TRUE(item);
        // The item is as wide as the sidebar's content and a click at its centre selects it.
        EXPECT_EQ(item->width(), 240 - 32);
        ASSERT_TRUE(screen.click(item)) << tab;
        ASSERT_TRUE(screen.waitFor([&] { return shellState->property("selectedIndex").toInt() == tab; })) << tab;
        ASSERT_TRUE(screen.pointer().moveTo({120, 700}));  // off the items: no hover layer
        screen.settle(300);  // the selection's background has faded in
        const QImage image = shoot(screen, QString::fromLatin1(names[tab]));
        // The profile tab's card stands where the other tabs show the surface.
        expectSurfaceAt(image, {{tab == 3 ? 320 : 600, 100}, {1080, 20}, {300, 700}}, names[tab]);
        // The selected item's rounded background spans the item.
        const QPoint right = item->mapToScene(QPointF(item->width() - 6, item->height() / 2)).toPoint();
        EXPECT_LE(distance(image.pixelColor(right), scheme().primaryContainer()), 1) << names[tab];
        EXPECT_LE(distance(image.pixelColor(4, 700), Theme::instance().fixed()->sidebarBackground()), 1);
    }
}

TEST_P(Screenshots, EachPageAlone) {
    {
        Screen screen(QStringLiteral("import Tamrivel\nNavigatorHost { TimerPage { anchors.fill: parent } }\n"));
        ASSERT_TRUE(screen.waitFor([&] { return screen.findObject("timerDailyGoalCard") != nullptr; }));
        const QImage image = shoot(screen, QStringLiteral("timer_page"));
        expectSurfaceAt(image, {{5, 5}, {795, 300}, {100, 590}}, "timer page");
    }
    for (int tab = 1; tab < 4; ++tab) {
        Screen screen(QStringLiteral("import Tamrivel\nEmptyTabPage { tabIndex: %1 }\n").arg(tab));
        const QImage image = shoot(screen, QStringLiteral("empty_tab_%1").arg(tab));
        expectSurfaceAt(image, {{5, 5}, {795, 300}, {100, 590}}, "empty tab");
    }
}

TEST_P(Screenshots, TheTimerSettingsSheet) {
    Screen screen(QStringLiteral("import Tamrivel\nNavigatorHost { TimerPage { anchors.fill: parent } }\n"),
                  {800, 720});
    ASSERT_TRUE(screen.waitFor([&] { return screen.findObject("timerDailyGoalCard") != nullptr; }));
    ASSERT_TRUE(screen.click(screen.find<QQuickItem>("timerPill")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.findObject("timerSettingsSheet") != nullptr; }));
    screen.settle(400);
    expectThemedSheet(screen, shoot(screen, QStringLiteral("timer_settings_sheet")), "sliderHandle", {10, 10});
}

TEST_P(Screenshots, TheFocusScreenItsSoundSheetAndTheBreak) {
    env.storedSound = SoundChoice{true, "Chime", true, "Rain"};
    Screen screen(QStringLiteral("import Tamrivel\nNavigatorHost {}\n"));
    FocusSessionParams p;
    p.workMinutes = 25;
    ASSERT_TRUE(screen.pushPage(QStringLiteral("FocusSessionPage"), new FocusSessionPageState(p)));
    shoot(screen, QStringLiteral("focus_screen"));
    ASSERT_TRUE(screen.click(screen.find<QQuickItem>("soundButton")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.findObject("focusSoundSettingsSheet") != nullptr; }));
    screen.settle(400);
    expectThemedSheet(screen, shoot(screen, QStringLiteral("sound_sheet")), "switchTrack", {8, 16});
}

TEST_P(Screenshots, TheBreak) {
    Screen screen(QStringLiteral("import Tamrivel\nNavigatorHost {}\n"));
    ASSERT_TRUE(screen.pushPage(QStringLiteral("BreakSessionPage"), new BreakSessionPageState(true, 15)));
    shoot(screen, QStringLiteral("break_screen"));
}

INSTANTIATE_TEST_SUITE_P(Palettes, Screenshots, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Dark" : "Light"); });

// The frosted glass over a backdrop with a hard black and white edge: the pixels under
// each glass control are the backdrop blurred here (Gaussian, sigma 12, edges
// repeated) under the control's white fill, and so not flat: they ramp across the edge.
std::vector<float> blurred(const QImage& image, int x0, int y0, int w, int h) {
    constexpr double sigma = 12;
    constexpr int reach = 36;
    std::vector<double> kernel(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) sum += kernel[size_t(i + reach)] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& k : kernel) k /= sum;
    const auto grey = [&](int x, int y) {
        x = std::clamp(x, 0, image.width() - 1);
        y = std::clamp(y, 0, image.height() - 1);
        return double(qGray(image.pixel(x, y)));
    };
    std::vector<float> out(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int j = -reach; j <= reach; ++j) {
                double row = 0;
                for (int i = -reach; i <= reach; ++i) row += kernel[size_t(i + reach)] * grey(x0 + x + i, y0 + y + j);
                v += kernel[size_t(j + reach)] * row;
            }
            out[size_t(y * w + x)] = float(v);
        }
    return out;
}

TEST(FrostedGlass, BlursWhatLiesBehindUnderItsFill) {
    const QString backdrop = QStringLiteral(
        "  Item { id: behind; anchors.fill: parent\n"
        "    Rectangle { width: 400; height: 600; color: 'black' }\n"
        "    Rectangle { x: 400; width: 400; height: 600; color: 'white' } }\n");
    QImage plain;
    {
        Screen screen(QStringLiteral("import QtQuick\nItem {\n%1}\n").arg(backdrop));
        screen.settle(200);
        plain = screen.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    }
    Screen screen(QStringLiteral("import QtQuick\nimport Tamrivel\nItem {\n%1"
                                 "  GlassIconButton { objectName: 'disc'; x: 377; y: 80; backdrop: behind }\n"
                                 "  SlideToConfirm { objectName: 'slide'; x: 280; y: 250; width: 240; label: '';"
                                 " backdrop: behind }\n"
                                 "  GlassButton { objectName: 'pill'; x: 280; y: 400; backdrop: behind } }\n")
                      .arg(backdrop));
    ASSERT_TRUE(screen.root());
    ASSERT_TRUE(screen.pointer().moveTo({5, 595}));  // off the controls: no hover layer
    screen.settle(300);
    const QImage glass = screen.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    glass.save(artifactsDir() + QStringLiteral("/frosted_glass.png"));

    struct Row {
        const char* control;
        int y;               // window row, through the control
        int fromX, toX;      // window columns clear of the border, icon and knob
        double fill;         // the control's white fill over the blur
    } rows[] = {{"disc", 103, 385, 415, 0.12}, {"slide", 262, 345, 505, 0.10}, {"pill", 428, 300, 500, 0.12}};
    for (const Row& r : rows) {
        auto* control = screen.find<QQuickItem>(QString::fromLatin1(r.control));
        ASSERT_TRUE(control) << r.control;
        auto* frosted = control->findChild<QQuickItem*>("glassBackdrop");
        ASSERT_TRUE(frosted) << r.control;
        EXPECT_TRUE(frosted->property("blurring").toBool()) << r.control;
        const auto expected = blurred(plain, r.fromX, r.y, r.toX - r.fromX + 1, 1);
        int worst = 0, lowest = 255, highest = 0;
        for (int x = r.fromX; x <= r.toX; ++x) {
            const int want = qRound(expected[size_t(x - r.fromX)] * (1 - r.fill) + 255 * r.fill);
            const int got = qGray(glass.pixel(x, r.y));
            worst = std::max(worst, std::abs(got - want));
            lowest = std::min(lowest, got);
            highest = std::max(highest, got);
        }
        EXPECT_LE(worst, 6) << r.control;
        EXPECT_GT(highest - lowest, 60) << r.control << ": the glass is flat";
        // A sharp edge shows through clear glass; through frosted glass it is soft.
        EXPECT_GT(qGray(glass.pixel(395, r.y)), 40) << r.control;
        EXPECT_LT(qGray(glass.pixel(405, r.y)), 225) << r.control;
    }
}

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
