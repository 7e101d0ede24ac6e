// The glass icon button and the mascot avatar offscreen.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/ui_infra/screen_test.h"
#include "models/garden_icons.h"
#include "theme/theme.h"

using namespace tamrivel;

namespace {

TEST(GlassIconButton, ATapAnywhereInItsSquarePressesItOnce) {
    test::Screen screen(QStringLiteral(
        "import QtQuick\nimport Tamrivel\nItem { property int presses: 0\n"
        "  GlassIconButton { objectName: 'button'; x: 10; y: 10; iconName: 'volume_off'; onClicked: parent.presses += 1 } }"));
    auto* button = screen.find<QQuickItem>("button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->width(), 46);
    EXPECT_EQ(button->height(), 46);
    auto* icon = screen.find<QQuickItem>("glassIcon");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->property("valid").toBool());
    EXPECT_NEAR(icon->width(), 19.8, 0.01);
    EXPECT_EQ(icon->property("color").value<QColor>().rgba(), 0xFFFFFEFCu);
    screen.click(button, QPointF(2, 2));  // a corner of the square counts
    screen.click(button);
    EXPECT_EQ(screen.root()->property("presses").toInt(), 2);
}

TEST(GlassBackdrop, ABackdropOnTheSoftwareRendererStaysClearWithoutWarnings) {
    test::Screen screen(QStringLiteral(
        "import QtQuick\nimport Tamrivel\nItem { Rectangle { id: bg; anchors.fill: parent; color: 'teal' }\n"
        "  GlassIconButton { objectName: 'button'; x: 10; y: 10; iconName: 'close'; backdrop: bg }\n"
        "  SlideToConfirm { objectName: 'slide'; y: 80; width: 240; label: 'x'; backdrop: bg } }"));
    ASSERT_TRUE(screen.find<QQuickItem>("button"));
    ASSERT_TRUE(screen.find<QQuickItem>("slide"));
    screen.settle(50);
    const auto backdrops = screen.root()->findChildren<QQuickItem*>("glassBackdrop");
    EXPECT_EQ(backdrops.size(), 2);
    for (auto* glass : backdrops) EXPECT_FALSE(glass->property("blurring").toBool());
}

TEST(AppIcon, EveryIconTheScreensNameExists) {
    const char* names[] = {"power", "check", "volume_up", "volume_off", "close", "pause", "play",
                           "self_improvement", "bell", "music_note", "alarm", "water_drop", "forest", "waves",
                           "air", "timer", "local_florist", "inventory", "person", "rocket_launch", "yard",
                           "chevron_right", "check_circle", "hive", "local_fire_department"};
    QString qml = "import QtQuick\nimport Tamrivel\nRow {\n";
    for (const char* n : names) qml += QString("AppIcon { objectName: '%1'; name: '%1' }\n").arg(n);
    qml += "AppIcon { objectName: 'missing'; name: '../../secret' }\n}";
    test::Screen screen(qml);
    for (const char* n : names) {
        auto* icon = screen.find<QQuickItem>(n);
        ASSERT_TRUE(icon) << n;
        EXPECT_TRUE(icon->property("valid").toBool()) << n;
    }
    EXPECT_FALSE(screen.find<QQuickItem>("missing")->property("valid").toBool());
}

TEST(AppIcon, EveryGardenIconExists) {
    QStringList keys = GardenIcons::iconKeys();
    keys << QString::fromLatin1(GardenIcons::kDefaultKey);
    QString qml = "import QtQuick\nimport Tamrivel\nRow {\n";
    for (const QString& key : keys) qml += QString("AppIcon { objectName: '%1'; name: '%1' }\n").arg(key);
    test::Screen screen(qml + "}");
    for (const QString& key : keys) {
        auto* icon = screen.find<QQuickItem>(key);
        ASSERT_TRUE(icon) << key.toStdString();
        EXPECT_TRUE(icon->property("valid").toBool()) << key.toStdString();
    }
}

TEST(MibbetAvatar, SwitchesLookWithThePaletteAndKeepsItsSize) {
    Theme::instance().setMode(ThemeMode::Light);
    test::Screen screen(QStringLiteral("import QtQuick\nimport Tamrivel\nItem { MibbetAvatar { objectName: 'avatar'; size: 88 } }"));
    auto* avatar = screen.find<QQuickItem>("avatar");
    ASSERT_TRUE(avatar);
    auto* picture = screen.find<QQuickItem>("avatarPicture");
    ASSERT_TRUE(picture);
    EXPECT_EQ(avatar->width(), 88);
    EXPECT_NEAR(picture->width(), 88 * 0.86, 0.01);
    EXPECT_TRUE(screen.waitFor([&] { return picture->property("status").toInt() == 1; }));  // Image.Ready
    EXPECT_EQ(avatar->property("gradientStart").value<QColor>().rgba(), 0xFFFFFEFCu);
    EXPECT_EQ(avatar->property("gradientEnd").value<QColor>().rgba(), 0xFFEFE3C4u);
    EXPECT_TRUE(screen.find<QQuickItem>("avatarShadow"));

    Theme::instance().setMode(ThemeMode::Dark);
    screen.settle();
    EXPECT_EQ(avatar->property("gradientStart").value<QColor>().rgba(), 0xFFF7EDD6u);
    EXPECT_EQ(avatar->property("gradientEnd").value<QColor>().rgba(), 0xFFDDCBA0u);
    EXPECT_FALSE(screen.find<QQuickItem>("avatarShadow"));  // light palette only
    EXPECT_EQ(avatar->width(), 88);
    Theme::instance().setMode(ThemeMode::System);
}

}  // namespace
