#pragma once

// Decides when the sync client is connected (the data-sync switch is on and a user is
// signed in), turns its status into the app's SyncState and its table changes into the
// app's change counters, keeps one default garden per user while downloads arrive,
// hands the device's rows to the account that signs in, and clears or stops sync for
// account deletion. Everything runs on the UI thread.

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "platform/backend/auth_client.h"
#include "platform/syncdb/sync_database.h"
#include "services/change_counter.h"
#include "platform/clock/clock.h"

namespace tamrivel {

namespace backend {
class BackendClient;
}
namespace desktop {
class Preferences;
}
class AppFileLogger;
class SupabaseConnector;
class UserStore;

class SyncService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)
    Q_PROPERTY(tamrivel::ChangeCounter* changeCounter READ changeCounter CONSTANT)

public:
    enum class SyncState { Off, Connecting, Syncing, Synced, Error };
    Q_ENUM(SyncState)

    static constexpr const char* kEnabledKey = "data_sync_enabled";
    static constexpr const char* kRequeueVersionKey = "sync_requeue_version";
    static constexpr int kFirstSyncFallbackMs = 20000;
    static constexpr int kDefaultGardenDebounceMs = 500;

    // What the sync service uses of the rest of the app. The process-wide instance
    // takes AppEnvironment's preferences, AppDatabase's database and UserStore's ids;
    // the garden repository's operations and counters are hooked in by start-up.
    struct Dependencies {
        desktop::Preferences* preferences = nullptr;
        std::function<QCoro::Task<std::shared_ptr<syncdb::SyncDatabase>>()> database;
        UserStore* userStore = nullptr;
        QUrl syncEndpoint;
        // GardenRepository
        std::function<QCoro::Task<void>()> flowerDefaultsIfEmpty;
        std::function<QCoro::Task<void>()> requeueAllForUpload;
        std::function<QCoro::Task<int>(QString fromUserId, QString toUserId)> claimLocalData;
        std::function<void()> raiseGardenCounter;
        // Settings store
        std::function<void()> raiseSettingsCounter;
        // The settings table was emptied by clearLocalData (the first-run flag goes with it).
        std::function<void()> settingsCleared;
        // Analytics (event name)
        std::function<void(const QString&)> sendEvent;
        // Debug lines ("print") and the file log; defaults: appLog and appFileLogger().
        std::function<void(const QString&)> print;
        AppFileLogger* logger = nullptr;
    };

    static SyncService& instance();
    explicit SyncService(Dependencies deps, QObject* parent = nullptr);
    ~SyncService() override;

    // The process-wide instance's hooks (start-up sets them before init()).
    Dependencies& dependencies() { return m_deps; }

    // The backend client of the account service; null when no backend is configured.
    // Set before init().
    void setBackendClient(backend::BackendClient* client);

    // Once: reads the switch, opens the database, follows its table changes and
    // status and the authentication events, then applies the connection.
    QCoro::Task<void> init();

    bool enabled() const { return m_enabled; }
    bool canSync() const;
    bool deferDefaultGardenSeeding() const { return m_enabled && canSync() && !m_firstSyncDone; }
    SyncState state() const { return m_state; }
    int stateValue() const { return int(m_state); }
    ChangeCounter* changeCounter() { return &m_changeCounter; }
    std::optional<QString> lastError() const { return m_lastError; }
    bool firstSyncDone() const { return m_firstSyncDone; }
    SupabaseConnector* connector() const { return m_connector.get(); }

    QCoro::Task<void> applyConnection();
    QCoro::Task<void> setEnabled(bool on);
    QCoro::Task<void> clearLocalData();
    QCoro::Task<void> stopForAccountDeletion();
    QCoro::Task<void> ensureDefaultGardenIfMissing();

signals:
    void enabledChanged(bool enabled);
    void stateChanged(tamrivel::SyncService::SyncState state);

private:
    void onDatabaseChanged(const QSet<QString>& tables);
    void onStatus(const syncdb::SyncStatus& status);
    void onAuthEvent(backend::AuthClient::Event event);
    QCoro::Task<void> handleSignedIn(QString userId);
    void onFirstSync();
    QCoro::Task<void> firstSyncRepairs();
    QCoro::Task<void> connectNow();
    QCoro::Task<void> disconnectNow();
    QCoro::Task<void> startConnect(std::shared_ptr<syncdb::SyncDatabase> db);
    QCoro::Task<void> fallbackRepair();
    void reportError(const std::optional<syncdb::SyncError>& error, const QString& stackTrace = {});
    void setState(SyncState state);
    void print(const QString& line) const;
    QCoro::Task<std::shared_ptr<syncdb::SyncDatabase>> database();

    Dependencies m_deps;
    backend::BackendClient* m_client = nullptr;
    bool m_initialized = false;
    bool m_enabled = false;
    SyncState m_state = SyncState::Off;
    ChangeCounter m_changeCounter;
    std::optional<QString> m_lastError;
    std::shared_ptr<SupabaseConnector> m_connector;
    bool m_firstSyncDone = false;
    TimerHandle m_firstSyncFallbackTimer;
    TimerHandle m_defaultGardenDebounce;
    std::shared_ptr<syncdb::SyncDatabase> m_db;
    QMetaObject::Connection m_authConnection;
};

}  // namespace tamrivel
