#pragma once

// One app instance's sync side in a test: its own data folder, preferences, database,
// user store, backend client and sync service, against the stand-in server.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <functional>
#include <memory>

#include "devserver_process.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/session_store.h"
#include "platform/crypt/crypt.h"
#include "platform/desktop/preferences.h"
#include "platform/syncdb/sync_database.h"
#include "harness/spin.h"
#include "harness/run_task.h"
#include "services/log/app_file_logger.h"
#include "services/powersync/schema.h"
#include "services/sync_service.h"
#include "services/user_store.h"

namespace tamrivel::test {

inline constexpr const char* kPassword = "correct-horse-9";

inline QCoro::Task<std::shared_ptr<syncdb::SyncDatabase>> readyDatabase(std::shared_ptr<syncdb::SyncDatabase> db) {
    co_return db;
}

// The default-garden repair, the claim and the requeue as the garden repository does
// them, on one database; the sync service calls them through its hooks.
struct GardenOps {
    static QCoro::Task<void> mergeDefaults(syncdb::WriteContext& tx, QString userId) {
        QVariantList args{userId};
        auto reading = tx.getAll(QStringLiteral("SELECT id, sessions, nectar_minutes, flowers FROM gardens "
                                                "WHERE is_default = 1 AND user_id = ? ORDER BY created_at ASC, id ASC"),
                                 args);
        const syncdb::Rows rows = co_await std::move(reading);
        for (int i = 1; i < rows.size(); ++i) {
            const QString kept = rows[0].value(0).toString();
            const QString dropped = rows[i].value(0).toString();
            QVariantList move{kept, dropped};
            auto f = tx.execute(QStringLiteral("UPDATE flowers SET garden_id = ? WHERE garden_id = ?"), move);
            co_await std::move(f);
            auto s = tx.execute(QStringLiteral("UPDATE focus_sessions SET garden_id = ? WHERE garden_id = ?"), move);
            co_await std::move(s);
            QVariantList add{rows[i].value(1).toLongLong(), rows[i].value(2).toLongLong(), rows[i].value(3).toLongLong(),
                             kept};
            auto g = tx.execute(QStringLiteral("UPDATE gardens SET sessions = sessions + ?, nectar_minutes = "
                                               "nectar_minutes + ?, flowers = flowers + ? WHERE id = ?"),
                                add);
            co_await std::move(g);
            QVariantList drop{dropped};
            auto d = tx.execute(QStringLiteral("DELETE FROM gardens WHERE id = ?"), drop);
            co_await std::move(d);
        }
    }

    static QCoro::Task<void> repairBody(syncdb::WriteContext& tx, QString userId, qint64 now) {
        auto merging = mergeDefaults(tx, userId);
        co_await std::move(merging);
        QVariantList args{userId};
        auto counting = tx.getAll(QStringLiteral("SELECT COUNT(*) FROM gardens WHERE is_default = 1 AND user_id = ?"), args);
        const syncdb::Rows rows = co_await std::move(counting);
        if (rows.first().value(0).toLongLong() != 0) {
            auto icon = tx.execute(QStringLiteral("UPDATE gardens SET icon_key = 'yard' WHERE is_default = 1 AND user_id = ?"),
                                   args);
            co_await std::move(icon);
        } else {
            QVariantList values{QUuid::createUuid().toString(QUuid::WithoutBraces), userId, now};
            auto inserting = tx.execute(
                QStringLiteral("INSERT INTO gardens (id, user_id, name, icon_key, sessions, nectar_minutes, flowers, "
                               "created_at, is_default, sort_order) VALUES (?, ?, '万花园', 'yard', 0, 0, 0, ?, 1, 0)"),
                values);
            co_await std::move(inserting);
        }
    }

    static QCoro::Task<void> flowerDefaultsIfEmpty(std::shared_ptr<syncdb::SyncDatabase> db, UserStore* users, int* calls) {
        ++*calls;
        const QString userId = users->userId();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        auto body = [userId, now](syncdb::WriteContext& tx) { return repairBody(tx, userId, now); };
        auto running = db->writeTransaction(body);
        co_await std::move(running);
    }

    static QCoro::Task<void> claimBody(syncdb::WriteContext& tx, QString from, QString to, std::shared_ptr<int> moved) {
        for (const char* table : {"gardens", "flowers", "focus_sessions"}) {
            QVariantList args{to, from};
            auto updating = tx.execute(QStringLiteral("UPDATE %1 SET user_id = ? WHERE user_id = ?").arg(table), args);
            const syncdb::ExecResult r = co_await std::move(updating);
            *moved += int(r.changes);
        }
        auto merging = mergeDefaults(tx, to);
        co_await std::move(merging);
    }

    static QCoro::Task<int> claimLocalData(std::shared_ptr<syncdb::SyncDatabase> db, QString from, QString to) {
        if (from.isEmpty() || to.isEmpty() || from == to) co_return 0;
        auto moved = std::make_shared<int>(0);
        auto body = [from, to, moved](syncdb::WriteContext& tx) { return claimBody(tx, from, to, moved); };
        auto running = db->writeTransaction(body);
        co_await std::move(running);
        co_return *moved;
    }

    static QCoro::Task<void> requeueBody(syncdb::WriteContext& tx) {
        for (const char* table : {"gardens", "flowers", "focus_sessions"}) {
            auto updating = tx.execute(QStringLiteral("UPDATE %1 SET user_id = user_id").arg(table));
            co_await std::move(updating);
        }
    }
    static QCoro::Task<void> requeueAllForUpload(std::shared_ptr<syncdb::SyncDatabase> db, int* calls) {
        ++*calls;
        auto running = db->writeTransaction([](syncdb::WriteContext& tx) { return requeueBody(tx); });
        co_await std::move(running);
    }
};

// The signed-in account as the account service reports it.
class ClientAccount : public AccountSource {
public:
    explicit ClientAccount(backend::BackendClient* client) : m_client(client) {
        QObject::connect(client->auth(), &backend::AuthClient::authStateChanged, this, [this] { emit accountChanged(); });
    }
    std::optional<QString> currentUserId() const override {
        const auto& s = m_client->auth()->session();
        if (!s) return std::nullopt;
        return s->user.id;
    }

private:
    backend::BackendClient* m_client;
};

// One app instance.
struct App {
    App(DevServerProcess& server, const QString& folder) {
        QDir().mkpath(folder);
        crypt::registerCodec();
        preferences = desktop::Preferences::load(folder + "/preferences.json");
        users = std::make_unique<UserStore>(preferences.get());
        users->load();
        backend::ClientOptions o;
        o.baseUrl = server.baseUrl();
        o.apiKey = DevServerProcess::publishableKey();
        client = std::make_unique<backend::BackendClient>(o, &sessions);
        account = std::make_unique<ClientAccount>(client.get());
        users->setAccountSource(account.get());
        db = runTask(syncdb::SyncDatabase::open(folder + "/tamrivel-sync.db", tamrivelSchema(), "pass"));
        logger = std::make_unique<AppFileLogger>(nullptr, [this](const QString& line) { logLines.append(line); });

        SyncService::Dependencies deps;
        deps.preferences = preferences.get();
        deps.database = std::bind(&readyDatabase, db);
        deps.userStore = users.get();
        deps.syncEndpoint = QUrl(server.baseUrl() + "/");
        deps.flowerDefaultsIfEmpty = std::bind(&GardenOps::flowerDefaultsIfEmpty, db, users.get(), &repairs);
        deps.requeueAllForUpload = std::bind(&GardenOps::requeueAllForUpload, db, &requeues);
        deps.claimLocalData = std::bind(&GardenOps::claimLocalData, db, std::placeholders::_1, std::placeholders::_2);
        deps.raiseGardenCounter = [this] { ++gardenCounter; };
        deps.raiseSettingsCounter = [this] { ++settingsCounter; };
        deps.sendEvent = [this](const QString& name) { events.append(name); };
        deps.print = [this](const QString& line) { printed.append(line); };
        deps.logger = logger.get();
        sync = std::make_unique<SyncService>(std::move(deps));
        sync->setBackendClient(client.get());
    }
    ~App() {
        if (db) runTask(db->disconnect());
        spinMs(30);
    }

    QString accountId() const { return client->auth()->session() ? client->auth()->session()->user.id : QString(); }
    syncdb::Rows rows(const QString& sql, QVariantList args = {}) { return runTask(db->getAll(sql, args)); }
    qint64 value(const QString& sql, QVariantList args = {}) {
        const syncdb::Rows r = rows(sql, args);
        return r.isEmpty() ? -1 : r.first().value(0).toLongLong();
    }
    void exec(const QString& sql, QVariantList args = {}) { runTask(db->execute(sql, args)); }
    qint64 queued() { return value("SELECT COUNT(*) FROM _ts_crud"); }
    void signUp(const QString& email) { runTask(client->auth()->signUp(email, kPassword)); }
    void signIn(const QString& email) { runTask(client->auth()->signInWithPassword(email, kPassword)); }
    void signOut() { runTask(client->auth()->signOut()); }
    QCoro::Task<void> repairHook() { return sync->dependencies().flowerDefaultsIfEmpty(); }
    int printedCount(const QString& line) const { return int(printed.count(line)); }
    int logged(const QString& part) const {
        int n = 0;
        for (const QString& l : logLines) n += l.contains(part);
        return n;
    }

    std::unique_ptr<desktop::Preferences> preferences;
    std::unique_ptr<UserStore> users;
    backend::MemorySessionStore sessions;
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<ClientAccount> account;
    std::shared_ptr<syncdb::SyncDatabase> db;
    std::unique_ptr<AppFileLogger> logger;
    std::unique_ptr<SyncService> sync;
    int repairs = 0;
    int requeues = 0;
    int gardenCounter = 0;
    int settingsCounter = 0;
    QStringList events;
    QStringList printed;
    QStringList logLines;
};

inline QString uniqueEmail() {
    return QStringLiteral("s%1@example.test").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

}  // namespace tamrivel::test
