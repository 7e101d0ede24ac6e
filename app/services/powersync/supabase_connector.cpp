#include "services/powersync/supabase_connector.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QRegularExpression>

#include "platform/backend/backend_client.h"
#include "platform/backend/errors.h"
#include "services/log/app_file_logger.h"
#include "platform/clock/clock.h"

namespace tamrivel {

// A refresh that never fails: waiters resume when it ends or its time-out passes.
struct SupabaseConnector::PendingRefresh {
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
    TimerHandle timeout;

    void finish() {
        if (done) return;
        done = true;
        timeout.cancel();
        for (auto h : std::exchange(waiters, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        std::shared_ptr<PendingRefresh> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
};

SupabaseConnector::SupabaseConnector(backend::BackendClient* client, QUrl syncEndpoint,
                                     std::function<QString()> deviceId, AppFileLogger* logger)
    : m_client(client),
      m_endpoint(std::move(syncEndpoint)),
      m_deviceId(std::move(deviceId)),
      m_logger(logger ? logger : &appFileLogger()) {}

SupabaseConnector::~SupabaseConnector() = default;

bool SupabaseConnector::refreshPending() const {
    return m_pendingRefresh && !m_pendingRefresh->done;
}

QCoro::Task<std::optional<syncdb::Credentials>> SupabaseConnector::fetchCredentials() {
    if (auto pending = m_pendingRefresh) {
        PendingRefresh::Awaiter waiting{pending};
        co_await waiting;
    }
    if (!m_client) co_return std::nullopt;
    const std::optional<backend::Session>& session = m_client->auth()->session();
    if (!session || session->accessToken.isEmpty()) co_return std::nullopt;
    syncdb::Credentials creds;
    creds.endpoint = m_endpoint;
    creds.token = session->accessToken;
    creds.userId = session->user.id;
    if (session->expiresAt) creds.expiresAt = QDateTime::fromSecsSinceEpoch(*session->expiresAt);
    co_return creds;
}

void SupabaseConnector::invalidateCredentials() {
    if (!m_client) return;
    if (refreshPending()) return;  // one refresh at a time; the next fetch waits for it
    auto pending = std::make_shared<PendingRefresh>();
    std::weak_ptr<PendingRefresh> weak = pending;
    pending->timeout = Clock::instance().singleShot(kRefreshTimeoutMs, [weak] {
        if (auto p = weak.lock()) p->finish();
    });
    m_pendingRefresh = pending;
    runRefresh(pending);
}

QCoro::Task<void> SupabaseConnector::runRefresh(std::shared_ptr<PendingRefresh> pending) {
    try {
        auto refreshing = m_client->auth()->refreshSession();
        co_await std::move(refreshing);
    } catch (...) {
        // The outcome does not matter here: the next fetch hands out whatever session is left.
    }
    pending->finish();
}

std::optional<QString> SupabaseConnector::signedInUserId() const {
    if (!m_client) return std::nullopt;
    const auto& session = m_client->auth()->session();
    if (!session || session->user.id.isEmpty()) return std::nullopt;
    return session->user.id;
}

QJsonObject SupabaseConnector::withOwner(const QJsonObject& values) const {
    QJsonObject copy = values;
    const std::optional<QString> userId = signedInUserId();
    if (!userId || !copy.contains(QLatin1String("user_id"))) return copy;
    const QJsonValue owner = copy.value(QLatin1String("user_id"));
    const QString deviceId = m_deviceId ? m_deviceId() : QString();
    if (owner.isString() && ((!deviceId.isEmpty() && owner.toString() == deviceId) || owner.toString() == *userId))
        copy.insert(QStringLiteral("user_id"), *userId);
    return copy;
}

bool SupabaseConnector::isFatalCode(const QString& code) {
    static const QRegularExpression fatal(QStringLiteral("^(22...|23...|42501)$"));
    return fatal.match(code).hasMatch();
}

namespace {

QJsonObject toJson(const std::optional<syncdb::Row>& row) {
    QJsonObject out;
    if (!row) return out;
    for (qsizetype i = 0; i < row->size(); ++i) {
        const QVariant& v = row->value(i);
        out.insert(row->columnName(i), v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(v));
    }
    return out;
}

}  // namespace

void SupabaseConnector::logDiscarded(const syncdb::CrudTransaction& tx, int failedIndex, const QString& code,
                                     const QString& message) const {
    for (int i = failedIndex; i < tx.entries.size(); ++i) {
        const syncdb::CrudEntry& e = tx.entries.at(i);
        const QString change = QStringLiteral("transaction %1, change %2: %3 %4 %5")
                                   .arg(tx.transactionId)
                                   .arg(e.clientId)
                                   .arg(syncdb::crudOpName(e.op), e.table, e.id);
        if (i == failedIndex)
            m_logger->warning(QStringLiteral("Upload rejected, discarding ") + change,
                              QStringLiteral("%1 %2").arg(code, message));
        else
            m_logger->warning(QStringLiteral("Upload rejected, discarding ") + change +
                              QStringLiteral(" (with the rejected change before it)"));
    }
}

QCoro::Task<void> SupabaseConnector::send(syncdb::CrudEntry entry) {
    // Only for a signed-in user: sent without a session (after a sign-out or a refused
    // refresh) a change would be refused or silently match nothing and be lost. It stays
    // queued instead, for the next sign-in.
    constexpr auto kUser = backend::RestClient::As::SignedInUser;
    if (!signedInUserId()) throw backend::sessionMissingError();
    backend::RestClient* rest = m_client->rest();
    switch (entry.op) {
    case syncdb::CrudOp::Put: {
        QJsonObject row{{QStringLiteral("id"), entry.id}};
        const QJsonObject values = withOwner(toJson(entry.opData));
        for (auto it = values.begin(); it != values.end(); ++it) row.insert(it.key(), it.value());
        const QJsonValue body(row);
        auto upserting = rest->upsert(entry.table, body, kUser);
        co_await std::move(upserting);
        break;
    }
    case syncdb::CrudOp::Patch: {
        const QJsonObject values = withOwner(toJson(entry.opData));
        // Nothing changed (a row rewritten as it was): no request.
        if (values.isEmpty()) break;
        auto updating = rest->update(entry.table, entry.id, values, kUser);
        co_await std::move(updating);
        break;
    }
    case syncdb::CrudOp::Delete: {
        auto removing = rest->remove(entry.table, entry.id, kUser);
        co_await std::move(removing);
        break;
    }
    }
}

QCoro::Task<void> SupabaseConnector::uploadData(syncdb::SyncDatabase& database) {
    auto next = database.getNextCrudTransaction();
    const std::optional<syncdb::CrudTransaction> tx = co_await std::move(next);
    // The request that the previous call sent ahead, when it is this transaction's first.
    std::unique_ptr<Ahead> ahead = std::move(m_ahead);
    if (!tx) co_return;
    if (!m_client) throw std::runtime_error("No backend is configured for uploads");
    const bool sentAhead = ahead && ahead->database == &database && ahead->transactionId == tx->transactionId &&
                           ahead->clientId == tx->entries.first().clientId;

    std::optional<QCoro::Task<std::optional<syncdb::CrudTransaction>>> following;
    for (int i = 0; i < tx->entries.size(); ++i) {
        std::optional<QCoro::Task<void>> request;
        if (i == 0 && sentAhead) request.emplace(std::move(ahead->request));
        else request.emplace(send(tx->entries.at(i)));
        // The next transaction is read while the last request is on its way.
        if (i == tx->entries.size() - 1) following.emplace(database.getCrudTransactionAfter(*tx));
        bool discard = false;
        try {
            co_await std::move(*request);
        } catch (const backend::RestError& e) {
            if (!isFatalCode(e.code())) throw;
            logDiscarded(*tx, i, e.code(), e.message());
            discard = true;
        }
        if (discard) break;  // changes before it stay on the backend; it and the rest go
    }
    // One request per change, in queue order: the next transaction's first change goes out
    // now, while this one is marked complete, and its call takes up the answer. Not once
    // the sync loop has stopped.
    if (following) {
        std::optional<syncdb::CrudTransaction> nextTx = co_await std::move(*following);
        if (nextTx && database.currentStatus().connected && signedInUserId()) {
            auto sending = std::make_unique<Ahead>(Ahead{&database, nextTx->transactionId,
                                                         nextTx->entries.first().clientId,
                                                         send(nextTx->entries.first())});
            m_ahead = std::move(sending);
        }
    }
    auto completing = tx->complete();
    co_await std::move(completing);
}

}  // namespace tamrivel
