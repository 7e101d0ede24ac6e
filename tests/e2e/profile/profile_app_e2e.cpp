// The real program under Xvfb with the stand-in server, driven through the Profile tab
// as a person drives it (pointer clicks through the X server, keys to the focused
// field):
//  - two instances with their own data folders side by side: one registers, the other
//    signs in with the same account, both turn data sync on; a garden planted and a
//    session completed in one show in the other (the garden with its nectar, the
//    Storage tab's figures); then the account is deleted from the first and the
//    stand-in holds none of its rows;
//  - the settings rows reach the whole program: the dark theme, the language of the
//    screens and of the tray menu at once, and the autostart entry.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <gtest/gtest.h>

#include "device.h"
#include "devserver_process.h"
#include "harness/test_env.h"

namespace tamrivel::test::app {
namespace {

bool topPage(const QJsonObject& s, const char* page) { return s.value("topPage").toString() == QLatin1String(page); }

int serverRows(DevServerProcess& server, const QString& table, const QString& user) {
    int count = 0;
    for (const QJsonValue& row : server.devGet("/__dev/rows?table=" + table).array())
        if (row.toObject().value("user_id").toString() == user) ++count;
    return count;
}

void shoot(Device& device, const QString& name) {
    QDir().mkpath(artifactsDir());
    device.app().command({{"cmd", "screenshot"}, {"path", artifactsDir() + "/" + name + ".png"}});
}

TEST(ProfileTwoDevices, SyncedThroughTheProfileTabAndDeletedFromIt) {
    DevServerProcess server({"--email-interval", "0"});
    Device a(server.baseUrl());
    Device b(server.baseUrl());
    const QString email = QStringLiteral("two%1@example.test").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("Pw-two-%1-secret").arg(QCoreApplication::applicationPid());

    // A first start makes A's settings; its sessions then last one minute, at ten times
    // real time.
    ASSERT_TRUE(a.start()) << a.app().standardError().toStdString();
    ASSERT_TRUE(a.stop());
    ASSERT_EQ(a.sql("UPDATE timer_settings SET value = '1' WHERE key = 'work_minutes'"), "");
    const std::map<std::string, std::string> fast{{"TAMRIVEL_TEST_TIME_SCALE", "10"}};
    ASSERT_TRUE(a.start(fast)) << a.app().standardError().toStdString();
    ASSERT_TRUE(a.moveTo({0, 0}));
    ASSERT_TRUE(b.start(fast)) << b.app().standardError().toStdString();
    ASSERT_TRUE(b.moveTo({820, 0}));

    ASSERT_TRUE(registerThroughProfile(a, "Ann", email, password)) << QJsonDocument(a.state()).toJson().toStdString();
    const QString account = a.state().value("userId").toString();
    ASSERT_TRUE(signInThroughProfile(b, email, password)) << QJsonDocument(b.state()).toJson().toStdString();
    EXPECT_EQ(b.state().value("userId").toString(), account);
    EXPECT_EQ(b.find("profileTitle").value("text").toString(), "Ann");
    ASSERT_TRUE(turnSyncOnThroughProfile(a)) << QJsonDocument(a.state()).toJson().toStdString();
    ASSERT_TRUE(turnSyncOnThroughProfile(b)) << QJsonDocument(b.state()).toJson().toStdString();
    shoot(a, "profile_two_devices_synced_a");

    // A plants a garden, gives it a flower and harvests it.
    ASSERT_TRUE(a.selectTab(1));
    ASSERT_TRUE(a.pressFor("plantGardenButton", "gardenNameField", "gardenList"));
    QThread::msleep(400);
    ASSERT_TRUE(a.type("gardenNameField", "reading room", "plantGardenScroller"));
    ASSERT_TRUE(a.press("gardenSaveButton", "plantGardenScroller"));
    ASSERT_TRUE(a.waitState([](const QJsonObject& s) { return s.value("navigatorDepth").toInt() == 0; }));
    QString gardenId;
    ASSERT_TRUE(a.waitFor([&] {
        gardenId = a.sql("SELECT id FROM gardens WHERE name = 'reading room'");
        return !gardenId.isEmpty() && !gardenId.startsWith("error");
    })) << gardenId.toStdString();
    ASSERT_TRUE(a.pressFor("gardenCard_" + gardenId, "addFlowerButton", "gardenList"));
    ASSERT_TRUE(a.pressFor("addFlowerButton", "flowerTitleField", "gardenDetailScroller"));
    QThread::msleep(400);
    ASSERT_TRUE(a.type("flowerTitleField", "chapter one", "flowerEditPage"));
    ASSERT_TRUE(a.press("flowerSaveButton"));
    ASSERT_TRUE(a.waitState([](const QJsonObject& s) { return topPage(s, "gardenDetailPage"); }));
    ASSERT_TRUE(a.pressUntil("flowerPlay", [&] { return topPage(a.state(), "focusSessionPage"); }, "gardenDetailScroller"));
    ASSERT_TRUE(a.waitFor([&] { return a.property("focusSession", "awaitingBreak").toBool(); }, 60000));

    // B has them: the garden with its nectar, the day's minutes on its Storage tab.
    ASSERT_TRUE(b.selectTab(1));
    ASSERT_TRUE(b.waitFor([&] { return b.shows("gardenCard_" + gardenId); }, 20000));
    EXPECT_EQ(b.sql("SELECT name, sessions, nectar_minutes, flowers FROM gardens WHERE id = '" + gardenId + "'"),
              "reading room\t1\t1\t1");
    EXPECT_TRUE(b.waitFor([&] { return b.property("gardenCard_" + gardenId, "nectar").toString().startsWith("1 min"); }))
        << b.property("gardenCard_" + gardenId, "nectar").toString().toStdString();
    ASSERT_TRUE(b.selectTab(2));
    EXPECT_TRUE(b.waitFor([&] { return b.property("storagePageState", "dayFocusMinutes").toInt() == 1; }))
        << b.property("storagePageState", "dayFocusMinutes").toInt();
    EXPECT_EQ(b.property("storagePageState", "totalHoney").toInt(), 1);
    shoot(b, "profile_two_devices_storage_b");

    // A deletes the account through its Profile tab: the stand-in keeps nothing of it. B
    // goes first: still signed in, it would plant the account's default garden anew once
    // the deletion reaches it (the stand-in does not refuse rows of a deleted user).
    ASSERT_TRUE(b.stop());
    ASSERT_TRUE(a.pressUntil("startBreakButton", [&] { return topPage(a.state(), "breakSessionPage"); }));
    // The break returns to the garden's page it was started from.
    ASSERT_TRUE(a.pressUntil("breakCloseButton", [&] { return topPage(a.state(), "gardenDetailPage"); }));
    ASSERT_TRUE(a.pressUntil("titleBarBack", [&] { return a.state().value("navigatorDepth").toInt() == 0; }));
    a.app().keepOnboarding();
    ASSERT_TRUE(deleteAccountThroughProfile(a)) << QJsonDocument(a.state()).toJson().toStdString();
    // The device's data is gone with the account, so the first-run page comes back; past it,
    // the Profile tab is a guest's.
    EXPECT_TRUE(a.waitState([](const QJsonObject& s) { return s.value("onboarding").toBool(); }));
    EXPECT_TRUE(a.pressUntil("onboardingStart", [&] { return !a.state().value("onboarding").toBool(); }, {}));
    ASSERT_TRUE(a.selectTab(3));
    EXPECT_TRUE(a.waitFor([&] { return a.shows("profileSignInButton"); }));
    EXPECT_FALSE(a.state().value("syncEnabled").toBool());
    for (const char* table : {"gardens", "flowers", "focus_sessions"})
        EXPECT_EQ(serverRows(server, table, account), 0) << table;
    EXPECT_EQ(a.sql("SELECT count(*) FROM gardens WHERE user_id = '" + account + "'"), "0");
    // The account is gone: its password signs nobody in.
    EXPECT_EQ(server.request("POST", "/auth/v1/token?grant_type=password",
                             QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson(),
                             {{"Content-Type", "application/json"}})
                  .status,
              400);
    EXPECT_TRUE(a.stop());
}

TEST(ProfileSettings, ThemeLanguageAndLaunchAtLoginReachTheWholeProgram) {
    FakeTrayManager tray;
    ASSERT_TRUE(tray.active());
    DevServerProcess server({"--email-interval", "0"});
    Device device(server.baseUrl());
    ASSERT_TRUE(device.start()) << device.app().standardError().toStdString();
    ASSERT_TRUE(device.waitState([](const QJsonObject& s) { return s.value("trayActive").toBool(); }));

    ASSERT_TRUE(device.selectTab(3));
    ASSERT_TRUE(device.pressFor("themeRow", "choice_dark")) << QJsonDocument(device.state()).toJson().toStdString();
    ASSERT_TRUE(device.press("choice_dark"));
    EXPECT_TRUE(device.waitState([](const QJsonObject& s) { return s.value("isDark").toBool(); }));
    EXPECT_EQ(device.sql("SELECT value FROM timer_settings WHERE key = 'theme_mode'"), "dark");

    ASSERT_TRUE(device.pressFor("languageRow", "choice_zh"));
    ASSERT_TRUE(device.press("choice_zh"));
    const auto chinese = device.app().waitForState([](const QJsonObject& s) {
        const QJsonArray menu = s.value("trayMenu").toArray();
        return s.value("screenZh").toBool() && !menu.isEmpty() && menu.first().toObject().value("label").toString() == "显示主界面";
    });
    ASSERT_TRUE(chinese) << QJsonDocument(device.state()).toJson().toStdString();
    EXPECT_EQ(chinese->value("trayMenu").toArray().last().toObject().value("label").toString(), "退出");
    EXPECT_EQ(device.find("profileTitle").value("text").toString(), "未登录");
    ASSERT_TRUE(device.waitFor([&] { return !device.find("profileChoiceDialog").value("exists").toBool(); }));
    shoot(device, "profile_app_dark_zh");

    const QString entry = device.home().configHome() + "/autostart/tamrivel.desktop";
    ASSERT_TRUE(device.press("launchAtLoginRowSwitch"));
    ASSERT_TRUE(device.waitFor([&] { return QFile::exists(entry); }));
    EXPECT_TRUE(readTextFile(entry).contains("Exec=\"" + buildDir() + "/tamrivel\"")) << readTextFile(entry).toStdString();
    ASSERT_TRUE(device.waitFor([&] { return device.find("launchAtLoginRowSwitch").value("enabled").toBool(); }));
    ASSERT_TRUE(device.press("launchAtLoginRowSwitch"));
    EXPECT_TRUE(device.waitFor([&] { return !QFile::exists(entry); }));

    // After a restart the choices hold.
    ASSERT_TRUE(device.stop());
    ASSERT_TRUE(device.start());
    const QJsonObject s = device.state();
    EXPECT_TRUE(s.value("isDark").toBool());
    EXPECT_TRUE(s.value("screenZh").toBool());
    EXPECT_TRUE(device.stop());
}

}  // namespace
}  // namespace tamrivel::test::app
