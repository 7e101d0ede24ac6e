// The sync service's switch, state, timers, repairs and error reporting, and the upload
// connector's rules, with the manual clock where timers matter and the stand-in server
// as the backend.
#include <gtest/gtest.h>

#include "harness/test_env.h"
#include "services/powersync/supabase_connector.h"
#include "sync_fixture.h"
#include "platform/clock/manual_clock.h"

namespace tamrivel::test {
namespace {

using State = SyncService::SyncState;

class SyncServiceTest : public DataDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(DevServerProcess::available());
        server = std::make_unique<DevServerProcess>(QStringList{"--email-interval", "0", "--sync-keepalive-ms", "1000"});
        Clock::setInstance(&clock);
    }
    void TearDown() override {
        app.reset();
        Clock::setInstance(nullptr);
        server.reset();
    }
    App& makeApp() {
        app = std::make_unique<App>(*server, dataDir.dataHome() + "/app");
        return *app;
    }
    void initWith(bool enabled, bool signedIn) {
        makeApp();
        app->preferences->setBool(SyncService::kEnabledKey, enabled);
        if (signedIn) {
            email = uniqueEmail();
            app->signUp(email);
            app->users->syncWithAuth();
        }
        runTask(app->sync->init());
    }
    void advance(qint64 ms) {
        clock.advance(ms);
        spinMs(50);
    }

    ManualClock clock;
    std::unique_ptr<DevServerProcess> server;
    std::unique_ptr<App> app;
    QString email;
};

TEST_F(SyncServiceTest, SwitchWhileSignedOutIsStoredButDoesNotConnect) {
    initWith(false, false);
    const int counter = app->sync->changeCounter()->value();
    runTask(app->sync->setEnabled(true));
    EXPECT_EQ(app->preferences->getBool(SyncService::kEnabledKey), true);
    EXPECT_EQ(app->sync->changeCounter()->value(), counter + 1);
    EXPECT_EQ(app->events, QStringList{"sync_enabled"});
    EXPECT_EQ(app->sync->state(), State::Off);
    EXPECT_FALSE(app->sync->deferDefaultGardenSeeding());
    runTask(app->sync->setEnabled(true));  // the same value: nothing
    EXPECT_EQ(app->sync->changeCounter()->value(), counter + 1);

    // The next sign-in connects, after claiming the device's rows.
    app->exec("INSERT INTO gardens (id, user_id, name, is_default, created_at) VALUES ('guest', ?, 'g', 1, 1)",
              {app->users->deviceId()});
    email = uniqueEmail();
    app->signUp(email);
    ASSERT_TRUE(spinFor(15000, [&] { return app->sync->state() == State::Synced; }));
    EXPECT_EQ(app->value("SELECT COUNT(*) FROM gardens WHERE user_id = ?", {app->accountId()}), 1);
    EXPECT_EQ(app->printedCount(QStringLiteral("Claimed 1 local rows to %1 before sync").arg(app->accountId())), 1);
}

TEST_F(SyncServiceTest, StatusBecomesStateAndEachErrorTextIsLoggedOnce) {
    initWith(false, false);
    struct Step {
        bool connected, downloading, hasSynced;
        const char* downloadError;
        const char* uploadError;
        State state;
        int logged;  // error entries so far
    };
    const Step steps[] = {
        {false, false, false, "stream broke", nullptr, State::Error, 1},
        {false, false, false, " stream broke ", nullptr, State::Error, 1},   // same text once trimmed
        {false, false, false, nullptr, nullptr, State::Connecting, 1},
        {false, false, false, "stream broke", nullptr, State::Error, 2},    // again after a clean status
        {true, false, false, nullptr, "upload refused", State::Error, 3},
        {true, true, false, nullptr, nullptr, State::Syncing, 3},
        {true, false, false, nullptr, nullptr, State::Syncing, 3},
        {true, false, true, nullptr, nullptr, State::Synced, 3},
    };
    for (const Step& s : steps) {
        syncdb::SyncStatus st;
        st.connected = s.connected;
        st.downloading = s.downloading;
        st.hasSynced = s.hasSynced;
        if (s.downloadError) st.downloadError = syncdb::SyncError{s.downloadError, {}};
        if (s.uploadError) st.uploadError = syncdb::SyncError{s.uploadError, {}};
        emit app->db->statusChanged(st);
        spinMs(20);
        EXPECT_EQ(app->sync->state(), s.state);
        EXPECT_EQ(app->logged(QStringLiteral("数据同步失败")), s.logged);
    }
    EXPECT_TRUE(app->sync->firstSyncDone());
    EXPECT_FALSE(app->sync->lastError().has_value());
}

TEST_F(SyncServiceTest, EarlyFirstSyncCancelsTheFallbackAndRequeuesOncePerInstallation) {
    initWith(true, true);
    EXPECT_TRUE(app->sync->deferDefaultGardenSeeding());
    advance(5000);
    ASSERT_TRUE(spinFor(15000, [&] { return app->sync->firstSyncDone(); }));
    // The requeue's write ends after its call began: wait for its line, not for the call.
    ASSERT_TRUE(spinFor(5000, [&] { return app->printedCount("Requeued local rows for upload (v2)") == 1; }));
    EXPECT_EQ(app->requeues, 1);
    EXPECT_EQ(app->preferences->getInt(SyncService::kRequeueVersionKey), 2);
    advance(20000);
    EXPECT_EQ(app->printedCount("First sync is slow, ensuring default garden locally"), 0);
    ASSERT_TRUE(spinFor(5000, [&] { return app->value("SELECT COUNT(*) FROM gardens WHERE is_default = 1") == 1; }));

    // Sign out and in as another user: a new connection and first sync, no second requeue.
    app->signOut();
    ASSERT_TRUE(spinFor(5000, [&] { return app->sync->state() == State::Off; }));
    app->signUp(uniqueEmail());
    ASSERT_TRUE(spinFor(15000, [&] { return app->sync->firstSyncDone(); }));
    spinMs(300);
    EXPECT_EQ(app->requeues, 1);
}

TEST_F(SyncServiceTest, SlowFirstSyncRepairsLocallyAfterTwentySeconds) {
    server->addFault(QJsonObject{{"path", "/sync/stream"}, {"count", -1}, {"delay_ms", 30000}});
    initWith(true, true);
    EXPECT_EQ(app->sync->state(), State::Connecting);
    const int before = app->repairs;
    advance(19999);
    EXPECT_EQ(app->printedCount("First sync is slow, ensuring default garden locally"), 0);
    advance(1);
    EXPECT_EQ(app->printedCount("First sync is slow, ensuring default garden locally"), 1);
    ASSERT_TRUE(spinFor(5000, [&] { return app->repairs == before + 1; }));

    // Turning the switch off ends the attempt that is still running.
    runTask(app->sync->setEnabled(false));
    EXPECT_EQ(app->sync->state(), State::Off);
    const auto s = app->db->currentStatus();
    EXPECT_FALSE(s.connected || s.connecting);
    server->clearFaults();
}

TEST_F(SyncServiceTest, TenGardenChangesRunOneCheckAfterTheLast) {
    initWith(false, false);
    for (int i = 0; i < 10; ++i) {
        emit app->db->tablesChanged(QSet<QString>{"gardens"});
        advance(40);
    }
    EXPECT_EQ(app->gardenCounter, 10);
    advance(459);
    EXPECT_EQ(app->repairs, 0);
    advance(1);
    ASSERT_TRUE(spinFor(5000, [&] { return app->repairs == 1; }));  // no default garden yet: repaired
    spinMs(100);
    advance(1000);
    EXPECT_EQ(app->repairs, 1);
    // With exactly one default garden the check leaves it alone; flowers do not start it.
    emit app->db->tablesChanged(QSet<QString>{"flowers", "timer_settings"});
    advance(600);
    EXPECT_EQ(app->settingsCounter, 1 + 0);
    EXPECT_EQ(app->repairs, 1);
}

TEST_F(SyncServiceTest, ClearLocalDataEmptiesTablesAndQueueAndLeavesStateOff) {
    initWith(true, true);
    ASSERT_TRUE(spinFor(15000, [&] { return app->sync->state() == State::Synced; }));
    runTask(app->sync->setEnabled(false));
    app->exec("INSERT INTO flowers (id, user_id, title) VALUES ('f', ?, 'x')", {app->accountId()});
    app->exec("INSERT INTO timer_settings (id, key, value) VALUES ('k', 'k', 'v')");
    runTask(app->sync->setEnabled(true));
    const int gardens = app->gardenCounter, settings = app->settingsCounter;
    runTask(app->sync->clearLocalData());
    EXPECT_EQ(app->sync->state(), State::Off);
    EXPECT_TRUE(app->sync->enabled()) << "the switch stays as it was";
    for (const char* t : {"gardens", "flowers", "focus_sessions", "timer_settings", "_ts_crud"})
        EXPECT_EQ(app->value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
    EXPECT_GT(app->gardenCounter, gardens);
    EXPECT_GT(app->settingsCounter, settings);
}

// The connector alone, one transaction at a time, against the server.
class ConnectorTest : public SyncServiceTest {};

TEST_F(ConnectorTest, UploadRulesOwnerRefusalsEmptyPatchesAndRetries) {
    initWith(false, true);
    SupabaseConnector connector(app->client.get(), QUrl(server->baseUrl() + "/"),
                                [users = app->users.get()] { return users->deviceId(); }, app->logger.get());
    const QString me = app->accountId();
    const QString device = app->users->deviceId();

    // withOwner: the device id and the own id become the account; others stay.
    EXPECT_EQ(connector.withOwner(QJsonObject{{"user_id", device}}).value("user_id"), me);
    EXPECT_EQ(connector.withOwner(QJsonObject{{"user_id", me}}).value("user_id"), me);
    EXPECT_EQ(connector.withOwner(QJsonObject{{"user_id", "someone-else"}}).value("user_id"), "someone-else");
    EXPECT_EQ(connector.withOwner(QJsonObject{{"name", "x"}}), (QJsonObject{{"name", "x"}}));

    struct Code {
        const char* code;
        bool fatal;
    } codes[] = {{"23505", true}, {"22P02", true}, {"23502", true}, {"42501", true},
                 {"PGRST204", false}, {"PGRST303", false}, {"42P01", false}, {"", false}, {"2350", false}};
    for (const Code& c : codes) EXPECT_EQ(SupabaseConnector::isFatalCode(c.code), c.fatal) << c.code;

    // 1: a row of another account is refused (42501) and dropped with the rest of its
    // transaction; 2: a device row goes up under the account.
    runTask(app->db->writeTransaction([](syncdb::WriteContext& tx) -> QCoro::Task<void> {
        auto a = tx.execute("INSERT INTO gardens (id, user_id, name) VALUES ('foreign', 'someone-else', 'x')");
        co_await std::move(a);
        auto b = tx.execute("INSERT INTO gardens (id, user_id, name) VALUES ('after', 'someone-else', 'y')");
        co_await std::move(b);
    }));
    app->exec("INSERT INTO gardens (id, user_id, name) VALUES ('mine', ?, 'z')", {device});
    runTask(connector.uploadData(*app->db));
    EXPECT_EQ(app->queued(), 1) << "the refused transaction is gone";
    EXPECT_EQ(app->logged("Upload rejected, discarding"), 2);
    EXPECT_EQ(app->logged("PUT gardens foreign"), 1);
    EXPECT_EQ(app->logged("PUT gardens after"), 1);
    for (const QString& l : app->logLines) EXPECT_FALSE(l.contains(app->client->auth()->session()->accessToken));
    runTask(connector.uploadData(*app->db));
    EXPECT_EQ(app->queued(), 0);
    const QJsonArray rows = server->devGet("/__dev/rows?table=gardens").array();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("user_id").toString(), me);

    // A PATCH that changes nothing sends no request (every PATCH would fail now).
    server->addFault(QJsonObject{{"path", "/rest/v1/gardens"}, {"method", "PATCH"}, {"count", -1}, {"status", 500}});
    app->exec("UPDATE gardens SET name = name WHERE id = 'mine'");
    runTask(connector.uploadData(*app->db));
    EXPECT_EQ(app->queued(), 0);

    // A failure that is not the data's fault keeps the transaction for a retry.
    app->exec("UPDATE gardens SET name = 'renamed' WHERE id = 'mine'");
    EXPECT_ANY_THROW(runTask(connector.uploadData(*app->db)));
    EXPECT_EQ(app->queued(), 1);
    server->clearFaults();
    runTask(connector.uploadData(*app->db));
    EXPECT_EQ(app->queued(), 0);
    EXPECT_EQ(server->devGet("/__dev/rows?table=gardens").array()[0].toObject().value("name").toString(), "renamed");

    // Signed out there are no credentials.
    EXPECT_TRUE(runTask(connector.fetchCredentials()).has_value());
    app->signOut();
    EXPECT_FALSE(runTask(connector.fetchCredentials()).has_value());
}

}  // namespace
}  // namespace tamrivel::test
