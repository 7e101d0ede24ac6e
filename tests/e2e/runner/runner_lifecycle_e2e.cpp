// How the program starts and ends: a start that cannot happen (no app, no display, no
// graphics) ends with exit code 1 and one line naming the cause; the app's quit and the
// window's destruction end it with 0; a close request alone does not.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "runner_e2e_support.h"

using namespace tamrivel::test::runner;

namespace {

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

bool hasEvent(const QString& log, const QString& name) {
    for (const QJsonObject& event : readEvents(log))
        if (event.value("event").toString() == name) return true;
    return false;
}

TEST(RunnerLifecycle, FailedStartExitsWithOneAndOneLine) {
    struct Case {
        const char* layout;
        QStringList expectedInLine;
        const char* appEvent;  // what the fixture logs when its entry runs
        bool entryRuns;
    };
    const Case cases[] = {
        {"missing-app", {"app library", "test-layouts/missing-app/data/app.so", "missing"}, "start", false},
        {"wrong-abi", {"ABI version 42", "needs 1", "wrong-abi/data/app.so"}, "started", false},
        {"refusing", {"the app refused to start"}, "refusing", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        QTemporaryDir dir;
        const QString log = dir.filePath("events.jsonl");
        RunnerProcess runner;
        ASSERT_TRUE(runner.start(layoutProgram(c.layout), {}, {{"TAMRIVEL_FIXTURE_LOG", log.toStdString()}}));
        EXPECT_EQ(runner.waitForExit(), 1);
        const QStringList lines = runner.runnerErrorLines();
        ASSERT_EQ(lines.size(), 1) << runner.standardError().toStdString();
        for (const QString& part : c.expectedInLine)
            EXPECT_TRUE(lines.first().contains(part)) << lines.first().toStdString() << " lacks " << part.toStdString();
        EXPECT_EQ(hasEvent(log, c.appEvent), c.entryRuns);
    }
}

TEST(RunnerLifecycle, NoDisplayOrGraphicsExitsWithOneAndOneLine) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* expectedInLine;
    };
    const Case cases[] = {
        {"no display at all", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, "no display"},
        {"xcb without a display", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}}, "no display"},
        {"display that does not answer", {{"DISPLAY", ":4999"}, {"QT_QPA_PLATFORM", "xcb"}}, "could not connect to display"},
        {"platform plug-in that does not exist", {{"QT_QPA_PLATFORM", "no-such-platform"}}, "no-such-platform"},
        // A backend Qt Quick cannot start on Linux: the engine cannot draw.
        {"graphics backend that cannot start", {{"QSG_RHI_BACKEND", "d3d11"}}, "cannot draw the window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerProcess runner;
        ASSERT_TRUE(runner.start(layoutProgram("view"), {}, c.env));
        EXPECT_EQ(runner.waitForExit(), 1) << "no abort: " << runner.standardError().toStdString();
        const QStringList lines = runner.runnerErrorLines();
        ASSERT_EQ(lines.size(), 1) << runner.standardError().toStdString();
        EXPECT_TRUE(lines.first().contains(c.expectedInLine)) << lines.first().toStdString();
    }
}

TEST(RunnerLifecycle, QuitAndDestroyedWindowEndWithTheLoopsCode) {
    struct Case {
        const char* what;
        const char* mode;
        bool onRequest;  // by the quit file, else 300 ms after placing the root view
        const char* appEvent;
        int exitCode;
    };
    const Case cases[] = {
        {"quit after a delay", "quit", false, "quitting", 0},
        {"window destroyed after a delay", "destroy", false, "destroying", 0},
        {"quit on request", "quit", true, "quitting", 0},
        {"window destroyed on request", "destroy", true, "destroying", 0},
        // A start that fails after the entry returned ends the loop with 1.
        {"app ends the loop with 1", "exit:1", false, "exiting", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString log = dir.filePath("events.jsonl");
        const QString quitFile = dir.filePath("quit");
        std::map<std::string, std::string> env{{"TAMRIVEL_FIXTURE_LOG", log.toStdString()},
                                               {"TAMRIVEL_FIXTURE_QUIT_MODE", c.mode}};
        if (c.onRequest) env["TAMRIVEL_FIXTURE_QUIT_FILE"] = quitFile.toStdString();
        else env["TAMRIVEL_FIXTURE_QUIT_AFTER_MS"] = "300";
        RunnerProcess runner;
        ASSERT_TRUE(runner.start(layoutProgram("view"), {}, env));
        ASSERT_TRUE(waitForEvent(log, "placed")) << runner.standardError().toStdString();
        if (c.onRequest) {
            waitUntil([] { return false; }, 200);
            EXPECT_TRUE(runner.running()) << "runs until asked to quit";
            touch(quitFile);
        }
        EXPECT_EQ(runner.waitForExit(), c.exitCode) << runner.standardError().toStdString();
        EXPECT_TRUE(hasEvent(log, c.appEvent));
        EXPECT_TRUE(runner.runnerErrorLines().isEmpty()) << runner.standardError().toStdString();
    }
}

TEST(RunnerLifecycle, CloseRequestAloneDoesNotEndTheProgram) {
    QTemporaryDir dir;
    const QString log = dir.filePath("events.jsonl");
    const QString quitFile = dir.filePath("quit");
    RunnerProcess runner;
    ASSERT_TRUE(runner.start(layoutProgram("view"), {},
                             {{"TAMRIVEL_FIXTURE_LOG", log.toStdString()},
                              {"TAMRIVEL_FIXTURE_QUIT_FILE", quitFile.toStdString()}}));
    const auto started = waitForEvent(log, "start");
    ASSERT_TRUE(started);
    const QString winId = started->value("winId").toString();
    ASSERT_TRUE(waitUntil([&] { return windowInfo(winId).mapState == "IsViewable"; }));

    // A synthetic client message is now and then lost under load; send it again until
    // the window has seen one.
    bool closing = false;
    for (int attempt = 0; attempt < 5 && !closing; ++attempt) {
        ASSERT_TRUE(sendCloseRequest(winId));
        closing = waitForEvent(log, "closing", {}, 1500).has_value();
    }
    ASSERT_TRUE(closing) << "the close request reached the window";
    // The window goes (the fixture does not keep it), the program stays.
    EXPECT_TRUE(waitUntil([&] { return windowInfo(winId).mapState != "IsViewable"; }))
        << windowInfo(winId).mapState.toStdString();
    waitUntil([] { return false; }, 400);
    EXPECT_TRUE(runner.running());

    touch(quitFile);
    EXPECT_EQ(runner.waitForExit(), 0) << runner.standardError().toStdString();
}

}  // namespace
