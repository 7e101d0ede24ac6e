// The two colour schemes, the text theme and isDark across modes and the platform's
// brightness changes.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "app/ui_infra/screen_test.h"
#include "harness/test_env.h"
#include "theme/theme.h"

using namespace tamrivel;
using host::Brightness;

namespace {

TEST(ColorScheme, SetRolesOfBothSchemes) {
    struct Role {
        const char* name;
        QRgb light, dark;
    } roles[] = {
        {"primary", 0xFF705D00, 0xFFF5C518},          {"onPrimary", 0xFFFFFFFF, 0xFF3D2F00},
        {"primaryContainer", 0xFFFFD700, 0xFF5C4A00}, {"onPrimaryContainer", 0xFF705E00, 0xFFFFE46B},
        {"inversePrimary", 0xFFE9C400, 0xFF705D00},   {"secondary", 0xFF904D00, 0xFFFFB877},
        {"onSecondary", 0xFFFFFFFF, 0xFF4C2500},      {"secondaryContainer", 0xFFFD8B00, 0xFF6C3900},
        {"onSecondaryContainer", 0xFF603100, 0xFFFFDCBF}, {"tertiary", 0xFF00696F, 0xFF52C9C3},
        {"onTertiary", 0xFFFFFFFF, 0xFF003735},       {"tertiaryContainer", 0xFF00F1FF, 0xFF00504E},
        {"onTertiaryContainer", 0xFF006A70, 0xFF9DF0EB}, {"error", 0xFFBA1A1A, 0xFFFFB4AB},
        {"onError", 0xFFFFFFFF, 0xFF690005},          {"errorContainer", 0xFFFFDAD6, 0xFF93000A},
        {"onErrorContainer", 0xFF93000A, 0xFFFFDAD6}, {"surface", 0xFFFFF9EF, 0xFF1E1A12},
        {"onSurface", 0xFF1F1B10, 0xFFEAE2D1},        {"surfaceContainerHighest", 0xFFEAE2CF, 0xFF423C2F},
        {"onSurfaceVariant", 0xFF4D4732, 0xFFC9C0A8}, {"inverseSurface", 0xFF343024, 0xFFEAE2D1},
        {"onInverseSurface", 0xFFF9F0DD, 0xFF343024}, {"surfaceTint", 0xFF705D00, 0xFFF5C518},
        {"outline", 0xFF7E775F, 0xFF958B6E},          {"outlineVariant", 0xFFD0C6AB, 0xFF4A4436},
    };
    for (const Role& r : roles) {
        EXPECT_EQ(ColorScheme::light().color(QString(r.name)).rgba(), r.light) << r.name;
        EXPECT_EQ(ColorScheme::dark().color(QString(r.name)).rgba(), r.dark) << r.name;
        // The same through the property QML reads.
        EXPECT_EQ(ColorScheme::light().property(r.name).value<QColor>().rgba(), r.light) << r.name;
    }
    EXPECT_EQ(ColorScheme::light().seed().rgba(), 0xFF705D00u);
    EXPECT_EQ(ColorScheme::dark().seed().rgba(), 0xFFF5C518u);
}

TEST(ColorScheme, EveryMaterialRoleIsThereAndOpaque) {
    const QStringList needed{"primaryFixed", "primaryFixedDim", "onPrimaryFixed", "onPrimaryFixedVariant",
                             "secondaryFixed", "tertiaryFixedDim", "surfaceDim", "surfaceBright",
                             "surfaceContainerLowest", "surfaceContainerLow", "surfaceContainer",
                             "surfaceContainerHigh", "shadow", "scrim"};
    for (const QString& role : needed) EXPECT_TRUE(ColorScheme::roleNames().contains(role)) << role.toStdString();
    for (const QString& role : ColorScheme::roleNames()) {
        EXPECT_EQ(ColorScheme::light().color(role).alpha(), 255) << role.toStdString();
        EXPECT_EQ(ColorScheme::dark().color(role).alpha(), 255) << role.toStdString();
    }
    // Generated dark surfaces stay darker than light ones.
    EXPECT_LT(ColorScheme::dark().surfaceContainer().lightness(), ColorScheme::light().surfaceContainer().lightness());
    EXPECT_FALSE(ColorScheme::light().color(QStringLiteral("noSuchRole")).isValid());
}

TEST(Typography, TheAppsRolesAndTheDefaults) {
    struct Row {
        const char* role;
        qreal size;
        int weight;
        qreal lineHeight, letterSpacing;
    } rows[] = {
        {"displayLarge", 48, 800, 56, -0.96}, {"headlineLarge", 32, 700, 40, 0}, {"headlineMedium", 28, 700, 36, 0},
        {"titleLarge", 20, 600, 28, 0},       {"bodyLarge", 18, 400, 28, 0},     {"bodyMedium", 16, 400, 24, 0},
        {"labelLarge", 14, 600, 20, 0.14},    {"bodySmall", 12, 500, 16, 0},
        // Material 3 defaults.
        {"titleMedium", 16, 500, 24, 0.15},   {"labelSmall", 11, 500, 16, 0.5},  {"displaySmall", 36, 400, 44, 0},
    };
    for (const Row& r : rows) {
        const TextStyle* s = Typography::instance().byRole(r.role);
        ASSERT_TRUE(s) << r.role;
        EXPECT_EQ(s->size(), r.size) << r.role;
        EXPECT_EQ(s->weight(), r.weight) << r.role;
        EXPECT_EQ(s->lineHeight(), r.lineHeight) << r.role;
        EXPECT_DOUBLE_EQ(s->letterSpacing(), r.letterSpacing) << r.role;
        EXPECT_EQ(s->font().family(), "PlusJakartaSans") << r.role;
        EXPECT_EQ(s->fallbackFamily(), "NotoSansSC") << r.role;
        EXPECT_EQ(s->font().pixelSize(), qRound(r.size)) << r.role;
    }
    EXPECT_DOUBLE_EQ(Typography::instance().displayLarge()->height(), 56.0 / 48.0);
    EXPECT_EQ(Typography::instance().all().size(), 15u);
}

TEST(Theme, IsDarkByModeAndPlatformBrightness) {
    struct Case {
        ThemeMode mode;
        Brightness platform;
        bool dark;
    } cases[] = {
        {ThemeMode::System, Brightness::Light, false}, {ThemeMode::System, Brightness::Dark, true},
        {ThemeMode::Light, Brightness::Dark, false},   {ThemeMode::Light, Brightness::Light, false},
        {ThemeMode::Dark, Brightness::Light, true},    {ThemeMode::Dark, Brightness::Dark, true},
    };
    Theme& theme = Theme::instance();
    for (const Case& c : cases) {
        theme.setMode(c.mode);
        theme.setPlatformBrightness(c.platform);
        EXPECT_EQ(theme.isDark(), c.dark) << theme.modeText().toStdString();
        EXPECT_EQ(theme.colors()->isDark(), c.dark);
    }
    theme.setMode(ThemeMode::System);
    theme.setPlatformBrightness(Brightness::Light);
}

// A host that only reports brightness, the way the runner does.
class BrightnessHost : public host::Host {
public:
    QQuickView* view() const override { return nullptr; }
    QQmlEngine* engine() const override { return nullptr; }
    QStringList arguments() const override { return {}; }
    QString programPath() const override { return {}; }
    QString programDir() const override { return {}; }
    QString assetDir() const override { return {}; }
    QStringList platformLayerNames() const override { return {}; }
    QObject* platformLayer(const QString&) const override { return nullptr; }
    host::Brightness platformBrightness() const override { return brightness; }
    void onPlatformBrightnessChanged(std::function<void(host::Brightness)> l) override { listener = std::move(l); }
    void rootViewPlaced() override {}

    host::Brightness brightness = host::Brightness::Dark;
    std::function<void(host::Brightness)> listener;
};

TEST(Theme, SystemModeFollowsTheHostsBrightnessChanges) {
    Theme& theme = Theme::instance();
    theme.setMode(ThemeMode::System);
    theme.setPlatformBrightness(Brightness::Light);
    QSignalSpy changed(&theme, &Theme::isDarkChanged);
    BrightnessHost host;
    theme.attachHost(host);
    EXPECT_TRUE(theme.isDark());
    ASSERT_TRUE(host.listener);
    host.listener(Brightness::Light);
    EXPECT_FALSE(theme.isDark());
    theme.setMode(ThemeMode::Dark);  // a fixed mode ignores the platform
    host.listener(Brightness::Light);
    EXPECT_TRUE(theme.isDark());
    theme.setMode(ThemeMode::System);
    EXPECT_FALSE(theme.isDark());
    EXPECT_EQ(changed.count(), 4);
    host.listener(Brightness::Light);  // no change, no signal
    EXPECT_EQ(changed.count(), 4);
}

TEST(Theme, QmlBindingsFollowTheScheme) {
    Theme::instance().setMode(ThemeMode::Light);
    test::Screen screen(QStringLiteral(
        "import QtQuick\nimport Tamrivel\nRectangle { objectName: 'box'; color: Theme.colors.primary;"
        " property bool dark: Theme.isDark; property font f: Theme.typography.titleLarge.font;"
        " property real lh: Theme.typography.titleLarge.lineHeight }"));
    auto* box = screen.find<QObject>("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->property("color").value<QColor>().rgba(), 0xFF705D00u);
    EXPECT_EQ(box->property("f").value<QFont>().pixelSize(), 20);
    EXPECT_EQ(box->property("lh").toReal(), 28);
    Theme::instance().setMode(ThemeMode::Dark);
    EXPECT_EQ(box->property("color").value<QColor>().rgba(), 0xFFF5C518u);
    EXPECT_TRUE(box->property("dark").toBool());
    Theme::instance().setMode(ThemeMode::System);
}

// Pages and frames take their colours and type from the theme; literal colours and
// sizes belong to the theme and the shared controls only.
TEST(ThemeUse, NoLiteralColourOrFontSizeInPagesAndFrames) {
    const QRegularExpression literal(
        QStringLiteral(R"(["']#[0-9A-Fa-f]{3,8}["']|\bQt\.(rgba|rgb|hsla|hsva|hsl|hsv)\(|pixelSize|pointSize)"));
    int files = 0;
    for (const char* folder : {"app/pages", "app/qml"}) {
        QDirIterator it(tamrivel::test::sourceDir() + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.qml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            ++files;
            int line = 0;
            for (const QByteArray& text : file.readAll().split('\n')) {
                ++line;
                const auto match = literal.match(QString::fromUtf8(text));
                EXPECT_FALSE(match.hasMatch()) << file.fileName().toStdString() << ":" << line << ": "
                                               << match.captured().toStdString();
            }
        }
    }
    EXPECT_GT(files, 10);  // the folders were found
}

}  // namespace
