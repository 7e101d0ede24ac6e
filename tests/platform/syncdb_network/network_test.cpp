// The sync loop against the stand-in server: downloads, uploads with write checkpoints,
// the apply gate, checksum failures, broken streams, credentials and disconnects.
#include <gtest/gtest.h>

#include "network_support.h"
#include "platform/clock/manual_clock.h"

namespace tamrivel::test {
namespace {

class SyncNetwork : public DataDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(DevServerProcess::available());
        crypt::registerCodec();
        server = std::make_unique<DevServerProcess>(serverArgs);
    }
    void TearDown() override {
        devices.clear();
        server.reset();
    }

    Device& device(const QString& name = QStringLiteral("a")) {
        devices.push_back(std::make_unique<Device>(*server, dataDir.dataHome() + "/" + name + ".db", "device-" + name));
        return *devices.back();
    }
    void signUp(Device& d) {
        email = uniqueEmail();
        const auto r = runTask(d.client->auth()->signUp(email, kTestPassword));
        ASSERT_TRUE(r.session.has_value());
    }
    void signIn(Device& d) { runTask(d.client->auth()->signInWithPassword(email, kTestPassword)); }

    QJsonObject garden(const QString& id, const QString& owner, const QString& name, int sessions = 0) {
        return QJsonObject{{"id", id}, {"user_id", owner}, {"name", name}, {"sessions", sessions},
                           {"is_default", 0}, {"created_at", 1767225600000.0}};
    }
    // Gardens g0, g1, … of `owner` with as many sessions as their number.
    QJsonArray gardens(int count, const QString& owner, const QString& name) {
        QJsonArray rows;
        for (int i = 0; i < count; ++i) rows.append(garden(QStringLiteral("g%1").arg(i), owner, name, i));
        return rows;
    }
    void serverUpsert(Device& d, const QString& table, const QJsonValue& rows) {
        runTask(d.client->rest()->upsert(table, rows));
    }
    QJsonObject serverRow(const QString& table, const QString& id) {
        for (const QJsonValue& r : server->devGet("/__dev/rows?table=" + table).array())
            if (r.toObject().value("id").toString() == id) return r.toObject();
        return {};
    }
    QString localName(Device& d, const QString& id) {
        const auto r = d.rows("SELECT name FROM gardens WHERE id = ?", {id});
        return r.isEmpty() ? QStringLiteral("<none>") : r.first().value(0).toString();
    }

    QStringList serverArgs{"--email-interval", "0", "--sync-keepalive-ms", "1000"};
    std::unique_ptr<DevServerProcess> server;
    std::vector<std::unique_ptr<Device>> devices;
    QString email;
};

TEST_F(SyncNetwork, DownloadsUploadsAndFollowsServerChanges) {
    Device& a = device();
    signUp(a);
    serverUpsert(a, "gardens", gardens(3, a.userId(), "server"));

    a.connect();
    ASSERT_TRUE(a.waitSynced());
    EXPECT_TRUE(a.db->currentStatus().connected);
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM gardens"), 3);
    EXPECT_EQ(a.rows("SELECT sessions FROM gardens WHERE id = 'g2'").first().value(0), QVariant(qlonglong(2)));
    EXPECT_EQ(a.queued(), 0) << "downloaded rows are not queued";

    // A row written signed out carries the device id; it goes up under the account.
    a.exec("INSERT INTO gardens (id, user_id, name, sessions) VALUES ('local', 'device-a', 'mine', 5)");
    ASSERT_TRUE(spinFor(15000, [&] { return serverRow("gardens", "local").value("user_id") == a.userId(); }));
    ASSERT_TRUE(spinFor(15000, [&] { return a.queued() == 0; }));
    // The write checkpoint comes back, so later downloads apply again.
    ASSERT_TRUE(spinFor(15000, [&] {
        return a.count("SELECT value FROM _ts_kv WHERE key = 'write_target'") != 9223372036854775807LL;
    }));

    // A change made elsewhere arrives; so does a deletion.
    QJsonObject changed = garden("g1", a.userId(), "renamed", 9);
    serverUpsert(a, "gardens", changed);
    ASSERT_TRUE(spinFor(15000, [&] { return localName(a, "g1") == "renamed"; }));
    runTask(a.client->rest()->remove("gardens", "g0"));
    ASSERT_TRUE(spinFor(15000, [&] { return localName(a, "g0") == "<none>"; }));
    EXPECT_EQ(localName(a, "local"), "mine");

    // A local delete goes up too.
    a.exec("DELETE FROM gardens WHERE id = 'g2'");
    ASSERT_TRUE(spinFor(15000, [&] { return serverRow("gardens", "g2").isEmpty(); }));

    // hasSynced belongs to one connection.
    runTask(a.db->disconnect());
    EXPECT_TRUE(a.db->currentStatus().hasSynced);
    a.statuses.clear();
    a.connect();
    ASSERT_FALSE(a.statuses.isEmpty());
    EXPECT_FALSE(a.statuses.first().hasSynced);
    ASSERT_TRUE(a.waitSynced());
    EXPECT_TRUE(a.db->currentStatus().lastSyncedAt.has_value());
}

TEST_F(SyncNetwork, UploadsSendOneRequestPerChangeInQueueOrder) {
    Device& a = device();
    signUp(a);
    a.exec("INSERT INTO gardens (id, user_id, name) VALUES ('r', 'device-a', '0')");
    // Thirty renames of one row, each its own transaction, and in the middle one that the
    // backend refuses (another account's row): while a change is on its way the next one is
    // prepared, never sent before it.
    for (int i = 1; i <= 30; ++i) {
        a.exec("UPDATE gardens SET name = ? WHERE id = 'r'", {QString::number(i)});
        if (i == 15) a.exec("INSERT INTO gardens (id, user_id, name) VALUES ('foreign', 'someone-else', 'x')");
    }
    a.connect();
    ASSERT_TRUE(spinFor(20000, [&] { return a.queued() == 0; }));
    EXPECT_EQ(serverRow("gardens", "r").value("name"), "30");
    EXPECT_TRUE(serverRow("gardens", "foreign").isEmpty());
    QStringList names;
    for (const QJsonValue& op : server->devGet("/__dev/ops?user_id=" + a.userId()).array()) {
        const QJsonObject o = op.toObject();
        if (o.value("object_id").toString() != "r") continue;
        names << QJsonDocument::fromJson(o.value("data").toString().toUtf8()).object().value("name").toString();
    }
    QStringList expected;
    for (int i = 0; i <= 30; ++i) expected << QString::number(i);
    EXPECT_EQ(names, expected) << "each change once, in the order it was made";
}

TEST_F(SyncNetwork, QueuedLocalChangeIsNotOverwrittenUntilConfirmed) {
    Device& a = device();
    signUp(a);
    serverUpsert(a, "gardens", garden("r", a.userId(), "start"));
    a.connect();
    ASSERT_TRUE(a.waitSynced());

    // Uploads fail for now; the local change stays queued.
    server->addFault(QJsonObject{{"path", "/rest/v1/gardens"}, {"method", "PATCH"}, {"count", -1}, {"status", 503}});
    a.exec("UPDATE gardens SET name = 'local' WHERE id = 'r'");
    ASSERT_TRUE(spinFor(10000, [&] { return a.db->currentStatus().uploadError.has_value(); }));

    // The server's older state of the row arrives meanwhile and must not win.
    Device& other = device("b");
    signIn(other);
    serverUpsert(other, "gardens", garden("r", a.userId(), "server"));
    spinMs(2500);
    EXPECT_EQ(localName(a, "r"), "local");
    EXPECT_EQ(a.queued(), 1);

    server->clearFaults();
    ASSERT_TRUE(spinFor(20000, [&] { return serverRow("gardens", "r").value("name") == "local"; }));
    ASSERT_TRUE(spinFor(15000, [&] { return a.queued() == 0 && !a.db->currentStatus().uploadError; }));
    spinMs(1000);
    EXPECT_EQ(localName(a, "r"), "local");
}

TEST_F(SyncNetwork, AWriteCheckpointOfAnotherAccountNeverOpensTheGate) {
    // Account A uploads a few changes on this install; each is confirmed by a write
    // checkpoint of A's, so the last one seen here is A's third or later.
    Device& a = device();
    signUp(a);
    a.connect();
    ASSERT_TRUE(a.waitSynced());
    for (int i = 0; i < 3; ++i) {
        a.exec("INSERT INTO gardens (id, user_id, name) VALUES (?, ?, 'a')", {QStringLiteral("a%1").arg(i), a.userId()});
        ASSERT_TRUE(spinFor(15000, [&] { return a.uploadConfirmed() && a.state("last_write_checkpoint") == a.state("write_target"); }));
    }
    const qint64 stale = a.state("last_write_checkpoint");
    ASSERT_GE(stale, 3);
    runTask(a.db->disconnect());
    runTask(a.client->auth()->signOut());

    // Account B signs in on the same install; its garden is on the server.
    Device& other = device("b");
    signUp(other);
    serverUpsert(other, "gardens", garden("r", other.userId(), "server"));
    signIn(a);
    a.connect();
    ASSERT_TRUE(spinFor(15000, [&] { return localName(a, "r") == "server"; }));

    // Replication falls behind: B's other device renames the garden, then this one does.
    server->devPost("/__dev/replication", QJsonObject{{"hold", true}});
    serverUpsert(other, "gardens", garden("r", other.userId(), "other device"));
    a.exec("UPDATE gardens SET name = 'this device' WHERE id = 'r'");
    ASSERT_TRUE(spinFor(15000, [&] { return a.uploadConfirmed(); }));
    EXPECT_LT(a.state("write_target"), stale) << "B's write checkpoints count from 1";
    // The other device's change replicates first: its checkpoint does not carry this
    // device's write checkpoint, and A's must not stand in for it.
    const qint64 before = a.bucketPosition();
    server->devPost("/__dev/replication", QJsonObject{{"release", 1}});
    ASSERT_TRUE(spinFor(15000, [&] { return a.bucketPosition() > before; }));
    spinMs(300);
    EXPECT_EQ(localName(a, "r"), "this device") << "a download reverted an edit that was not replicated yet";

    server->devPost("/__dev/replication", QJsonObject{{"hold", false}});
    ASSERT_TRUE(spinFor(15000, [&] { return a.state("last_write_checkpoint") == a.state("write_target"); }));
    spinMs(300);
    EXPECT_EQ(localName(a, "r"), "this device");
    EXPECT_EQ(serverRow("gardens", "r").value("name"), "this device");
}

TEST_F(SyncNetwork, ACheckpointWaitingForTheGateIsDroppedByTheNextOne) {
    Device& a = device();
    signUp(a);
    Device& other = device("b");
    signIn(other);
    serverUpsert(a, "gardens", garden("y", a.userId(), "v1"));
    a.connect();
    ASSERT_TRUE(spinFor(15000, [&] { return localName(a, "y") == "v1"; }));

    // The answer to the write-checkpoint request is late: the checkpoint that carries the
    // new write checkpoint arrives first, passes its checksums and waits for the gate.
    server->addFault(QJsonObject{{"path", "/write-checkpoint2.json"}, {"delay_answer_ms", 2500}});
    const qint64 seen = a.state("last_write_checkpoint");
    a.exec("INSERT INTO gardens (id, user_id, name) VALUES ('mine', ?, 'local')", {a.userId()});
    ASSERT_TRUE(spinFor(15000, [&] { return a.state("last_write_checkpoint") > seen; }));
    EXPECT_EQ(a.state("write_target"), Device::kUnconfirmed);

    // Meanwhile a newer checkpoint arrives with its data, and its completion never comes.
    server->devPost("/__dev/sync-faults", QJsonObject{{"withhold_complete", 1}});
    const qint64 before = a.bucketPosition();
    serverUpsert(other, "gardens", garden("y", a.userId(), "v2"));
    ASSERT_TRUE(spinFor(15000, [&] { return a.bucketPosition() > before; }));

    // The answer confirms the upload; the waiting checkpoint must not be applied now with
    // the newer one's rows.
    ASSERT_TRUE(spinFor(15000, [&] { return a.state("write_target") != Device::kUnconfirmed; }));
    spinMs(500);
    EXPECT_EQ(localName(a, "y"), "v1") << "rows of a checkpoint that never completed became visible";

    // The next complete checkpoint brings it all.
    serverUpsert(other, "gardens", garden("z", a.userId(), "later"));
    ASSERT_TRUE(spinFor(15000, [&] { return localName(a, "y") == "v2" && localName(a, "z") == "later"; }));
    EXPECT_EQ(localName(a, "mine"), "local");
}

TEST_F(SyncNetwork, ARecurringChecksumFaultBacksOff) {
    Device& a = device();
    signUp(a);
    serverUpsert(a, "gardens", gardens(5, a.userId(), "n"));
    server->devPost("/__dev/sync-faults", QJsonObject{{"corrupt_checksums", -1}});
    ManualClock clock;
    a.db->setClock(clock);
    a.connect();
    // A minute of the clock, half a second at a time, with time for each download.
    for (int step = 0; step < 120; ++step) {
        spinMs(25);
        clock.advance(500);
    }
    const int downloads = a.connector->count("fetch");
    EXPECT_GE(downloads, 3) << "it does try again";
    EXPECT_LE(downloads, 6) << "at once, then after 5, 10, 20 and 40 s";
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM gardens"), 0);
    ASSERT_TRUE(a.db->currentStatus().downloadError.has_value());

    // Once the server is right again the next download applies.
    server->devPost("/__dev/sync-faults", QJsonObject{{"corrupt_checksums", 0}});
    clock.advance(60000);
    ASSERT_TRUE(a.waitSynced());
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM gardens"), 5);
}

TEST_F(SyncNetwork, ChecksumMismatchDownloadsTheBucketAgain) {
    Device& a = device();
    signUp(a);
    serverUpsert(a, "gardens", gardens(20, a.userId(), "n"));
    server->devPost("/__dev/sync-faults", QJsonObject{{"corrupt_checksums", 1}});

    a.connect();
    ASSERT_TRUE(a.waitSynced());
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM gardens"), 20);
    EXPECT_EQ(a.count("SELECT SUM(sessions) FROM gardens"), 190);
    // The failed checkpoint ended its connection before anything was applied.
    int reconnects = 0;
    bool wasConnected = false;
    for (const auto& s : a.statuses) {
        if (s.connected) wasConnected = true;
        else if (wasConnected && !s.hasSynced) ++reconnects, wasConnected = false;
    }
    EXPECT_GE(reconnects, 1);
}

TEST_F(SyncNetwork, BrokenStreamResumesAndLosesNothing) {
    Device& a = device();
    signUp(a);
    QJsonArray rows;
    for (int i = 0; i < 2500; ++i) rows.append(garden(QStringLiteral("g%1").arg(i, 5, 10, QChar('0')), a.userId(), "n", 1));
    serverUpsert(a, "gardens", rows);
    // The checkpoint and the first 1000 ops, then the connection breaks.
    server->devPost("/__dev/sync-faults", QJsonObject{{"drop_after_lines", 2}});

    a.connect();
    ASSERT_TRUE(spinFor(10000, [&] { return a.db->currentStatus().downloadError.has_value(); }));
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM gardens"), 0) << "an incomplete checkpoint is never applied";
    EXPECT_EQ(a.count("SELECT last_op FROM _ts_buckets"), 1000) << "the position is the last op received";
    ASSERT_TRUE(a.waitSynced(20000));
    EXPECT_EQ(a.count("SELECT COUNT(*) FROM gardens"), 2500);
    EXPECT_FALSE(a.db->currentStatus().downloadError.has_value());
}

TEST_F(SyncNetwork, RefusedTokenIsInvalidatedBeforeTheNextFetch) {
    Device& a = device();
    signUp(a);
    server->addFault(QJsonObject{{"path", "/sync/stream"},
                                 {"count", 1},
                                 {"status", 401},
                                 {"body", QJsonObject{{"error", QJsonObject{{"code", "PSYNC_S2101"},
                                                                             {"description", "Could not verify JWT"}}}}}});
    ManualClock clock;
    a.db->setClock(clock);
    a.connect();
    ASSERT_TRUE(spinFor(10000, [&] { return a.db->currentStatus().downloadError.has_value(); }));
    const QString text = a.db->currentStatus().downloadError->message;
    EXPECT_TRUE(text.contains("401")) << text.toStdString();
    EXPECT_FALSE(text.contains(a.client->auth()->session()->accessToken)) << "no token in error texts";
    EXPECT_EQ(a.connector->calls, (QStringList{"fetch", "invalidate"}));
    ASSERT_EQ(clock.liveTimerCount(), 1);
    clock.advance(4999);
    spinMs(200);
    EXPECT_EQ(a.connector->count("fetch"), 1) << "not before the retry delay";
    clock.advance(1);
    ASSERT_TRUE(a.waitSynced());
    EXPECT_EQ(a.connector->calls.mid(0, 3), (QStringList{"fetch", "invalidate", "fetch"}));
}

TEST_F(SyncNetwork, NoCredentialsMeansDisconnectedWithoutErrorAndAskingAgain) {
    Device& a = device();
    a.connector->noCredentials = true;
    ManualClock clock;
    a.db->setClock(clock);
    a.connect();
    ASSERT_TRUE(spinFor(5000, [&] { return clock.liveTimerCount() == 1; }));
    EXPECT_EQ(a.connector->count("fetch"), 1);
    const auto s = a.db->currentStatus();
    EXPECT_FALSE(s.connected || s.connecting || s.downloadError || s.uploadError);
    clock.advance(4999);
    spinMs(200);
    EXPECT_EQ(a.connector->count("fetch"), 1);
    clock.advance(1);
    ASSERT_TRUE(spinFor(5000, [&] { return a.connector->count("fetch") == 2; }));
    for (const auto& st : a.statuses) EXPECT_FALSE(st.connecting) << "no stream was opened";
}

TEST_F(SyncNetwork, DisconnectEndsAPendingAttemptAndStaysQuiet) {
    Device& a = device();
    signUp(a);
    server->addFault(QJsonObject{{"path", "/sync/stream"}, {"count", -1}, {"delay_ms", 20000}});
    a.connect();
    ASSERT_TRUE(spinFor(5000, [&] { return a.db->currentStatus().connecting; }));
    runTask(a.db->disconnect());
    ASSERT_FALSE(a.statuses.isEmpty());
    const auto last = a.statuses.last();
    EXPECT_FALSE(last.connected || last.connecting || last.downloading || last.uploading);
    const qsizetype events = a.statuses.size();
    const int fetches = a.connector->count("fetch");
    a.exec("INSERT INTO gardens (id, user_id, name) VALUES ('x', 'device-a', 'offline')");
    spinMs(1000);
    EXPECT_EQ(a.statuses.size(), events) << "no status events while disconnected";
    EXPECT_EQ(a.connector->count("fetch"), fetches);
    EXPECT_EQ(a.connector->count("upload"), 0);
    EXPECT_EQ(a.queued(), 1) << "writes are queued while disconnected";
    server->clearFaults();
    runTask(a.db->disconnect());  // already disconnected: at once, no event
    EXPECT_EQ(a.statuses.size(), events);
}

TEST_F(SyncNetwork, FailingUploadIsRetriedAfterTheDelay) {
    Device& a = device();
    signUp(a);
    a.exec("INSERT INTO gardens (id, user_id, name) VALUES ('x', 'device-a', 'queued')");
    a.connector->failUploads = true;
    ManualClock clock;
    a.db->setClock(clock);
    a.connect();
    ASSERT_TRUE(spinFor(10000, [&] { return a.db->currentStatus().uploadError.has_value(); }));
    EXPECT_EQ(a.connector->count("upload"), 1);
    EXPECT_FALSE(a.db->currentStatus().uploading);
    ASSERT_TRUE(spinFor(2000, [&] { return clock.liveTimerCount() == 1; }));
    clock.advance(4999);
    spinMs(300);
    EXPECT_EQ(a.connector->count("upload"), 1) << "no second call before the delay";
    a.connector->failUploads = false;
    clock.advance(1);
    ASSERT_TRUE(spinFor(10000, [&] { return a.queued() == 0; }));
    EXPECT_EQ(a.connector->count("upload"), 2);
    ASSERT_TRUE(spinFor(5000, [&] { return !a.db->currentStatus().uploadError; }));
    EXPECT_EQ(serverRow("gardens", "x").value("name"), "queued");
}

TEST_F(SyncNetwork, UploadThatCompletesNothingIsDelayedAndRetried) {
    Device& a = device();
    signUp(a);
    a.exec("INSERT INTO gardens (id, user_id, name) VALUES ('x1', 'device-a', 'first')");
    a.exec("INSERT INTO gardens (id, user_id, name) VALUES ('x2', 'device-a', 'second')");
    // The first upload completes its transaction; the second returns without completing.
    a.connector->forwardUploads = 1;
    ManualClock clock;
    a.db->setClock(clock);
    a.connect();
    ASSERT_TRUE(spinFor(10000, [&] { return a.db->currentStatus().uploadError.has_value(); }));
    EXPECT_EQ(a.db->currentStatus().uploadError->message, "Delaying due to previously encountered CRUD item.");
    EXPECT_EQ(a.connector->count("upload"), 2);
    // x2's change may have gone out ahead with the first call; it stays queued until a call
    // of its own completes it.
    EXPECT_EQ(a.queued(), 1);
    EXPECT_EQ(serverRow("gardens", "x1").value("name"), "first");
    ASSERT_TRUE(spinFor(2000, [&] { return clock.liveTimerCount() == 1; }));
    clock.advance(4999);
    spinMs(300);
    EXPECT_EQ(a.connector->count("upload"), 2) << "no further call before the delay";

    a.connector->forwardUploads = -1;
    clock.advance(1);
    ASSERT_TRUE(spinFor(10000, [&] { return a.queued() == 0; }));
    ASSERT_TRUE(spinFor(5000, [&] { return !a.db->currentStatus().uploadError; }));
    EXPECT_EQ(serverRow("gardens", "x2").value("name"), "second");
}

TEST_F(SyncNetwork, ClearEmptiesEverythingAndTheNextConnectStartsOver) {
    Device& a = device();
    signUp(a);
    serverUpsert(a, "gardens", QJsonArray{garden("g1", a.userId(), "kept on the server")});
    a.connect();
    ASSERT_TRUE(a.waitSynced());
    runTask(a.db->disconnect());
    a.exec("INSERT INTO gardens (id, user_id, name) VALUES ('x', 'device-a', 'local only')");
    a.exec("INSERT INTO timer_settings (id, key, value) VALUES ('k', 'k', 'v')");

    runTask(a.db->disconnectAndClear());
    for (const char* t : {"gardens", "flowers", "focus_sessions", "timer_settings", "_ts_crud", "_ts_buckets", "_ts_oplog"})
        EXPECT_EQ(a.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
    EXPECT_FALSE(a.db->currentStatus().hasSynced);
    EXPECT_FALSE(a.db->currentStatus().lastSyncedAt.has_value());

    a.connect();
    ASSERT_TRUE(a.waitSynced());
    EXPECT_EQ(localName(a, "g1"), "kept on the server") << "downloaded again from the start";
    EXPECT_TRUE(serverRow("gardens", "x").isEmpty());
}

class SyncShortTokens : public SyncNetwork {
protected:
    void SetUp() override {
        serverArgs << "--access-token-ttl" << "6";
        SyncNetwork::SetUp();
    }
};

TEST_F(SyncShortTokens, ExpiringTokenIsRefreshedAndTheStreamRestarted) {
    Device& a = device();
    signUp(a);
    const QString firstToken = a.client->auth()->session()->accessToken;
    a.connect();
    ASSERT_TRUE(a.waitSynced());
    // The keepalive says the token runs out soon: new credentials, a new stream.
    ASSERT_TRUE(spinFor(20000, [&] {
        return a.connector->count("invalidate") >= 1 && a.connector->count("fetch") >= 2 &&
               a.client->auth()->session()->accessToken != firstToken;
    }));
    ASSERT_TRUE(spinFor(10000, [&] { return a.db->currentStatus().connected; }));
    // Well past the first token's lifetime the stream still delivers.
    spinMs(7000);
    serverUpsert(a, "gardens", QJsonArray{garden("late", a.userId(), "after refresh")});
    ASSERT_TRUE(spinFor(15000, [&] { return localName(a, "late") == "after refresh"; }));
}

}  // namespace
}  // namespace tamrivel::test
