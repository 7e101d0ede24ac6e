// The desktop's light/dark preference from a settings portal on the session bus: the
// app hears the brightness at its start and at every change, and the window's frame
// carries it as _GTK_THEME_VARIANT. The portal is a stand-in program that answers Read
// with the doubly wrapped value and announces changes with SettingChanged.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "runner_e2e_support.h"

using namespace tamrivel::test::runner;

namespace {

class RunnerAppearance : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RunnerProcess runner;
    QString winId;

    QString log() const { return dir.filePath("events.jsonl"); }

    std::optional<QJsonObject> startRecorder() {
        EXPECT_TRUE(runner.start(layoutProgram("recorder"), {},
                                 {{"TAMRIVEL_FIXTURE_LOG", log().toStdString()},
                                  {"TAMRIVEL_FIXTURE_QUIT_FILE", dir.filePath("quit").toStdString()}}));
        auto started = waitForEvent(log(), "start");
        if (started) winId = started->value("winId").toString();
        return started;
    }

    QStringList brightnessEvents() const {
        QStringList result;
        for (const QJsonObject& event : readEvents(log()))
            if (event.value("event").toString() == "brightness") result.append(event.value("brightness").toString());
        return result;
    }

    bool waitForBrightness(const QStringList& events, const QString& frame) {
        return waitUntil([&] {
            return brightnessEvents() == events && windowProperty(winId, "_GTK_THEME_VARIANT") == frame;
        });
    }

    void TearDown() override {
        QFile(dir.filePath("quit")).open(QIODevice::WriteOnly);
        EXPECT_EQ(runner.waitForExit(), 0) << runner.standardError().toStdString();
    }
};

TEST_F(RunnerAppearance, FollowsThePortalFromTheStart) {
    FakePortal portal({"--scheme=1"});
    ASSERT_TRUE(portal.ready());
    const auto started = startRecorder();
    ASSERT_TRUE(started) << runner.standardError().toStdString();
    EXPECT_EQ(started->value("brightness").toString(), "dark");
    EXPECT_TRUE(waitForBrightness({}, "\"dark\""));

    ASSERT_TRUE(portal.command("scheme 2"));  // prefer light
    EXPECT_TRUE(waitForBrightness({"light"}, "\"light\""));
    ASSERT_TRUE(portal.command("scheme 0"));  // no preference: still light, nothing to tell
    ASSERT_TRUE(portal.command("scheme 1"));
    EXPECT_TRUE(waitForBrightness({"light", "dark"}, "\"dark\"")) << brightnessEvents().join(",").toStdString();
    ASSERT_TRUE(portal.command("scheme 9"));  // unknown: light
    EXPECT_TRUE(waitForBrightness({"light", "dark", "light"}, "\"light\""));
}

TEST_F(RunnerAppearance, PortalAppearingLaterIsReadAndErrorsChangeNothing) {
    const auto started = startRecorder();
    ASSERT_TRUE(started) << runner.standardError().toStdString();
    EXPECT_EQ(started->value("brightness").toString(), "light") << "no portal: light";
    EXPECT_EQ(windowProperty(winId, "_GTK_THEME_VARIANT"), "") << "no answer: the window manager's default";

    // Its first answer reaches the frame even when it is light, which the app has already.
    auto portal = std::make_unique<FakePortal>(QStringList{"--scheme=2"});
    ASSERT_TRUE(portal->ready());
    EXPECT_TRUE(waitForBrightness({}, "\"light\"")) << "read when it appeared on the bus";

    portal.reset();
    portal = std::make_unique<FakePortal>(QStringList{"--scheme=1"});
    ASSERT_TRUE(portal->ready());
    EXPECT_TRUE(waitForBrightness({"dark"}, "\"dark\"")) << "read again when it came back";

    // A portal that answers with errors leaves the brightness as it was.
    portal.reset();
    portal = std::make_unique<FakePortal>(QStringList{"--scheme=2", "--fail"});
    ASSERT_TRUE(portal->ready());
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(brightnessEvents(), QStringList{"dark"});
    EXPECT_EQ(windowProperty(winId, "_GTK_THEME_VARIANT"), "\"dark\"");

    // Its change signals still count.
    ASSERT_TRUE(portal->command("scheme 2"));
    EXPECT_TRUE(waitForBrightness({"dark", "light"}, "\"light\""));
}

}  // namespace
