// Analytics: the rows each event makes, and batching, retry and the bounded quit
// flush against the real stand-in server, with time on a manual clock.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "harness/debug_capture.h"

#include <functional>
#include <memory>
#include <stdexcept>

#include "devserver_process.h"
#include "harness/test_env.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/session_store.h"
#include "harness/run_task.h"
#include "harness/spin.h"
#include "services/analytics_service.h"
#include "suite_logs.h"
#include "platform/clock/manual_clock.h"

using namespace tamrivel;
using tamrivel::test::DevServerProcess;

namespace {

[[maybe_unused]] ::testing::Environment* const kLogs = tamrivel::test::registerSuiteLogs("analytics");

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    return tamrivel::test::spinFor(timeoutMs, done);
}

void spinFor(int ms) { tamrivel::test::spinMs(ms); }

// Every event operation and the row it queues.
TEST(AnalyticsEvents, EachOperationQueuesItsNameAndParametersInOrder) {
    ManualClock clock(1'772'672'823'123);  // 2026-03-05T01:07:03.123Z
    Clock::setInstance(&clock);
    AnalyticsService service([] {
        return std::make_unique<DesktopAnalyticsSink>(
            [](QJsonArray) -> QCoro::Task<void> { co_return; },
            [] { return QStringLiteral("dev-1"); }, analyticsPlatform(), analyticsAppVersion());
    });
    service.logGardenCreated();  // before init: dropped
    EXPECT_EQ(service.sink(), nullptr);
    service.init();

    using P = AnalyticsParams;
    struct Case {
        std::function<void()> log;
        const char* name;
        P params;
    } cases[] = {
        {[&] { service.logFocusStart(25, true, false, false); }, "focus_start",
         P{{"work_minutes", 25}, {"auto_break", 1}, {"from_garden", 0}, {"from_flower", 0}}},
        {[&] { service.logFocusComplete(50, false, 37, true); }, "focus_complete",
         P{{"work_minutes", 50}, {"auto_break", 0}, {"pause_seconds", 37}, {"has_flower", 1}}},
        {[&] { service.logFocusAbandon("pause_timeout", 25, 301); }, "focus_abandon",
         P{{"reason", "pause_timeout"}, {"work_minutes", 25}, {"elapsed_seconds", 301}}},
        {[&] { service.logLoginOpen("first_harvest"); }, "login_view",
         P{{"source", "first_harvest"}}},
        {[&] { service.logSignIn("recovery_code"); }, "login", P{{"method", "recovery_code"}}},
        {[&] { service.logSignUp("email_code", false); }, "sign_up",
         P{{"method", "email_code"}, {"email_verified", 0}}},
        {[&] { service.logOnboardingComplete(45); }, "onboarding_complete",
         P{{"work_minutes", 45}}},
        {[&] { service.logFlowerCreated(true, "harvest_assign"); }, "flower_created",
         P{{"has_estimate", 1}, {"source", "harvest_assign"}}},
        {[&] { service.logGardenCreated(); }, "garden_created", P{}},
        {[&] { service.logShareClick("weekly_report"); }, "share_click",
         P{{"channel", "weekly_report"}}},
        {[&] { service.logWeeklyReportView(); }, "weekly_report_view", P{}},
        {[&] { service.logSyncEnabled(); }, "sync_enabled", P{}},
        {[&] { service.logDailyGoalSet(12); }, "daily_goal_set", P{{"goal", 12}}},
        {[&] { service.logNotificationPermission("denied", "profile"); }, "notification_permission",
         P{{"result", "denied"}, {"source", "profile"}}},
        {[&] { service.logFirstHarvestPromptShown(); }, "first_harvest_prompt_shown", P{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.log();
        ASSERT_NE(service.sink(), nullptr);
        const AnalyticsRow& row = service.sink()->queue().back();
        EXPECT_EQ(row.name, QString(c.name));
        ASSERT_EQ(row.params.size(), c.params.size());
        for (qsizetype i = 0; i < c.params.size(); ++i) {
            EXPECT_EQ(row.params[i].first, c.params[i].first);
            // Integers (booleans as 1/0) and texts keep their kind in the JSON row.
            const QJsonValue sent =
                row.toJson().value("params").toObject().value(c.params[i].first);
            if (c.params[i].second.typeId() == QMetaType::Int)
                EXPECT_EQ(sent, QJsonValue(c.params[i].second.toInt()));
            else
                EXPECT_EQ(sent, QJsonValue(c.params[i].second.toString()));
        }
        const QJsonObject json = row.toJson();
        EXPECT_EQ(json.value("device_id"), QJsonValue("dev-1"));
        EXPECT_EQ(json.value("platform"), QJsonValue("linux"));
        EXPECT_EQ(json.value("app_version"), QJsonValue("1.5.0"));
        EXPECT_EQ(json.value("client_ts"), QJsonValue("2026-03-05T01:07:03.123000Z"));
        EXPECT_TRUE(json.value("params").isObject());
    }
    Clock::setInstance(nullptr);
}

using DebugLines = tamrivel::test::DebugCapture;

TEST(AnalyticsEvents, WithoutABackendClientNothingIsQueuedAndTheReasonIsPrintedOnce) {
    int attempts = 0;
    AnalyticsService service([&]() -> std::unique_ptr<DesktopAnalyticsSink> {
        ++attempts;
        throw std::runtime_error("the backend client was not created");
    });
    DebugLines debug;
    service.init();
    service.logGardenCreated();
    service.logSyncEnabled();
    tamrivel::test::runTask(service.flush());
    tamrivel::test::runTask(service.flushWithin(10));
    EXPECT_EQ(service.sink(), nullptr);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(
        debug.lines.filter(QStringLiteral("桌面端统计未启用：the backend client was not created"))
            .size(),
        1);
}

// What the sink sent, shared with the send operation so that a request that ends
// after the test does not touch the fixture.
struct Sent {
    int posts = 0;
    int finished = 0;
    int failed = 0;
    QList<int> batchSizes;
};

QCoro::Task<void> countedInsert(std::shared_ptr<Sent> sent, backend::RestClient* rest,
                                QJsonArray rows) {
    sent->posts++;
    sent->batchSizes << int(rows.size());
    const QString table = QStringLiteral("analytics_events");
    try {
        co_await rest->insert(table, rows);
    } catch (...) {
        sent->finished++;
        sent->failed++;
        throw;
    }
    sent->finished++;
}

class AnalyticsBatchTest : public ::testing::Test {
protected:
    // A missing or broken stand-in server fails every case here.
    static void SetUpTestSuite() {
        try {
            server = std::make_unique<DevServerProcess>();
        } catch (const std::exception& e) {
            startError = e.what();
        }
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(server) << "tamrivel-devserver (" << DevServerProcess::programPath().toStdString()
                            << ") did not start: " << startError;
        server->clearFaults();
        Clock::setInstance(&clock);
        backend::ClientOptions options;
        options.baseUrl = server->baseUrl();
        options.apiKey = DevServerProcess::publishableKey();
        options.requestTimeout = std::chrono::milliseconds(5000);
        client = std::make_unique<backend::BackendClient>(options, &store);
        deviceId = QStringLiteral("analytics-%1").arg(++s_counter);
        service = std::make_unique<AnalyticsService>([this] {
            backend::RestClient* rest = client->rest();
            std::shared_ptr<Sent> counts = sent;
            return std::make_unique<DesktopAnalyticsSink>(
                [counts, rest](QJsonArray rows) { return countedInsert(counts, rest, rows); },
                [id = deviceId] { return id; }, analyticsPlatform(), analyticsAppVersion());
        });
        service->init();
    }

    void TearDown() override {
        if (server) {
            server->clearFaults();
            // Let a request still on its way end before the client goes.
            spinUntil([&] { return sent->finished == sent->posts; });
        }
        service.reset();
        client.reset();
        Clock::setInstance(nullptr);
    }

    // work_minutes of this test's rows on the server, in the order they arrived.
    QList<int> serverRows() {
        QList<int> out;
        const QJsonArray rows = server->devGet("/__dev/rows?table=analytics_events").array();
        for (const QJsonValue& v : rows) {
            const QJsonObject row = v.toObject();
            if (row.value("device_id").toString() != deviceId) continue;
            out << row.value("params").toObject().value("work_minutes").toInt();
        }
        return out;
    }

    void logEvents(int from, int to) {
        for (int i = from; i < to; ++i) service->logFocusStart(i, true, false, false);
    }

    static QList<int> range(int from, int to) {
        QList<int> out;
        for (int i = from; i < to; ++i) out << i;
        return out;
    }

    void refuseInserts() {
        // The stand-in answers a fault before it reads the request's body; closing
        // the connection keeps that body from spoiling the next request on it.
        server->addFault(QJsonObject{{"path", "/rest/v1/analytics_events"},
                                     {"status", 503},
                                     {"headers", QJsonObject{{"Connection", "close"}}},
                                     {"count", -1}});
    }

    static inline std::unique_ptr<DevServerProcess> server;
    static inline std::string startError;
    static inline int s_counter = 0;
    ManualClock clock;
    backend::MemorySessionStore store;
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<Sent> sent = std::make_shared<Sent>();
    QString deviceId;
    std::unique_ptr<AnalyticsService> service;
};

TEST_F(AnalyticsBatchTest, NineteenEventsWaitForTheTimerAndAFullBatchGoesAtOnce) {
    logEvents(0, 19);
    spinFor(200);
    clock.advance(29'999);
    spinFor(200);
    EXPECT_EQ(sent->posts, 0);

    clock.advance(1);
    ASSERT_TRUE(spinUntil([&] { return sent->finished == 1; }));
    EXPECT_EQ(sent->batchSizes, QList<int>{19});
    EXPECT_EQ(serverRows(), range(0, 19));

    // Twenty queued: sent without waiting for the timer.
    logEvents(100, 120);
    ASSERT_TRUE(spinUntil([&] { return sent->finished == 2; }));
    EXPECT_EQ(sent->batchSizes, (QList<int>{19, 20}));
    EXPECT_EQ(sent->failed, 0);
    EXPECT_EQ(serverRows(), range(0, 19) + range(100, 120));

    // Nothing queued: the timer sends nothing.
    clock.advance(30'000);
    spinFor(200);
    EXPECT_EQ(sent->posts, 2);
}

TEST_F(AnalyticsBatchTest, ARefusedBatchWaitsSixtySecondsAndKeepsTheNewest200) {
    refuseInserts();
    // The twentieth starts a send; the rest queue behind it while it is refused.
    logEvents(0, 250);
    ASSERT_TRUE(spinUntil([&] { return sent->finished == 1; }));
    EXPECT_EQ(sent->failed, 1);
    ASSERT_NE(service->sink(), nullptr);
    EXPECT_EQ(service->sink()->queue().size(), 200u);
    server->clearFaults();

    // Nothing during the 60 seconds after the failure: not the timer, not a full
    // queue, not an explicit flush.
    logEvents(250, 251);
    clock.advance(30'000);
    spinFor(100);
    clock.advance(29'999);
    tamrivel::test::runTask(service->flush());
    spinFor(200);
    EXPECT_EQ(sent->posts, 1);

    clock.advance(1);  // the timer's second run, at the retry time
    ASSERT_TRUE(spinUntil([&] { return sent->finished == 2; }));
    EXPECT_EQ(sent->batchSizes, (QList<int>{20, 200}));
    EXPECT_EQ(serverRows(), range(51, 251));
    EXPECT_TRUE(service->sink()->queue().empty());
}

TEST_F(AnalyticsBatchTest, AFlushDuringASendReturnsAtOnceAndSendsNothing) {
    server->addFault(
        QJsonObject{{"path", "/rest/v1/analytics_events"}, {"delay_ms", 1500}, {"count", 1}});
    logEvents(0, 20);
    ASSERT_TRUE(spinUntil([&] { return sent->posts == 1; }));
    ASSERT_TRUE(service->sink()->inFlight());

    logEvents(20, 40);  // a full queue again, while the first batch is on its way
    tamrivel::test::runTask(service->flush());
    EXPECT_TRUE(service->sink()->inFlight());
    EXPECT_EQ(sent->posts, 1);

    ASSERT_TRUE(spinUntil([&] { return sent->finished == 1; }));
    EXPECT_EQ(serverRows(), range(0, 20));
    EXPECT_EQ(service->sink()->queue().size(), 20u);

    tamrivel::test::runTask(service->flush());
    EXPECT_EQ(sent->batchSizes, (QList<int>{20, 20}));
    EXPECT_EQ(serverRows(), range(0, 40));
}

TEST_F(AnalyticsBatchTest, TheQuitFlushEndsAfterThreeSecondsWhenTheServerHoldsTheRequest) {
    server->addFault(
        QJsonObject{{"path", "/rest/v1/analytics_events"}, {"delay_ms", 30000}, {"count", -1}});
    logEvents(0, 5);

    bool done = false;
    auto quit = [](AnalyticsService* s, bool* flag) -> QCoro::Task<void> {
        co_await s->flushWithin(AnalyticsService::kQuitFlushBoundMs);
        *flag = true;
    };
    auto running = quit(service.get(), &done);
    ASSERT_TRUE(spinUntil([&] { return sent->posts == 1; }));
    spinFor(300);
    clock.advance(2'999);
    spinFor(300);
    EXPECT_FALSE(done);
    clock.advance(1);
    EXPECT_TRUE(spinUntil([&] { return done; }, 2000));
    EXPECT_EQ(sent->finished, 0);  // the request is still held by the server
}

}  // namespace
