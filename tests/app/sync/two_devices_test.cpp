// Two app instances with their own database files and connectors, one account, one
// stand-in server: what one device does offline shows on the other once both are online.
#include <gtest/gtest.h>

#include "harness/test_env.h"
#include "sync_fixture.h"
#include "utils/detached.h"

namespace tamrivel::test {
namespace {

using State = SyncService::SyncState;

class TwoDevices : public DataDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(DevServerProcess::available());
        server = std::make_unique<DevServerProcess>(serverArgs);
        a = std::make_unique<App>(*server, dataDir.dataHome() + "/a");
        b = std::make_unique<App>(*server, dataDir.dataHome() + "/b");
        email = uniqueEmail();
    }
    void TearDown() override {
        a.reset();
        b.reset();
        server.reset();
    }
    // The start-up order: the switch, the sync service, the repair.
    void start(App& app, bool enabled) {
        app.preferences->setBool(SyncService::kEnabledKey, enabled);
        runTask(app.sync->init());
    }
    // Synced with nothing queued, after the first sync's own writes (the repairs and the
    // requeue of local rows), which land a moment after the first Synced state and are
    // started without waiting.
    static bool synced(App& app) {
        return app.printedCount("Requeued local rows for upload (v2)") == 1 && app.sync->state() == State::Synced &&
               app.queued() == 0 && pendingWriteCount() == 0;
    }
    // What a failed wait shows about a device.
    static std::string describe(App& app) {
        const syncdb::SyncStatus st = app.db->currentStatus();
        return QStringLiteral("requeued %9, state %1, queued %2, connected %3, downloading %4, uploading %5, synced once %6, "
                              "download error '%7', upload error '%8'")
            .arg(int(app.sync->state()))
            .arg(app.queued())
            .arg(st.connected)
            .arg(st.downloading)
            .arg(st.uploading)
            .arg(st.hasSynced)
            .arg(st.downloadError ? st.downloadError->message : QString())
            .arg(st.uploadError ? st.uploadError->message : QString())
            .arg(app.printedCount("Requeued local rows for upload (v2)"))
            .toStdString();
    }
    static QString gardenRow(App& app, const QString& id) {
        const auto r = app.rows("SELECT name, sessions, nectar_minutes, flowers FROM gardens WHERE id = ?", {id});
        if (r.isEmpty()) return "<none>";
        return QStringLiteral("%1/%2/%3/%4")
            .arg(r[0].value(0).toString())
            .arg(r[0].value(1).toLongLong())
            .arg(r[0].value(2).toLongLong())
            .arg(r[0].value(3).toLongLong());
    }
    static qint64 defaults(App& app) {
        return app.value("SELECT COUNT(*) FROM gardens WHERE is_default = 1 AND user_id = ?", {app.users->userId()});
    }

    QStringList serverArgs{"--email-interval", "0", "--sync-keepalive-ms", "1000"};
    std::unique_ptr<DevServerProcess> server;
    std::unique_ptr<App> a, b;
    QString email;
};

TEST_F(TwoDevices, OfflineWorkMeetsOnTheOtherDevice) {
    // Device A works signed out: its guest default garden, a garden with two flowers.
    start(*a, true);
    runTask(a->repairHook());
    const QString device = a->users->deviceId();
    a->exec("INSERT INTO gardens (id, user_id, name, sessions, nectar_minutes, flowers, created_at, is_default, sort_order) "
            "VALUES ('g', ?, 'Study', 0, 0, 2, 10, 0, 1)",
            {device});
    a->exec("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, completed_pomodoros) "
            "VALUES ('f1', ?, 'g', 'Read', 2, 0)",
            {device});
    a->exec("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, completed_pomodoros) "
            "VALUES ('f2', ?, 'g', 'Write', 1, 0)",
            {device});
    EXPECT_EQ(a->sync->state(), State::Off);

    // B has its own guest default garden too.
    start(*b, true);
    runTask(b->repairHook());
    EXPECT_EQ(defaults(*b), 1);

    a->signUp(email);
    ASSERT_TRUE(spinFor(40000, [&] { return synced(*a); })) << describe(*a);
    b->signIn(email);
    ASSERT_TRUE(spinFor(40000, [&] { return synced(*b) && gardenRow(*b, "g") != "<none>"; }));
    EXPECT_EQ(gardenRow(*b, "g"), "Study/0/0/2");
    EXPECT_EQ(b->value("SELECT COUNT(*) FROM flowers WHERE garden_id = 'g' AND user_id = ?", {b->accountId()}), 2);

    // One default garden on each device once both have synced: the older one is kept.
    ASSERT_TRUE(spinFor(40000, [&] { return synced(*a) && defaults(*a) == 1 && defaults(*b) == 1; }));
    ASSERT_TRUE(spinFor(40000, [&] {
        return a->rows("SELECT id FROM gardens WHERE is_default = 1") == b->rows("SELECT id FROM gardens WHERE is_default = 1");
    }));

    // A session recorded on B raises the garden's minutes on A.
    runTask(b->db->writeTransaction([](syncdb::WriteContext& tx) -> QCoro::Task<void> {
        auto s = tx.execute("INSERT INTO focus_sessions (id, user_id, garden_id, flower_id, started_at, completed_at, "
                            "duration_minutes, is_completed) SELECT 's1', user_id, 'g', 'f1', 1, 2, 25, 1 FROM gardens "
                            "WHERE id = 'g'");
        co_await std::move(s);
        auto g = tx.execute("UPDATE gardens SET sessions = sessions + 1, nectar_minutes = nectar_minutes + 25 WHERE id = 'g'");
        co_await std::move(g);
        auto f = tx.execute("UPDATE flowers SET completed_pomodoros = completed_pomodoros + 1 WHERE id = 'f1'");
        co_await std::move(f);
    }));
    // Each change of the transaction is its own backend write, so they land one by one.
    ASSERT_TRUE(spinFor(40000, [&] {
        return gardenRow(*a, "g") == "Study/1/25/2" && a->value("SELECT completed_pomodoros FROM flowers WHERE id = 'f1'") == 1;
    }));
    EXPECT_EQ(a->value("SELECT COUNT(*) FROM focus_sessions WHERE id = 's1'"), 1);

    // A deletion on A removes the row on B.
    a->exec("DELETE FROM flowers WHERE id = 'f2'");
    ASSERT_TRUE(spinFor(40000, [&] { return b->value("SELECT COUNT(*) FROM flowers WHERE id = 'f2'") == 0; }));

    // Sign-out on A disconnects it; what A does signed out stays on A.
    a->signOut();
    ASSERT_TRUE(spinFor(5000, [&] { return a->sync->state() == State::Off; }));
    EXPECT_FALSE(a->db->currentStatus().connected);
    a->exec("INSERT INTO gardens (id, user_id, name) VALUES ('private', ?, 'offline')", {a->users->userId()});
    spinMs(2500);
    EXPECT_EQ(gardenRow(*b, "private"), "<none>");
    EXPECT_EQ(a->value("SELECT COUNT(*) FROM _ts_crud WHERE row_id = 'private'"), 1) << "kept in A's queue";
    // The signed-out device got its own default garden back; it stays on A as well.
    EXPECT_EQ(defaults(*a), 1);
    EXPECT_EQ(b->value("SELECT COUNT(*) FROM gardens WHERE user_id = ?", {a->users->deviceId()}), 0);
}

TEST_F(TwoDevices, NetworkDownKeepsChangesQueuedUntilRecovery) {
    start(*a, true);
    start(*b, true);
    a->signUp(email);
    b->signIn(email);
    ASSERT_TRUE(spinFor(40000, [&] { return synced(*a) && synced(*b); })) << describe(*a) << " / " << describe(*b);

    // The backend refuses writes as if unreachable, and the stream is cut.
    server->addFault(QJsonObject{{"path", "/rest/v1/"}, {"count", -1}, {"drop", true}});
    a->exec("INSERT INTO gardens (id, user_id, name, sessions) VALUES ('n', ?, 'during outage', 3)", {a->accountId()});
    ASSERT_TRUE(spinFor(15000, [&] { return a->db->currentStatus().uploadError.has_value(); }));
    EXPECT_EQ(a->sync->state(), State::Error);
    EXPECT_EQ(a->queued(), 1);
    EXPECT_EQ(gardenRow(*b, "n"), "<none>");

    server->clearFaults();
    ASSERT_TRUE(spinFor(40000, [&] { return gardenRow(*b, "n") == "during outage/3/0/0"; }));
    ASSERT_TRUE(spinFor(40000, [&] { return a->queued() == 0 && a->sync->state() == State::Synced; }));
}

TEST_F(TwoDevices, ChecksumMismatchStillEndsWithTheSameData) {
    start(*a, true);
    a->signUp(email);
    ASSERT_TRUE(spinFor(40000, [&] { return synced(*a); })) << describe(*a);
    // Ids no default garden can match: theirs are random UUIDs.
    for (int i = 0; i < 30; ++i)
        a->exec("INSERT INTO gardens (id, user_id, name, sessions) VALUES (?, ?, 'x', ?)",
                {QStringLiteral("mismatch-%1").arg(i), a->accountId(), i});
    ASSERT_TRUE(spinFor(40000, [&] { return a->queued() == 0; }));
    server->devPost("/__dev/sync-faults", QJsonObject{{"corrupt_checksums", 1}});
    start(*b, true);
    b->signIn(email);
    ASSERT_TRUE(spinFor(40000, [&] { return synced(*b) && b->value("SELECT COUNT(*) FROM gardens WHERE id LIKE 'mismatch-%'") == 30; }))
        << describe(*b) << "; rows " << b->value("SELECT COUNT(*) FROM gardens WHERE id LIKE 'mismatch-%'");
    EXPECT_EQ(b->value("SELECT SUM(sessions) FROM gardens WHERE id LIKE 'mismatch-%'"), 435);
}

QCoro::Task<void> insertGardens(syncdb::WriteContext& tx, QStringList ids, QString owner) {
    for (const QString& id : ids) {
        auto inserting = tx.execute("INSERT INTO gardens (id, user_id, name) VALUES (?, ?, 'x')", {id, owner});
        co_await std::move(inserting);
    }
}

TEST_F(TwoDevices, SignOutDuringAnUploadKeepsTheRestQueuedForTheNextSignIn) {
    start(*a, true);
    a->signUp(email);
    ASSERT_TRUE(spinFor(40000, [&] { return synced(*a); })) << describe(*a);
    const QString account = a->accountId();
    const auto onServer = [&](const QString& id) {
        for (const QJsonValue& r : server->devGet("/__dev/rows?table=gardens").array())
            if (r.toObject().value("id").toString() == id) return true;
        return false;
    };

    // One transaction of three changes and one more; the first request is slow to arrive,
    // and the user signs out while it is on its way.
    server->addFault(QJsonObject{{"path", "/rest/v1/gardens"}, {"method", "POST"}, {"delay_ms", 1500}});
    const QStringList first{"t1", "t2", "t3"};
    runTask(a->db->writeTransaction([&](syncdb::WriteContext& tx) { return insertGardens(tx, first, account); }));
    a->exec("INSERT INTO gardens (id, user_id, name) VALUES ('t4', ?, 'y')", {account});
    ASSERT_TRUE(spinFor(10000, [&] { return server->devGet("/__dev/faults").array().isEmpty(); }));
    a->signOut();
    ASSERT_TRUE(spinFor(10000, [&] { return onServer("t1"); })) << "sent before the sign-out, with the session";
    spinMs(500);
    EXPECT_FALSE(onServer("t2") || onServer("t3") || onServer("t4"));
    EXPECT_EQ(a->queued(), 4) << "the rest of the transaction and the next one wait";
    EXPECT_EQ(a->logged("Upload rejected"), 0) << "nothing may be sent without the session and discarded";

    // The same account signs in again: everything reaches the backend.
    a->signIn(email);
    ASSERT_TRUE(spinFor(40000, [&] { return a->queued() == 0 && onServer("t2") && onServer("t3") && onServer("t4"); }))
        << describe(*a);
    EXPECT_EQ(a->logged("Upload rejected"), 0);
}

class TwoDevicesShortTokens : public TwoDevices {
protected:
    void SetUp() override {
        serverArgs << "--access-token-ttl" << "5";
        TwoDevices::SetUp();
    }
};

TEST_F(TwoDevicesShortTokens, ExpiredTokenReconnectsWithoutUserAction) {
    start(*a, true);
    start(*b, true);
    a->signUp(email);
    b->signIn(email);
    ASSERT_TRUE(spinFor(40000, [&] { return synced(*a) && synced(*b); })) << describe(*a) << " / " << describe(*b);
    spinMs(8000);  // past the first tokens' lifetime
    a->exec("INSERT INTO gardens (id, user_id, name) VALUES ('late', ?, 'still syncing')", {a->accountId()});
    ASSERT_TRUE(spinFor(25000, [&] { return gardenRow(*b, "late") == "still syncing/0/0/0"; }));
    EXPECT_TRUE(a->client->auth()->isSignedIn());
}

}  // namespace
}  // namespace tamrivel::test
