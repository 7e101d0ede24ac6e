#pragma once

// The connector the sync client calls: the signed-in user's credentials for the sync
// service, a session refresh when they were refused or run out, and the upload of the
// oldest queued transaction to the backend's REST interface.

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/syncdb/sync_database.h"

namespace tamrivel {

namespace backend {
class BackendClient;
}
class AppFileLogger;

class SupabaseConnector : public syncdb::Connector {
public:
    static constexpr int kRefreshTimeoutMs = 5000;

    // `client` may be null (no backend configured): then there are never credentials.
    // `deviceId` gives the device's own user id, the owner of rows written signed out.
    SupabaseConnector(backend::BackendClient* client, QUrl syncEndpoint, std::function<QString()> deviceId,
                      AppFileLogger* logger = nullptr);
    ~SupabaseConnector() override;

    QCoro::Task<std::optional<syncdb::Credentials>> fetchCredentials() override;
    void invalidateCredentials() override;
    QCoro::Task<void> uploadData(syncdb::SyncDatabase& database) override;

    // A copy of `values` in which "user_id" becomes the signed-in user's id when it is
    // the device id (or already that id). A row of another account keeps its owner,
    // so the backend refuses it instead of the row changing hands.
    QJsonObject withOwner(const QJsonObject& values) const;

    // Database error codes that no retry can fix: class 22 (data exception), class 23
    // (integrity constraint) and 42501 (insufficient privilege, e.g. a row-level refusal).
    static bool isFatalCode(const QString& code);

    // The refresh started by the last invalidateCredentials() has ended (or there is none).
    bool refreshPending() const;

    struct PendingRefresh;

private:
    // A request sent before its transaction's uploadData call, by the call before it.
    struct Ahead {
        syncdb::SyncDatabase* database;
        qint64 transactionId;
        qint64 clientId;
        QCoro::Task<void> request;
    };

    // The REST request of one change, as the signed-in user.
    QCoro::Task<void> send(syncdb::CrudEntry entry);
    QCoro::Task<void> runRefresh(std::shared_ptr<PendingRefresh> pending);
    std::optional<QString> signedInUserId() const;
    void logDiscarded(const syncdb::CrudTransaction& tx, int failedIndex, const QString& code,
                      const QString& message) const;

    backend::BackendClient* m_client;
    QUrl m_endpoint;
    std::function<QString()> m_deviceId;
    AppFileLogger* m_logger;
    std::shared_ptr<PendingRefresh> m_pendingRefresh;
    std::unique_ptr<Ahead> m_ahead;
};

}  // namespace tamrivel
