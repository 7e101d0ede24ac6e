#pragma once

// A signed-in account on the stand-in server, a sync database and the app's connector,
// for tests of the sync loop against a real server on loopback.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <functional>
#include <memory>

#include "devserver_process.h"
#include "harness/test_env.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/session_store.h"
#include "platform/crypt/crypt.h"
#include "platform/syncdb/sync_database.h"
#include "harness/spin.h"
#include "harness/run_task.h"
#include "services/powersync/schema.h"
#include "services/powersync/supabase_connector.h"

namespace tamrivel::test {

inline constexpr const char* kTestPassword = "correct-horse-9";

// Records the connector calls in order and forwards them.
class RecordingConnector : public syncdb::Connector {
public:
    explicit RecordingConnector(std::shared_ptr<syncdb::Connector> inner) : inner(std::move(inner)) {}

    QCoro::Task<std::optional<syncdb::Credentials>> fetchCredentials() override {
        calls.append(QStringLiteral("fetch"));
        if (noCredentials) co_return std::nullopt;
        auto fetching = inner->fetchCredentials();
        co_return co_await std::move(fetching);
    }
    void invalidateCredentials() override {
        calls.append(QStringLiteral("invalidate"));
        inner->invalidateCredentials();
    }
    QCoro::Task<void> uploadData(syncdb::SyncDatabase& db) override {
        calls.append(QStringLiteral("upload"));
        if (failUploads) throw std::runtime_error("upload refused by the test");
        if (forwardUploads == 0) co_return;  // returns as if done, completing nothing
        if (forwardUploads > 0) --forwardUploads;
        auto uploading = inner->uploadData(db);
        co_await std::move(uploading);
    }
    int count(const QString& what) const { return int(calls.count(what)); }

    std::shared_ptr<syncdb::Connector> inner;
    QStringList calls;
    bool noCredentials = false;
    bool failUploads = false;
    int forwardUploads = -1;  // how many upload calls still reach the connector; -1: all
};

// One device: its own database file, backend client and connector.
struct Device {
    Device(DevServerProcess& server, const QString& dbPath, const QString& deviceId = QStringLiteral("device-1")) {
        backend::ClientOptions o;
        o.baseUrl = server.baseUrl();
        o.apiKey = DevServerProcess::publishableKey();
        client = std::make_unique<backend::BackendClient>(o, &store);
        db = runTask(syncdb::SyncDatabase::open(dbPath, tamrivelSchema(), QStringLiteral("device-pass")));
        // The endpoint as the service's own SDK wants it, without the trailing slash.
        connector = std::make_shared<RecordingConnector>(std::make_shared<SupabaseConnector>(
            client.get(), QUrl(server.baseUrl()), [deviceId] { return deviceId; }));
        QObject::connect(db.get(), &syncdb::SyncDatabase::statusChanged, db.get(),
                         [this](const syncdb::SyncStatus& s) { statuses.append(s); });
    }
    ~Device() {
        if (db) runTask(db->disconnect());
        spinMs(50);
    }

    QString userId() const { return client->auth()->session() ? client->auth()->session()->user.id : QString(); }

    void connect() { runTask(db->connect(connector)); }
    bool waitSynced(int ms = 15000) {
        return spinFor(ms, [&] { return db->currentStatus().hasSynced; });
    }
    syncdb::Rows rows(const QString& sql, QVariantList args = {}) { return runTask(db->getAll(sql, args)); }
    qint64 count(const QString& sql, QVariantList args = {}) {
        const syncdb::Rows r = rows(sql, args);
        return r.isEmpty() ? -1 : r.first().value(0).toLongLong();
    }
    qint64 queued() { return count(QStringLiteral("SELECT COUNT(*) FROM _ts_crud")); }
    // A value of the download state (write_target, last_write_checkpoint); -1 when absent.
    qint64 state(const char* key) {
        return count(QStringLiteral("SELECT value FROM _ts_kv WHERE key = ?"), {QString::fromLatin1(key)});
    }
    qint64 bucketPosition() { return count(QStringLiteral("SELECT MAX(last_op) FROM _ts_buckets")); }
    // Uploaded, and the write checkpoint that confirms it asked for.
    bool uploadConfirmed() { return queued() == 0 && state("write_target") != kUnconfirmed; }

    static constexpr qint64 kUnconfirmed = 9223372036854775807LL;
    void exec(const QString& sql, QVariantList args = {}) { runTask(db->execute(sql, args)); }

    backend::MemorySessionStore store;
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<syncdb::SyncDatabase> db;
    std::shared_ptr<RecordingConnector> connector;
    QList<syncdb::SyncStatus> statuses;
};

inline QString uniqueEmail() {
    return QStringLiteral("u%1@example.test").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

}  // namespace tamrivel::test
