#include "services/sync_service.h"

#include "platform/backend/backend_client.h"
#include "platform/desktop/preferences.h"
#include "services/app_db.h"
#include "services/app_environment.h"
#include "services/log/app_file_logger.h"
#include "services/log/app_log.h"
#include "services/powersync/supabase_connector.h"
#include "services/settings/setting_stores.h"
#include "services/user_store.h"
#include "utils/detached.h"
#include "utils/error_text.h"

namespace tamrivel {

namespace {

QCoro::Task<std::shared_ptr<syncdb::SyncDatabase>> appDatabase() {
    auto opening = AppDatabase::instance().database();
    co_return co_await std::move(opening);
}

}  // namespace

SyncService& SyncService::instance() {
    static SyncService* service = [] {
        Dependencies deps;
        deps.preferences = &AppEnvironment::instance().preferences();
        deps.database = &appDatabase;
        deps.userStore = &UserStore::instance();
        deps.syncEndpoint = QUrl(AppEnvironment::instance().config().syncEndpoint);
        deps.settingsCleared = [] { OnboardingStore::instance().settingsCleared(); };
        return new SyncService(std::move(deps));
    }();
    return *service;
}

SyncService::SyncService(Dependencies deps, QObject* parent) : QObject(parent), m_deps(std::move(deps)) {}

SyncService::~SyncService() = default;

void SyncService::setBackendClient(backend::BackendClient* client) {
    m_client = client;
}

bool SyncService::canSync() const {
    return m_client && m_client->auth()->isSignedIn();
}

void SyncService::print(const QString& line) const {
    if (m_deps.print) m_deps.print(line);
    else appLog(line);
}

QCoro::Task<std::shared_ptr<syncdb::SyncDatabase>> SyncService::database() {
    if (!m_db) {
        auto opening = m_deps.database();
        m_db = co_await std::move(opening);
    }
    co_return std::shared_ptr<syncdb::SyncDatabase>(m_db);
}

QCoro::Task<void> SyncService::init() {
    if (m_initialized) co_return;
    m_initialized = true;
    m_enabled = m_deps.preferences->getBool(QString::fromLatin1(kEnabledKey)).value_or(false);
    emit enabledChanged(m_enabled);
    auto opening = database();
    std::shared_ptr<syncdb::SyncDatabase> db = co_await std::move(opening);
    // The status arrives through the queued path like the table changes, so neither
    // handler runs inside the sync client's own call.
    QObject::connect(db.get(), &syncdb::SyncDatabase::tablesChanged, this, &SyncService::onDatabaseChanged);
    QObject::connect(db.get(), &syncdb::SyncDatabase::statusChanged, this, &SyncService::onStatus);
    if (m_client)
        m_authConnection = QObject::connect(m_client->auth(), &backend::AuthClient::authStateChanged, this,
                                            &SyncService::onAuthEvent);
    auto applying = applyConnection();
    co_await std::move(applying);
}

QCoro::Task<void> SyncService::applyConnection() {
    if (m_enabled && canSync()) {
        auto connecting = connectNow();
        co_await std::move(connecting);
    } else {
        auto disconnecting = disconnectNow();
        co_await std::move(disconnecting);
    }
}

QCoro::Task<void> SyncService::setEnabled(bool on) {
    if (on == m_enabled) co_return;
    m_deps.preferences->setBool(QString::fromLatin1(kEnabledKey), on);
    m_enabled = on;
    emit enabledChanged(on);
    auto applying = applyConnection();
    co_await std::move(applying);
    m_changeCounter.raise();
    if (on && m_deps.sendEvent) m_deps.sendEvent(QStringLiteral("sync_enabled"));
}

QCoro::Task<void> SyncService::clearLocalData() {
    m_firstSyncFallbackTimer.cancel();
    m_defaultGardenDebounce.cancel();
    auto opening = database();
    std::shared_ptr<syncdb::SyncDatabase> db = co_await std::move(opening);
    auto clearing = db->disconnectAndClear();
    co_await std::move(clearing);
    m_firstSyncDone = false;
    setState(SyncState::Off);
    if (m_deps.raiseGardenCounter) m_deps.raiseGardenCounter();
    if (m_deps.raiseSettingsCounter) m_deps.raiseSettingsCounter();
    if (m_deps.settingsCleared) m_deps.settingsCleared();
    m_changeCounter.raise();
}

QCoro::Task<void> SyncService::stopForAccountDeletion() {
    if (m_enabled) {
        auto disabling = setEnabled(false);
        co_await std::move(disabling);
    } else {
        auto disconnecting = disconnectNow();
        co_await std::move(disconnecting);
    }
}

QCoro::Task<void> SyncService::ensureDefaultGardenIfMissing() {
    try {
        auto opening = database();
        std::shared_ptr<syncdb::SyncDatabase> db = co_await std::move(opening);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM gardens WHERE user_id = ? AND is_default = 1");
        QVariantList args;
        args << (m_deps.userStore ? m_deps.userStore->userId() : QString());
        auto counting = db->getAll(sql, args);
        const syncdb::Rows rows = co_await std::move(counting);
        const qint64 count = rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
        if (count == 1) co_return;
        if (m_deps.flowerDefaultsIfEmpty) {
            auto repairing = m_deps.flowerDefaultsIfEmpty();
            co_await std::move(repairing);
        }
    } catch (const std::exception& e) {
        print(QStringLiteral("Ensure default garden failed: ") + QString::fromUtf8(e.what()));
    }
}

void SyncService::onDatabaseChanged(const QSet<QString>& tables) {
    if (tables.contains(QStringLiteral("gardens")) || tables.contains(QStringLiteral("flowers")) ||
        tables.contains(QStringLiteral("focus_sessions"))) {
        if (m_deps.raiseGardenCounter) m_deps.raiseGardenCounter();
    }
    if (tables.contains(QStringLiteral("timer_settings")) && m_deps.raiseSettingsCounter) m_deps.raiseSettingsCounter();
    if (tables.contains(QStringLiteral("gardens"))) {
        m_defaultGardenDebounce = Clock::instance().singleShot(kDefaultGardenDebounceMs, [this] {
            m_defaultGardenDebounce = TimerHandle();
            detachedWrite(ensureDefaultGardenIfMissing(), QStringLiteral("Default garden check"));
        });
    }
}

void SyncService::onStatus(const syncdb::SyncStatus& status) {
    reportError(status.downloadError ? status.downloadError : status.uploadError);
    if (status.downloadError || status.uploadError) setState(SyncState::Error);
    else if (!status.connected) setState(SyncState::Connecting);
    else if (status.downloading || status.uploading || !status.hasSynced) setState(SyncState::Syncing);
    else setState(SyncState::Synced);
    if (status.hasSynced) onFirstSync();
}

void SyncService::onFirstSync() {
    if (m_firstSyncDone) return;
    m_firstSyncDone = true;
    m_firstSyncFallbackTimer.cancel();
    detachedWrite(firstSyncRepairs(), QStringLiteral("First sync repairs"));
}

QCoro::Task<void> SyncService::firstSyncRepairs() {
    try {
        if (m_deps.flowerDefaultsIfEmpty) {
            auto repairing = m_deps.flowerDefaultsIfEmpty();
            co_await std::move(repairing);
        }
    } catch (const std::exception& e) {
        print(QStringLiteral("Ensure default garden (after first sync) failed: ") + QString::fromUtf8(e.what()));
    }
    const QString key = QString::fromLatin1(kRequeueVersionKey);
    const qint64 version = m_deps.preferences->getInt(key).value_or(0);
    if (version > 1) co_return;
    try {
        if (m_deps.requeueAllForUpload) {
            auto requeueing = m_deps.requeueAllForUpload();
            co_await std::move(requeueing);
        }
        m_deps.preferences->setInt(key, 2);
        print(QStringLiteral("Requeued local rows for upload (v2)"));
    } catch (const std::exception& e) {
        print(QStringLiteral("Requeue local rows failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> SyncService::connectNow() {
    auto opening = database();
    std::shared_ptr<syncdb::SyncDatabase> db = co_await std::move(opening);
    if (db->currentStatus().connected) co_return;
    if (!m_connector) {
        UserStore* users = m_deps.userStore;
        m_connector = std::make_shared<SupabaseConnector>(
            m_client, m_deps.syncEndpoint, [users] { return users ? users->deviceId() : QString(); }, m_deps.logger);
    }
    setState(SyncState::Connecting);
    startConnect(db);
    m_firstSyncFallbackTimer = Clock::instance().singleShot(kFirstSyncFallbackMs, [this] {
        m_firstSyncFallbackTimer = TimerHandle();
        if (m_firstSyncDone) return;
        print(QStringLiteral("First sync is slow, ensuring default garden locally"));
        fallbackRepair();
    });
}

QCoro::Task<void> SyncService::startConnect(std::shared_ptr<syncdb::SyncDatabase> db) {
    try {
        auto connecting = db->connect(m_connector);
        co_await std::move(connecting);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        reportError(syncdb::SyncError{errorText(error), error}, QStringLiteral("SyncService::connect"));
        setState(SyncState::Error);
    }
}

QCoro::Task<void> SyncService::fallbackRepair() {
    try {
        if (m_deps.flowerDefaultsIfEmpty) {
            auto repairing = m_deps.flowerDefaultsIfEmpty();
            co_await std::move(repairing);
        }
    } catch (const std::exception& e) {
        print(QStringLiteral("Ensure default garden (") + QStringLiteral("after sync timeout") +
              QStringLiteral(") failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> SyncService::disconnectNow() {
    auto opening = database();
    std::shared_ptr<syncdb::SyncDatabase> db = co_await std::move(opening);
    auto disconnecting = db->disconnect();
    co_await std::move(disconnecting);
    m_firstSyncDone = false;
    m_firstSyncFallbackTimer.cancel();
    m_defaultGardenDebounce.cancel();
    setState(SyncState::Off);
}

void SyncService::onAuthEvent(backend::AuthClient::Event event) {
    using Event = backend::AuthClient::Event;
    if (event == Event::SignedIn || event == Event::PasswordRecovery) {
        const auto& session = m_client ? m_client->auth()->session() : std::nullopt;
        if (session && !session->user.id.isEmpty())
            detachedWrite(handleSignedIn(session->user.id), QStringLiteral("Sync sign-in handling"));
    } else if (event == Event::SignedOut) {
        detached(applyConnection(), QStringLiteral("Sync sign-out handling"));
    }
}

QCoro::Task<void> SyncService::handleSignedIn(QString userId) {
    const QString deviceId = m_deps.userStore ? m_deps.userStore->deviceId() : QString();
    int moved = 0;
    if (m_deps.claimLocalData) {
        auto claiming = m_deps.claimLocalData(deviceId, userId);
        moved = co_await std::move(claiming);
    }
    print(QStringLiteral("Claimed %1 local rows to %2 before sync").arg(moved).arg(userId));
    if (m_deps.userStore) m_deps.userStore->syncWithAuth();
    if (m_deps.flowerDefaultsIfEmpty) {
        auto repairing = m_deps.flowerDefaultsIfEmpty();
        co_await std::move(repairing);
    }
    auto applying = applyConnection();
    co_await std::move(applying);
}

void SyncService::reportError(const std::optional<syncdb::SyncError>& error, const QString& stackTrace) {
    if (!error) {
        m_lastError.reset();
        return;
    }
    const QString text = error->message.trimmed();
    if (m_lastError && *m_lastError == text) return;
    m_lastError = text;
    AppFileLogger* logger = m_deps.logger ? m_deps.logger : &appFileLogger();
    logger->error(QStringLiteral("数据同步失败"), text,
                  stackTrace.isEmpty() ? std::optional<QString>() : std::optional<QString>(stackTrace));
}

void SyncService::setState(SyncState state) {
    if (m_state == state) return;
    m_state = state;
    emit stateChanged(state);
}

}  // namespace tamrivel
