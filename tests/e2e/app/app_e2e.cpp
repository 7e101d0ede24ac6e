// The real program with its app library under Xvfb: the start sequence up to the
// shell, the failed start, closing with and without a tray, languages and quitting.
// The app's state is read over its test control socket (TAMRIVEL_TEST_CONTROL).

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sqlite3.h>

#include "app_e2e_support.h"
#include "crypt_test_support.h"
#include "devserver_process.h"
#include "harness/test_env.h"
#include "runner_e2e_support.h"

namespace tamrivel::test::app {
namespace {

using runner::sendCloseRequest;
using runner::windowInfo;

QString artifactsDir() {
    QString dir = qEnvironmentVariable("TAMRIVEL_ARTIFACTS_DIR");
    if (dir.isEmpty()) dir = buildDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir;
}

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool shown(const QJsonObject& s) {
    return s.value("rootPlaced").toBool() && s.value("windowVisible").toBool() && s.value("shell").toBool();
}

QJsonObject cmd(const QString& name, QJsonObject args = {}) {
    args.insert(QStringLiteral("cmd"), name);
    return args;
}

QStringList menuLabels(const QJsonObject& s) {
    QStringList labels;
    for (const QJsonValue& item : s.value("trayMenu").toArray())
        labels << (item.toObject().value("separator").toBool() ? QStringLiteral("-")
                                                                : item.toObject().value("label").toString());
    return labels;
}

// Sends the window manager's close request until `done` holds: a synthetic client
// message right after the window was mapped can be lost on a bare X server.
bool closeUntil(AppProcess& app, const QString& winId, const std::function<bool(const QJsonObject&)>& done) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!sendCloseRequest(winId)) return false;
        if (app.waitForState(done, 2500)) return true;
        if (!app.running()) return false;
    }
    return false;
}

class AppE2e : public ::testing::Test {
protected:
    DevServerProcess server;
    AppHome home{server.baseUrl()};
};

TEST_F(AppE2e, StartShowsTheShellOnTheTimerTabAndSigtermQuitsWithZero) {
    AppProcess app(home);
    ASSERT_TRUE(app.start());
    const auto s = app.waitForState(shown);
    ASSERT_TRUE(s) << app.standardError().toStdString();

    // The first tab is selected and the four pages carry the effective user id.
    const QString userId = s->value("userId").toString();
    ASSERT_FALSE(userId.isEmpty());
    EXPECT_EQ(s->value("selectedIndex").toInt(), 0);
    const QJsonArray keys = s->value("tabKeys").toArray();
    ASSERT_EQ(keys.size(), 4);
    EXPECT_EQ(keys[0].toString(), "timer-" + userId);
    EXPECT_EQ(keys[3].toString(), "profile-" + userId);
    EXPECT_TRUE(app.command(cmd("find", {{"name", keys[0].toString()}})).value("visible").toBool());
    EXPECT_FALSE(app.command(cmd("find", {{"name", keys[1].toString()}})).value("visible").toBool());

    // A real, mapped window on the X server.
    const auto info = windowInfo(s->value("winId").toString());
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.mapState, "IsViewable");

    // The shell with the Timer tab, light and dark, kept for people to look at.
    ASSERT_TRUE(app.command(cmd("setThemeMode", {{"value", "light"}})).value("ok").toBool());
    ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return !st.value("isDark").toBool(); }));
    EXPECT_TRUE(app.command(cmd("screenshot", {{"path", artifactsDir() + "/app-shell-timer-light.png"}}))
                    .value("ok")
                    .toBool());
    ASSERT_TRUE(app.command(cmd("setThemeMode", {{"value", "dark"}})).value("ok").toBool());
    ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return st.value("isDark").toBool(); }));
    EXPECT_TRUE(app.command(cmd("screenshot", {{"path", artifactsDir() + "/app-shell-timer-dark.png"}}))
                    .value("ok")
                    .toBool());

    // Another tab, then back: the selection follows the sidebar.
    EXPECT_TRUE(
        app.clickUntil("sidebarItem2", [](const QJsonObject& st) { return st.value("selectedIndex").toInt() == 2; }));
    EXPECT_TRUE(app.command(cmd("find", {{"name", keys[2].toString()}})).value("visible").toBool());

    app.terminate();
    EXPECT_EQ(app.waitForExit(), 0) << app.standardError().toStdString();
    EXPECT_TRUE(QFile::exists(home.databasePath()));
    EXPECT_TRUE(readFile(home.logPath()).contains("Quit"));
}

TEST_F(AppE2e, UnopenableDatabaseEndsTheStartWithExitCodeOneAndALogLine) {
    {
        AppProcess first(home);
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(first.waitForState(shown)) << first.standardError().toStdString();
        first.terminate();
        ASSERT_EQ(first.waitForExit(), 0);
    }
    home.writeConfig(server.baseUrl(), QStringLiteral("not the passphrase of this file"));
    AppProcess app(home);
    ASSERT_TRUE(app.start());
    // The failure's window shows (tests/e2e/app/startup_failures_e2e.cpp); SIGTERM ends it.
    ASSERT_TRUE(app.waitForState(
        [&](const QJsonObject&) {
            return app.command(cmd("find", {{"name", "startFailureView"}})).value("visible").toBool();
        },
        30000))
        << app.standardError().toStdString();
    app.terminate();
    EXPECT_EQ(app.waitForExit(), 1);
    EXPECT_TRUE(app.standardError().contains("start-up failed")) << app.standardError().toStdString();
    EXPECT_TRUE(readFile(home.logPath()).contains("[ERROR] Start-up failed")) << readFile(home.logPath()).toStdString();
    // The passphrase never reaches the log or the error output.
    EXPECT_FALSE(readFile(home.logPath()).contains("not the passphrase"));
    EXPECT_FALSE(app.standardError().contains("not the passphrase"));
}

TEST_F(AppE2e, WithoutATrayTheCloseButtonQuits) {
    AppProcess app(home);
    ASSERT_TRUE(app.start());
    const auto s = app.waitForState(shown);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->value("trayActive").toBool());
    std::optional<int> code;
    for (int attempt = 0; attempt < 4 && !code; ++attempt) {
        ASSERT_TRUE(sendCloseRequest(s->value("winId").toString()));
        code = app.waitForExit(2500);
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(readFile(home.logPath()).contains(QStringLiteral("系统托盘不可用，已跳过初始化：")));
}

TEST_F(AppE2e, WithATrayCloseHidesLeavingFullScreenFirstAndTheTrayBringsItBackAndQuits) {
    FakeTrayManager tray;
    ASSERT_TRUE(tray.active());
    AppProcess app(home);
    ASSERT_TRUE(app.start());
    auto s = app.waitForState([](const QJsonObject& st) { return shown(st) && st.value("trayActive").toBool(); });
    ASSERT_TRUE(s) << app.standardError().toStdString();
    EXPECT_EQ(s->value("trayToolTip").toString(), "tamrivel");
    EXPECT_EQ(menuLabels(*s), QStringList({"Show Window", "-", "Quit"}));
    const QString winId = s->value("winId").toString();

    // Normal window: hidden at once, the program goes on.
    ASSERT_TRUE(closeUntil(app, winId, [](const QJsonObject& st) { return !st.value("windowVisible").toBool(); }));
    EXPECT_TRUE(app.running());
    app.command(cmd("trayClick", {{"key", "show"}}));
    ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return st.value("windowVisible").toBool(); }));

    // Full screen: leaves full screen, then hides.
    app.command(cmd("fullScreen"));
    ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return st.value("fullScreen").toBool(); }));
    ASSERT_TRUE(closeUntil(app, winId, [](const QJsonObject& st) {
        return !st.value("fullScreen").toBool() && !st.value("windowVisible").toBool();
    })) << QJsonDocument(app.state()).toJson().toStdString();
    EXPECT_TRUE(app.running());

    // The icon's click shows it again; "Quit" ends the program with 0.
    app.command(cmd("trayIconDown"));
    ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return st.value("windowVisible").toBool(); }));
    app.command(cmd("trayClick", {{"key", "quit"}}));
    EXPECT_EQ(app.waitForExit(), 0);
    // The tray's Quit closes the database as SIGTERM does.
    EXPECT_TRUE(QFile::exists(home.databasePath()));
    EXPECT_FALSE(QFile::exists(home.databasePath() + "-wal"));
}

TEST_F(AppE2e, ChineseSystemLanguageGivesChineseScreensAndAnEnglishTrayMenu) {
    FakeTrayManager tray;
    ASSERT_TRUE(tray.active());
    AppProcess app(home, {{"LANGUAGE", "zh_CN"}, {"LANG", "zh_CN.UTF-8"}});
    ASSERT_TRUE(app.start());
    const auto s =
        app.waitForState([](const QJsonObject& st) { return shown(st) && st.value("trayActive").toBool(); });
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->value("screenZh").toBool());
    EXPECT_EQ(menuLabels(*s), QStringList({"Show Window", "-", "Quit"}));
    app.terminate();
    EXPECT_EQ(app.waitForExit(), 0);
}

TEST_F(AppE2e, ChineseLanguageSettingGivesAChineseTrayMenuAndAChangeRebuildsItAtOnce) {
    FakeTrayManager tray;
    ASSERT_TRUE(tray.active());
    AppProcess app(home);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return shown(st) && st.value("trayActive").toBool(); }));
    app.command(cmd("setLocale", {{"value", "zh"}}));
    auto s = app.waitForState([](const QJsonObject& st) {
        return st.value("screenZh").toBool() && menuLabels(st) == QStringList({"显示主界面", "-", "退出"});
    });
    ASSERT_TRUE(s) << QJsonDocument(app.state()).toJson().toStdString();
    app.command(cmd("setLocale", {{"value", "en"}}));
    s = app.waitForState([](const QJsonObject& st) {
        return !st.value("screenZh").toBool() && menuLabels(st) == QStringList({"Show Window", "-", "Quit"});
    });
    ASSERT_TRUE(s) << QJsonDocument(app.state()).toJson().toStdString();
    app.terminate();
    EXPECT_EQ(app.waitForExit(), 0);

    // The saved "zh" of a later start gives Chinese screens and tray menu from the start.
    {
        AppProcess zh(home);
        ASSERT_TRUE(zh.start());
        ASSERT_TRUE(zh.waitForState([](const QJsonObject& st) { return shown(st) && st.value("trayActive").toBool(); }));
        zh.command(cmd("setLocale", {{"value", "zh"}}));
        ASSERT_TRUE(zh.waitForState([](const QJsonObject& st) { return st.value("screenZh").toBool(); }));
        zh.terminate();
        ASSERT_EQ(zh.waitForExit(), 0);
    }
    AppProcess again(home, {{"LANGUAGE", "en_US"}});
    ASSERT_TRUE(again.start());
    s = again.waitForState([](const QJsonObject& st) { return shown(st) && st.value("trayActive").toBool(); });
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->value("screenZh").toBool());
    EXPECT_EQ(menuLabels(*s), QStringList({"显示主界面", "-", "退出"}));
    again.terminate();
    EXPECT_EQ(again.waitForExit(), 0);
}

TEST_F(AppE2e, SigningInAndOutRebuildsTheFourTabsAndKeepsTheSelectedTab) {
    const QJsonObject body{{"email", "ann@example.com"}, {"password", "correct horse 1"}};
    ASSERT_EQ(server.request("POST", "/auth/v1/signup", QJsonDocument(body).toJson()).status, 200);
    AppProcess app(home);
    ASSERT_TRUE(app.start());
    auto s = app.waitForState(shown);
    ASSERT_TRUE(s);
    const QString deviceId = s->value("userId").toString();
    ASSERT_TRUE(
        app.clickUntil("sidebarItem1", [](const QJsonObject& st) { return st.value("selectedIndex").toInt() == 1; }));

    app.command(cmd("signIn", {{"email", "ann@example.com"}, {"password", "correct horse 1"}}));
    s = app.waitForState([&](const QJsonObject& st) {
        return st.value("hasAccount").toBool() && st.value("userId").toString() != deviceId &&
               st.value("tabKeys").toArray().at(1).toString() == "garden-" + st.value("userId").toString();
    });
    ASSERT_TRUE(s) << QJsonDocument(app.state()).toJson().toStdString();
    EXPECT_EQ(s->value("selectedIndex").toInt(), 1);
    EXPECT_TRUE(app.command(cmd("find", {{"name", s->value("tabKeys").toArray().at(1).toString()}}))
                    .value("visible")
                    .toBool());
    EXPECT_FALSE(app.command(cmd("find", {{"name", "garden-" + deviceId}})).value("exists").toBool());

    app.command(cmd("signOut"));
    s = app.waitForState([&](const QJsonObject& st) {
        return !st.value("hasAccount").toBool() && st.value("tabKeys").toArray().at(0).toString() == "timer-" + deviceId;
    });
    ASSERT_TRUE(s) << QJsonDocument(app.state()).toJson().toStdString();
    EXPECT_EQ(s->value("selectedIndex").toInt(), 1);
    app.terminate();
    EXPECT_EQ(app.waitForExit(), 0);
}

// Starts the program and a focus session from the Timer tab's start button.
::testing::AssertionResult startASession(AppProcess& app) {
    if (!app.start() || !app.waitForState(shown)) return ::testing::AssertionFailure() << "the program did not start";
    if (!app.waitForState([&](const QJsonObject&) {
            return app.command(cmd("find", {{"name", "startButton"}})).value("visible").toBool();
        }))
        return ::testing::AssertionFailure() << "no start button";
    if (!app.clickUntil("startButton",
                        [](const QJsonObject& st) { return st.value("topPage").toString() == "focusSessionPage"; }))
        return ::testing::AssertionFailure() << QJsonDocument(app.state()).toJson().toStdString();
    return ::testing::AssertionSuccess();
}

TEST_F(AppE2e, AFocusSessionRunToItsEndIsRecordedAndTheQuitLeavesItInTheClosedFile) {
    const QString passphrase = QStringLiteral("a passphrase of this test's own");
    home.writeConfig(server.baseUrl(), passphrase);
    // 300 times real time: the 25-minute session ends after about five seconds.
    AppProcess app(home, {{"TAMRIVEL_TEST_TIME_SCALE", "300"}});
    ASSERT_TRUE(startASession(app));
    // Ended: the countdown has run out and the session is recorded.
    ASSERT_TRUE(app.waitForState(
        [&](const QJsonObject& st) {
            return st.value("topPage").toString() != "focusSessionPage" ||
                   app.command(cmd("find", {{"name", "focusSession"}, {"property", "completed"}}))
                       .value("value")
                       .toBool();
        },
        60000))
        << QJsonDocument(app.state()).toJson().toStdString();
    // Quit at once: the quit sequence waits for the recording, which the screen does not.
    app.terminate();
    ASSERT_EQ(app.waitForExit(), 0);
    // Closed: no log beside the file, and the main file alone holds the session, read by
    // the decoder that shares no code with the app.
    EXPECT_FALSE(QFile::exists(home.databasePath() + "-wal"));
    EXPECT_FALSE(QFile::exists(home.databasePath() + "-shm"));
    const crypt::test::Decoded decoded = crypt::test::decodeFile(home.databasePath(), passphrase.toStdString());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    QTemporaryDir plainDir;
    const QString plainPath = plainDir.filePath("plain.db");
    crypt::test::writeFile(plainPath, decoded.plain);
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(plainPath.toUtf8().constData(), &plain, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(crypt::test::rows(plain, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
    EXPECT_EQ(crypt::test::rows(plain, "SELECT count(*) FROM focus_sessions WHERE is_completed = 1"),
              (std::vector<std::string>{"1"}));
    sqlite3_close(plain);
}

TEST_F(AppE2e, ARecordedSessionShowsInTheStorageTabAndItsWeeklyReport) {
    AppProcess app(home, {{"TAMRIVEL_TEST_TIME_SCALE", "300"}});
    ASSERT_TRUE(startASession(app));
    ASSERT_TRUE(app.waitForState(
        [&](const QJsonObject&) {
            return app.command(cmd("find", {{"name", "focusSession"}, {"property", "completed"}})).value("value").toBool();
        },
        60000));
    // Through the break back to the tabs.
    ASSERT_TRUE(app.clickUntil("startBreakButton",
                               [](const QJsonObject& st) { return st.value("topPage").toString() == "breakSessionPage"; }))
        << QJsonDocument(app.state()).toJson().toStdString();
    ASSERT_TRUE(app.clickUntil("breakCloseButton", [](const QJsonObject& st) { return st.value("topPage").toString().isEmpty(); }))
        << QJsonDocument(app.state()).toJson().toStdString();
    // The tab counts the session as soon as it is recorded.
    ASSERT_TRUE(
        app.clickUntil("sidebarItem2", [](const QJsonObject& st) { return st.value("selectedIndex").toInt() == 2; }));
    ASSERT_TRUE(app.waitForState([&](const QJsonObject&) {
        return app.command(cmd("find", {{"name", "storagePageState"}, {"property", "totalHoney"}})).value("value").toInt() == 1;
    }));
    EXPECT_TRUE(app.command(cmd("screenshot", {{"path", artifactsDir() + "/app-shell-storage.png"}})).value("ok").toBool());
    ASSERT_TRUE(app.clickUntil("weeklyReportEntry",
                               [](const QJsonObject& st) { return st.value("topPage").toString() == "weeklyReportPage"; }));
    ASSERT_TRUE(app.waitForState([&](const QJsonObject&) {
        return app.command(cmd("find", {{"name", "cardDrops"}, {"property", "text"}})).value("value").toString() == "1";
    }));
    EXPECT_TRUE(app.command(cmd("screenshot", {{"path", artifactsDir() + "/app-weekly-report.png"}})).value("ok").toBool());
    app.terminate();
    EXPECT_EQ(app.waitForExit(), 0);
}

TEST_F(AppE2e, ASessionRunningWhenTheProgramIsKilledReopensOnTheFocusScreen) {
    {
        AppProcess app(home);
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForState(shown));
        ASSERT_TRUE(app.waitForState([&](const QJsonObject&) {
            return app.command(cmd("find", {{"name", "startButton"}})).value("visible").toBool();
        }));
        ASSERT_TRUE(app.clickUntil(
            "startButton", [](const QJsonObject& st) { return st.value("topPage").toString() == "focusSessionPage"; }));
        app.kill();
    }
    AppProcess again(home);
    ASSERT_TRUE(again.start());
    const auto s = again.waitForState(
        [](const QJsonObject& st) { return shown(st) && st.value("topPage").toString() == "focusSessionPage"; });
    ASSERT_TRUE(s) << QJsonDocument(again.state()).toJson().toStdString();
    EXPECT_FALSE(s->value("onboarding").toBool());
    again.terminate();
    EXPECT_EQ(again.waitForExit(), 0);
}

}  // namespace
}  // namespace tamrivel::test::app
