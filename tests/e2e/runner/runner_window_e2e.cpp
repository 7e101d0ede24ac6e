// The main window on a real X server: its place and size in device pixels at the
// server's DPI (Xft.dpi), and that it stays unmapped until the app has placed its root
// view. Run at 96, 120 and 144 DPI.
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "runner_e2e_support.h"

using namespace tamrivel::test::runner;

namespace {

double scale() { return qEnvironmentVariableIntValue("TAMRIVEL_TEST_DPI") / 96.0; }

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class RunnerWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString log() const { return dir.filePath("events.jsonl"); }
    QString quitFile() const { return dir.filePath("quit"); }
    QString placeFile() const { return dir.filePath("place"); }

    // Starts the view fixture and returns its window id.
    QString start(RunnerProcess& runner, bool placeOnRequest) {
        std::map<std::string, std::string> env{{"TAMRIVEL_FIXTURE_LOG", log().toStdString()},
                                               {"TAMRIVEL_FIXTURE_QUIT_FILE", quitFile().toStdString()}};
        if (placeOnRequest) env["TAMRIVEL_FIXTURE_PLACE_FILE"] = placeFile().toStdString();
        EXPECT_TRUE(runner.start(layoutProgram("view"), {}, env));
        const auto started = waitForEvent(log(), "start");
        EXPECT_TRUE(started) << runner.standardError().toStdString();
        return started ? started->value("winId").toString() : QString();
    }

    void quitAndExpectZero(RunnerProcess& runner) {
        touch(quitFile());
        EXPECT_EQ(runner.waitForExit(), 0) << runner.standardError().toStdString();
        EXPECT_TRUE(runner.runnerErrorLines().isEmpty()) << runner.standardError().toStdString();
    }
};

TEST_F(RunnerWindow, OpensAtItsPlaceAndSizeInDevicePixels) {
    RunnerProcess runner;
    const QString winId = start(runner, false);
    ASSERT_FALSE(winId.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return windowInfo(winId).mapState == "IsViewable"; }));

    const WindowInfo info = windowInfo(winId);
    // 10, 10 and 800 x 600 logical pixels: 15, 15 and 1200 x 900 at 144 DPI; at 120 DPI
    // Qt rounds the position's 12.5 to 13.
    EXPECT_EQ(info.x, std::lround(10 * scale()));
    EXPECT_EQ(info.y, std::lround(10 * scale()));
    EXPECT_EQ(info.width, std::lround(800 * scale()));
    EXPECT_EQ(info.height, std::lround(600 * scale()));
    EXPECT_EQ(windowProperty(winId, "WM_NAME"), "\"tamrivel\"");
    quitAndExpectZero(runner);
}

TEST_F(RunnerWindow, StaysUnmappedUntilTheRootViewIsPlaced) {
    RunnerProcess runner;
    const QString winId = start(runner, true);
    ASSERT_FALSE(winId.isEmpty());

    // The native window exists, hidden, and stays so while the app has not placed its view.
    EXPECT_EQ(windowInfo(winId).mapState, "IsUnMapped");
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(windowInfo(winId).mapState, "IsUnMapped");
    EXPECT_FALSE(waitForEvent(log(), "placed", {}, 0));

    touch(placeFile());
    ASSERT_TRUE(waitForEvent(log(), "placed"));
    EXPECT_TRUE(waitUntil([&] { return windowInfo(winId).mapState == "IsViewable"; }));
    const WindowInfo info = windowInfo(winId);
    EXPECT_EQ(info.width, std::lround(800 * scale()));
    quitAndExpectZero(runner);
}

}  // namespace
