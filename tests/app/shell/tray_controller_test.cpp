#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "harness/test_env.h"
#include "platform/desktop/tray.h"
#include "services/device/assets.h"
#include "services/log/app_file_logger.h"
#include "services/tray/tray_controller.h"

namespace tamrivel {
namespace {

using desktop::Tray;
using desktop::TrayMenuItem;
using desktop::TrayUnavailableError;

TEST(TrayMenu, TheSavedLanguageDecidesAndSystemMeansEnglish) {
    struct Case {
        std::optional<QString> saved;
        bool chinese;
    };
    const Case cases[] = {
        {std::nullopt, false},  // "system": nothing saved
        {"zh", true},           {"zh_CN", true}, {"zh-Hant", true}, {"ZH_tw", true},
        {"en", false},          {"en_US", false}, {"", false},      {"zhx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trayMenuInChinese(c.saved), c.chinese) << c.saved.value_or("<none>").toStdString();

    EXPECT_EQ(trayMenuItems(false), (QList<TrayMenuItem>{TrayMenuItem::normal("show", "Show Window"),
                                                          TrayMenuItem::separator(),
                                                          TrayMenuItem::normal("quit", "Quit")}));
    EXPECT_EQ(trayMenuItems(true), (QList<TrayMenuItem>{TrayMenuItem::normal("show", "显示主界面"),
                                                         TrayMenuItem::separator(),
                                                         TrayMenuItem::normal("quit", "退出")}));
}

// The offscreen platform has no tray: every setter says so with its own error type.
TEST(TrayWrapper, WithoutATrayEverySetterThrowsTheUnavailableError) {
    Tray tray;
    EXPECT_FALSE(tray.available());
    EXPECT_THROW(tray.setIcon("/nonexistent.png"), TrayUnavailableError);
    EXPECT_THROW(tray.setToolTip("tamrivel"), TrayUnavailableError);
    EXPECT_THROW(tray.setMenu(trayMenuItems(false)), TrayUnavailableError);
    EXPECT_FALSE(tray.exists());
    tray.destroy();  // nothing to remove
}

class TrayHere : public Tray {
public:
    bool available() const override { return true; }
};

TEST(TrayWrapper, ABadPictureIsARealErrorAndDestroyStartsOver) {
    test::TempDataDir dir;
    const QString garbage = dir.root() + "/garbage.png";
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QString good = dir.root() + "/icon.png";
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(good));

    TrayHere tray;
    for (const QString& bad : {dir.root() + "/missing.png", garbage}) {
        try {
            tray.setIcon(bad);
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const TrayUnavailableError&) {
            ADD_FAILURE() << "a bad picture is not a missing tray";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(bad)) << e.what();
        }
    }
    tray.setIcon(good);
    tray.setToolTip("tamrivel");
    tray.setMenu(trayMenuItems(false));
    tray.setMenu(trayMenuItems(true));  // replaced whole, not appended
    EXPECT_TRUE(tray.exists());
    EXPECT_EQ(tray.toolTip(), "tamrivel");
    EXPECT_EQ(tray.menu(), trayMenuItems(true));

    tray.destroy();
    EXPECT_FALSE(tray.exists());
    EXPECT_TRUE(tray.menu().isEmpty());
    EXPECT_TRUE(tray.toolTip().isEmpty());
    tray.setMenu(trayMenuItems(false));
    EXPECT_EQ(tray.menu(), trayMenuItems(false));
}

TEST(TrayController, AMissingTrayIsLoggedOnceAndLeavesNoIcon) {
    test::TempDataDir dir;
    FileLogOptions options;
    options.folder = dir.root() + "/logs";
    options.startTimers = false;
    auto output = std::make_shared<FileLogOutput>(options);
    output->start();
    appFileLogger().setFileOutput(output);

    TrayController& controller = TrayController::instance();
    setAppAssetDir(dir.root());
    controller.initTray(std::nullopt);
    controller.initTray(QStringLiteral("zh"));  // a language change rebuilds; still no tray
    EXPECT_FALSE(controller.active());

    output->writeBuffer();
    appFileLogger().setFileOutput(nullptr);
    QFile file(output->currentFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text.count("系统托盘不可用，已跳过初始化："), 1) << text.toStdString();
    setAppAssetDir(QString());
}

}  // namespace
}  // namespace tamrivel
