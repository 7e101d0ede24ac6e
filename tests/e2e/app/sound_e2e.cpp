// The real program on a machine without an audio server (no PulseAudio, no PipeWire):
// every sound path (the previews of the sound sheet, white noise while counting, the
// alert at the end, a session reopened with white noise on) leaves it running, and the
// completed session is recorded and counted once. Clicks go through the X server.

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include "app_e2e_support.h"
#include "devserver_process.h"

namespace tamrivel::test::app {
namespace {

class SoundE2e : public ::testing::Test {
protected:
    DevServerProcess server;
    AppHome home{server.baseUrl()};

    // No sound server can be reached: libpulse is pointed at a socket that does not
    // exist (no autospawn then), PipeWire's variable is gone, and the runtime folder
    // (the home's own) holds no server socket.
    std::map<std::string, std::string> noAudioServer(std::map<std::string, std::string> extra = {}) {
        extra["PULSE_SERVER"] = ("unix:" + home.path() + "/no-sound-server").toStdString();
        extra["PIPEWIRE_REMOTE"] = "";
        return extra;
    }

    static bool onFocusPage(const QJsonObject& s) { return s.value("topPage").toString() == "focusSessionPage"; }

    void startSession(AppProcess& app) {
        ASSERT_TRUE(app.waitForState(shellShown)) << app.standardError().toStdString();
        ASSERT_TRUE(app.waitForState([&](const QJsonObject&) { return app.screenCentre("startButton").has_value(); }));
        ASSERT_TRUE(app.pointerClickUntil("startButton", onFocusPage))
            << QJsonDocument(app.state()).toJson().toStdString();
    }

    // The switch turned on, then every chip under it tapped: each tap previews.
    void tapSwitchAndChips(AppProcess& app, const QString& toggle, const QStringList& chips) {
        SCOPED_TRACE(toggle.toStdString());
        ASSERT_TRUE(app.pointerClickUntil(toggle, [&](const QJsonObject&) {
            return app.property(toggle, "checked").toBool();
        }));
        for (const QString& chip : chips) {
            SCOPED_TRACE(chip.toStdString());
            ASSERT_TRUE(app.pointerClickUntil(chip, [&](const QJsonObject&) {
                return app.property(chip, "selected").toBool();
            }));
            ASSERT_TRUE(app.running());
        }
    }
};

TEST_F(SoundE2e, WithoutAnAudioServerEverySoundPlaysSilentlyAndTheSessionCountsOnce) {
    {
        // 100 times real time: the 25-minute session ends after 15 seconds.
        AppProcess app(home, noAudioServer({{"TAMRIVEL_TEST_TIME_SCALE", "100"}}));
        ASSERT_TRUE(app.start());
        startSession(app);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(app.pointerClickUntil("soundButton", [&](const QJsonObject&) {
            return app.command(controlCommand("find", {{"name", "focusSoundSettingsSheet"}})).value("visible").toBool();
        }));
        tapSwitchAndChips(app, "alertSwitch", {"chip_Chime", "chip_Digital", "chip_Bell"});
        if (HasFatalFailure()) return;
        // White noise turned on while counting starts it at once.
        tapSwitchAndChips(app, "noiseSwitch", {"chip_Forest", "chip_Ocean", "chip_Wind", "chip_Rain"});
        if (HasFatalFailure()) return;

        // The end: the alert sounds (it would have), the session is recorded.
        ASSERT_TRUE(app.waitForState(
            [&](const QJsonObject&) { return app.property("focusSession", "awaitingBreak").toBool(); }, 60000))
            << QJsonDocument(app.state()).toJson().toStdString() << app.standardError().toStdString();
        QThread::msleep(1000);  // time for an audio thread to fail, had it been started
        ASSERT_TRUE(app.running()) << app.standardError().toStdString();
        app.terminate();
        ASSERT_EQ(app.waitForExit(), 0) << app.standardError().toStdString();
        const QString log = readTextFile(home.logPath());
        EXPECT_TRUE(log.contains("Sounds are silent: no audio output")) << log.toStdString();
        EXPECT_EQ(log.count("Sounds are silent"), 1) << log.toStdString();
    }
    EXPECT_EQ(queryDatabase(home.databasePath(), "SELECT count(*) FROM focus_sessions", home.configPath()), "1");
    EXPECT_EQ(storedFocusCount(home), 1);

    {
        // White noise is saved as on: a new session starts it, and the program is
        // killed while it runs, so the next start reopens the session.
        AppProcess app(home, noAudioServer());
        ASSERT_TRUE(app.start());
        startSession(app);
        if (HasFatalFailure()) return;
        QThread::msleep(1500);
        ASSERT_TRUE(app.running()) << app.standardError().toStdString();
        app.kill();
    }
    {
        AppProcess app(home, noAudioServer());
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForState([](const QJsonObject& s) { return shellShown(s) && onFocusPage(s); }))
            << QJsonDocument(app.state()).toJson().toStdString() << app.standardError().toStdString();
        ASSERT_TRUE(app.waitForState([&](const QJsonObject&) { return app.property("focusSession", "running").toBool(); }));
        QThread::msleep(3000);
        ASSERT_TRUE(app.running()) << app.standardError().toStdString();
        app.terminate();
        EXPECT_EQ(app.waitForExit(), 0) << app.standardError().toStdString();
    }
    EXPECT_EQ(queryDatabase(home.databasePath(), "SELECT count(*) FROM focus_sessions", home.configPath()), "1");
    EXPECT_EQ(storedFocusCount(home), 1);
}

}  // namespace
}  // namespace tamrivel::test::app
