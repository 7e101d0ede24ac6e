// The shared controls draw in the theme's roles in both palettes, reached the way the
// app reaches them (the platform's brightness with the theme mode "system"), not in
// the Material style's own colours; the stock controls inside the themed root take
// the theme's colours too.
#include <QImage>
#include <QQuickItem>
#include <QQuickStyle>
#include <gtest/gtest.h>

#include "app/ui_infra/screen_test.h"
#include "platform/clock/manual_clock.h"
#include "theme/theme.h"
#include "widgets/date_picker_state.h"

using namespace tamrivel;

namespace {

struct Probe {
    const char* item;  // objectName of the item the point lies in
    QPointF at;        // in the item; negative values count from its right or bottom edge
    const char* role;  // colour role, or "fixed:<name>"
};

struct ControlCase {
    const char* name;
    const char* qml;
    std::vector<Probe> probes;
    const char* focusItem = nullptr;  // given keyboard focus before the probes
};

QColor roleColor(const char* role, bool dark) {
    const QString r = QString::fromLatin1(role);
    if (r == QLatin1String("gold")) return dark ? ColorScheme::dark().primary() : ColorScheme::light().primaryContainer();
    if (r.startsWith(QLatin1String("fixed:")))
        return (dark ? FixedColors::dark() : FixedColors::light()).property(r.mid(6).toLatin1().constData()).value<QColor>();
    return (dark ? ColorScheme::dark() : ColorScheme::light()).color(r);
}

class ThemedControls : public ::testing::TestWithParam<std::tuple<ControlCase, bool>> {
protected:
    void SetUp() override {
        Theme::instance().setMode(ThemeMode::System);
        Theme::instance().setPlatformBrightness(std::get<1>(GetParam()) ? host::Brightness::Dark
                                                                         : host::Brightness::Light);
    }
    void TearDown() override { Theme::instance().setPlatformBrightness(host::Brightness::Light); }
};

TEST_P(ThemedControls, DrawInTheThemesRoles) {
    const auto& [c, dark] = GetParam();
    test::Screen screen(QStringLiteral("import QtQuick\nimport Tamrivel\nItem { %1 }").arg(QString::fromLatin1(c.qml)),
                        {400, 300});
    ASSERT_TRUE(screen.root());
    if (c.focusItem) {
        auto* focus = screen.find<QQuickItem>(c.focusItem);
        ASSERT_TRUE(focus);
        focus->forceActiveFocus(Qt::TabFocusReason);
    }
    screen.settle(200);
    const QImage image = screen.window()->grabWindow();
    for (const Probe& p : c.probes) {
        auto* item = screen.find<QQuickItem>(p.item);
        ASSERT_TRUE(item) << p.item;
        const QPointF local(p.at.x() < 0 ? item->width() + p.at.x() : p.at.x(),
                            p.at.y() < 0 ? item->height() + p.at.y() : p.at.y());
        const QPoint scene = item->mapToScene(local).toPoint();
        const QColor expected = roleColor(p.role, dark);
        const QColor actual = image.pixelColor(scene);
        const int distance = std::max({std::abs(actual.red() - expected.red()),
                                        std::abs(actual.green() - expected.green()),
                                        std::abs(actual.blue() - expected.blue())});
        EXPECT_LE(distance, 2) << c.name << ": " << p.item << " at " << local.x() << "," << local.y() << " is "
                               << actual.name().toStdString() << ", the role " << p.role << " is "
                               << expected.name().toStdString();
    }
}

const ControlCase kControls[] = {
    {"slider",
     "AppSlider { objectName: 'slider'; x: 20; y: 20; width: 300; from: 0; to: 10; value: 5 }",
     {{"sliderHandle", {10, 10}, "primary"},
      {"sliderActiveTrack", {20, 2}, "primary"},
      {"sliderTrack", {-20, 2}, "surfaceContainerHighest"}}},
    {"switchOn",
     "AppSwitch { objectName: 'switch'; x: 20; y: 20; checked: true }",
     {{"switchTrack", {8, 16}, "primary"}, {"switchThumb", {12, 12}, "onPrimary"}}},
    {"switchOff",
     "AppSwitch { objectName: 'switch'; x: 20; y: 20; checked: false }",
     {{"switchTrack", {40, 16}, "surfaceContainerHighest"},
      {"switchTrack", {26, 0}, "outline"},
      {"switchThumb", {8, 8}, "outline"}}},
    {"comboBox",
     "AppComboBox { objectName: 'combo'; x: 20; y: 20; width: 300; textRole: 'name';"
     " model: [{name: 'Reading'}, {name: 'Code'}] }",
     {{"comboField", {150, 24}, "surface"}, {"comboField", {150, 0}, "outline"}}},
    {"comboBoxFocused",
     "AppComboBox { objectName: 'combo'; x: 20; y: 20; width: 300; textRole: 'name'; model: [{name: 'Reading'}] }",
     {{"comboField", {150, 0}, "primary"}},
     "combo"},
    {"comboBoxFilled",
     "AppComboBox { objectName: 'combo'; x: 20; y: 20; width: 300; textRole: 'name'; fillColor: Theme.fixed.fieldFill;"
     " model: [{name: 'Reading'}] }",
     {{"comboField", {150, 24}, "fixed:fieldFill"}}},
    {"textField",
     "AppTextField { objectName: 'field'; x: 20; y: 20; width: 300; label: 'Email' }",
     {{"textFieldBox", {150, 50}, "surfaceContainerHighest"}, {"textFieldBox", {150, 0}, "outline"}}},
    {"textFieldFocused",
     "AppTextField { objectName: 'field'; x: 20; y: 20; width: 300; label: 'Email' }",
     {{"textFieldBox", {150, 0}, "primary"}},
     "field"},
    {"textFieldError",
     "AppTextField { objectName: 'field'; x: 20; y: 20; width: 300; label: 'Email'; errorText: 'Please enter your email' }",
     {{"textFieldBox", {150, 0}, "error"}}},
    {"textArea",
     "AppTextArea { objectName: 'area'; x: 20; y: 20; width: 300; placeholderText: 'Describe'; counterText: '0/2000' }",
     {{"textAreaBox", {150, 60}, "surfaceContainerHighest"}, {"textAreaBox", {150, 0}, "outline"}}},
    {"textAreaFocused",
     "AppTextArea { objectName: 'area'; x: 20; y: 20; width: 300 }",
     {{"textAreaBox", {150, 0}, "primary"}},
     "textAreaInput"},
    {"textAreaError",
     "AppTextArea { objectName: 'area'; x: 20; y: 20; width: 300; errorText: 'Please enter your feedback' }",
     {{"textAreaBox", {150, 0}, "error"}}},
    {"primaryButton",
     "PrimaryButton { objectName: 'button'; x: 20; y: 20; text: 'Start'; iconName: 'play' }",
     {{"primaryButtonContainer", {20, 28}, "gold"}, {"primaryButtonContainer", {-20, 28}, "gold"}}},
    {"busySpinner",
     "BusySpinner { objectName: 'spinner'; x: 20; y: 20; size: 40; strokeWidth: 6; running: false }",
     {{"busySpinnerRing", {20, 37}, "primary"}, {"busySpinnerRing", {20, 20}, "surface"}}},
    {"chipSelected",
     "ChoiceChip { objectName: 'chip'; x: 20; y: 20; text: 'Bell'; iconName: 'bell'; selected: true }",
     {{"chipContainer", {4, 16}, "secondaryContainer"}}},
    {"gradientPanel",
     "GradientPanel { objectName: 'panel'; x: 20; y: 20; width: 300; height: 200;"
     " startColor: Theme.fixed.reportStart; endColor: Theme.fixed.reportEnd }",
     {{"panel", {4, 4}, "fixed:reportStart"}, {"panel", {-4, -4}, "fixed:reportEnd"}}},
    {"gradientPanelRounded",
     "GradientPanel { objectName: 'panel'; x: 20; y: 20; width: 300; height: 200; radius: 24; oversample: 3;"
     " startColor: Theme.fixed.reportStart; endColor: Theme.fixed.reportEnd }",
     {{"panel", {1, 1}, "surface"}, {"panel", {-1, -1}, "surface"}}},
    // Version 2 (25 modules of 4 pixels): the finder's dark corner, its light ring, its centre.
    {"qrCode",
     "QrCode { objectName: 'qr'; x: 20; y: 20; width: 100; height: 100; text: 'https://tamrivel.example/';"
     " color: Theme.fixed.reportInk; background: Theme.fixed.paperWhite }",
     {{"qr", {1, 1}, "fixed:reportInk"}, {"qr", {6, 6}, "fixed:paperWhite"}, {"qr", {10, 10}, "fixed:reportInk"},
      {"qr", {-1, 1}, "fixed:reportInk"}, {"qr", {-6, 6}, "fixed:paperWhite"}}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ThemedControls, ::testing::Combine(::testing::ValuesIn(kControls), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Dark" : "Light");
                         });

// The calendar dialog: its panel, the selected day's circle and today's ring.
class DatePickerTheme : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override {
        Theme::instance().setPlatformBrightness(host::Brightness::Light);
        Clock::setInstance(nullptr);
    }
};

// The answer comes from the event loop after the screen closed the dialog, possibly once
// the test has ended: the coroutine shares the slot it writes. Named dates, no braced list
// inside the co_await (GCC 12: see services/app_db.h).
QCoro::Task<void> pickInto(std::shared_ptr<std::optional<QDate>> out) {
    const QDate first(2026, 3, 10), last(2027, 12, 31), selected(2026, 3, 20);
    *out = co_await showDatePicker(first, last, selected);
}

TEST_P(DatePickerTheme, DrawsInTheThemesRoles) {
    const bool dark = GetParam();
    ManualClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch());
    Clock::setInstance(&clock);
    Theme::instance().setMode(ThemeMode::System);
    Theme::instance().setPlatformBrightness(dark ? host::Brightness::Dark : host::Brightness::Light);
    auto picked = std::make_shared<std::optional<QDate>>();
    test::Screen screen(QStringLiteral("import Tamrivel\nNavigatorHost {}\n"), {400, 600});
    pickInto(picked);
    ASSERT_TRUE(screen.waitFor([&] {
        auto* d = screen.find<QQuickItem>("dialogFrame");
        return d && d->opacity() >= 1;
    }));
    screen.settle(200);
    const QImage image = screen.window()->grabWindow();
    const ColorScheme& scheme = dark ? ColorScheme::dark() : ColorScheme::light();
    const auto at = [&](const char* name, QPointF p) {
        auto* item = screen.find<QQuickItem>(name);
        EXPECT_TRUE(item) << name;
        return item ? image.pixelColor(item->mapToScene(p).toPoint()) : QColor();
    };
    const auto near = [](QColor a, QColor b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) <= 2;
    };
    EXPECT_TRUE(near(at("datePickerDialog", {12, 40}), scheme.surfaceContainerHigh()));
    auto* selected = screen.find<QQuickItem>("day_2026-03-20");
    ASSERT_TRUE(selected);
    const QPoint centre = selected->mapToScene({selected->width() / 2 + 12, selected->height() / 2}).toPoint();
    EXPECT_TRUE(near(image.pixelColor(centre), scheme.primary())) << image.pixelColor(centre).name().toStdString();
    auto* today = screen.find<QQuickItem>("day_2026-03-10");
    ASSERT_TRUE(today);
    // The ring's top, a line one pixel thin and smoothed: one of the rows around it is
    // far nearer the primary colour than the panel.
    bool ring = false;
    for (qreal dy = -19; dy <= -16; dy += 1) {
        const QColor c = image.pixelColor(today->mapToScene({today->width() / 2, today->height() / 2 + dy}).toPoint());
        const auto d = [&](QColor r) {
            return std::abs(c.red() - r.red()) + std::abs(c.green() - r.green()) + std::abs(c.blue() - r.blue());
        };
        ring |= d(scheme.primary()) * 3 < d(scheme.surfaceContainerHigh());
    }
    EXPECT_TRUE(ring);
}

INSTANTIATE_TEST_SUITE_P(Palettes, DatePickerTheme, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Dark" : "Light"); });

class StockControls : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { Theme::instance().setPlatformBrightness(host::Brightness::Light); }
};

TEST_P(StockControls, TakeTheMaterialStyleInTheThemesColours) {
    const bool dark = GetParam();
    Theme::instance().setMode(ThemeMode::System);
    Theme::instance().setPlatformBrightness(dark ? host::Brightness::Dark : host::Brightness::Light);
    test::Screen screen(QStringLiteral(
        "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\nimport Tamrivel\n"
        "Item { Button { objectName: 'stock'; property color styleAccent: Material.accent;"
        " property color styleBackground: Material.background; property color styleForeground: Material.foreground;"
        " property bool darkTheme: Material.theme === Material.Dark } }"));
    EXPECT_EQ(QQuickStyle::name(), "Material");
    auto* stock = screen.find<QQuickItem>("stock");
    ASSERT_TRUE(stock);
    const ColorScheme& scheme = dark ? ColorScheme::dark() : ColorScheme::light();
    EXPECT_EQ(stock->property("styleAccent").value<QColor>(), scheme.primary());
    EXPECT_EQ(stock->property("styleBackground").value<QColor>(), scheme.surface());
    EXPECT_EQ(stock->property("styleForeground").value<QColor>(), scheme.onSurface());
    EXPECT_EQ(stock->property("darkTheme").toBool(), dark);
}

INSTANTIATE_TEST_SUITE_P(Palettes, StockControls, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Dark" : "Light"); });

}  // namespace
