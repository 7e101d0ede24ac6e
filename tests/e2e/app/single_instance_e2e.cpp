// One app per data folder: a second start against a running first shows and raises
// the first's window and ends with exit code 0, without opening the database; a lock
// left by a killed first does not block. Also the shell's other ways out: SIGINT runs
// the quit sequence, and a tray that goes away while the window is hidden brings the
// window back (and the close button then quits).

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <memory>

#include "app_e2e_support.h"
#include "devserver_process.h"
#include "runner_e2e_support.h"

namespace tamrivel::test::app {
namespace {

using runner::sendCloseRequest;
using runner::windowInfo;

// The processes that have `path` open.
QList<qint64> processesHolding(const QString& path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    QList<qint64> holders;
    for (const QFileInfo& proc : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = proc.fileName().toLongLong(&isPid);
        if (!isPid) continue;
        QDirIterator fds(proc.filePath() + QStringLiteral("/fd"), QDir::Files | QDir::System);
        while (fds.hasNext()) {
            if (QFileInfo(fds.next()).symLinkTarget() == wanted) {
                holders << pid;
                break;
            }
        }
    }
    return holders;
}

// A plain X window mapped over the whole screen, for the life of the object.
class CoveringWindow {
public:
    CoveringWindow() {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
        m_root = it.data->root;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {1};  // override-redirect: mapped at once, no manager asked
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, it.data->width_in_pixels,
                          it.data->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~CoveringWindow() { xcb_disconnect(m_connection); }
    // Whether `winId` is stacked above this window (children of the root, bottom first).
    bool below(const QString& winId) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        int mine = -1, theirs = -1;
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            if (children[i] == m_window) mine = i;
            if (children[i] == winId.toUInt()) theirs = i;
        }
        free(tree);
        return mine >= 0 && theirs > mine;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

class SingleInstanceE2e : public ::testing::Test {
protected:
    DevServerProcess server;
    AppHome home{server.baseUrl()};

    // A second start; its exit code (none when it did not end in time).
    std::optional<int> secondStart(qint64* tookMs) {
        AppProcess second(home);
        QElapsedTimer timer;
        timer.start();
        if (!second.start()) return std::nullopt;
        const std::optional<int> code = second.waitForExit(15000);
        *tookMs = timer.elapsed();
        std::fprintf(stderr, "the second start ended after %lld ms\n", static_cast<long long>(*tookMs));
        EXPECT_EQ(second.standardError(), QString());
        return code;
    }
};

TEST_F(SingleInstanceE2e, ASecondStartShowsAndRaisesTheFirstsWindowAndEndsWithZero) {
    FakeTrayManager tray;
    ASSERT_TRUE(tray.active());
    std::optional<AppProcess> first;
    first.emplace(home);
    ASSERT_TRUE(first->start());
    auto s = first->waitForState([](const QJsonObject& st) { return shellShown(st) && st.value("trayActive").toBool(); });
    ASSERT_TRUE(s) << first->standardError().toStdString();
    const QString winId = s->value("winId").toString();

    // Hidden to the tray: the second start shows it again.
    ASSERT_TRUE(first->closeWindowUntil([](const QJsonObject& st) { return !st.value("windowVisible").toBool(); }));
    qint64 took = 0;
    EXPECT_EQ(secondStart(&took), 0);
    ASSERT_TRUE(first->waitForState([](const QJsonObject& st) { return st.value("windowVisible").toBool(); }));
    EXPECT_EQ(windowInfo(winId).mapState, "IsViewable");

    // Under another window: the second start raises it.
    {
        CoveringWindow cover;
        ASSERT_FALSE(cover.below(winId));
        EXPECT_EQ(secondStart(&took), 0);
        EXPECT_TRUE(runner::waitUntil([&] { return cover.below(winId); }, 5000));
    }

    // The second starts never opened the database, nor began a start of their own.
    EXPECT_EQ(processesHolding(home.databasePath()), QList<qint64>{first->pid()});
    first->terminate();
    ASSERT_EQ(first->waitForExit(), 0);
    const QString log = readTextFile(home.logPath());
    EXPECT_EQ(log.count("Root view placed"), 1) << log.toStdString();
    EXPECT_EQ(log.count("Another start asked for the window"), 2) << log.toStdString();

    // Killed: its lock is stale and a new start runs as usual.
    first.emplace(home);
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(first->waitForState(shellShown)) << first->standardError().toStdString();
    first->kill();
    first.reset();
    AppProcess again(home);
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.waitForState(shellShown)) << again.standardError().toStdString();
    EXPECT_EQ(processesHolding(home.databasePath()), QList<qint64>{again.pid()});
    again.terminate();
    EXPECT_EQ(again.waitForExit(), 0) << again.standardError().toStdString();
}

TEST_F(SingleInstanceE2e, SigintRunsTheQuitSequence) {
    AppProcess app(home);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForState(shellShown)) << app.standardError().toStdString();
    app.interrupt();
    EXPECT_EQ(app.waitForExit(), 0) << app.standardError().toStdString();
    const QString log = readTextFile(home.logPath());
    EXPECT_TRUE(log.contains("SIGINT received; quitting")) << log.toStdString();
    EXPECT_TRUE(log.contains("[INFO] Quit")) << log.toStdString();
}

TEST_F(SingleInstanceE2e, ATrayThatGoesAwayWhileTheWindowIsHiddenBringsTheWindowBack) {
    auto tray = std::make_unique<FakeTrayManager>();
    ASSERT_TRUE(tray->active());
    AppProcess app(home);
    ASSERT_TRUE(app.start());
    const auto s = app.waitForState([](const QJsonObject& st) { return shellShown(st) && st.value("trayActive").toBool(); });
    ASSERT_TRUE(s) << app.standardError().toStdString();
    const QString winId = s->value("winId").toString();
    ASSERT_TRUE(app.closeWindowUntil([](const QJsonObject& st) { return !st.value("windowVisible").toBool(); }));

    tray.reset();  // the tray host stops
    const auto back = app.waitForState([](const QJsonObject& st) { return st.value("windowVisible").toBool(); });
    ASSERT_TRUE(back) << QJsonDocument(app.state()).toJson().toStdString();
    EXPECT_FALSE(back->value("trayActive").toBool());

    // With no tray, closing quits instead of hiding the window for good.
    std::optional<int> code;
    for (int attempt = 0; attempt < 4 && !code; ++attempt) {
        ASSERT_TRUE(sendCloseRequest(winId));
        code = app.waitForExit(2500);
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(readTextFile(home.logPath()).contains("The tray is gone; showing the window"));
}

}  // namespace
}  // namespace tamrivel::test::app
