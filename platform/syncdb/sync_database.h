#pragma once

// The offline-first sync client's database: one encrypted SQLite file, a write
// connection on its own thread behind a FIFO write lock, up to five read connections
// on worker threads, an upload queue kept by triggers, and a table-change stream.
//
// Every task resolves, and every signal is delivered, on the thread that called it
// (the UI thread); no SQLite handle is touched there.

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/syncdb/sync_stream.h"
#include "platform/syncdb/types.h"

namespace tamrivel::syncdb {

namespace detail {
struct TxnState;
class Connection;
class SyncLoop;

// Marks "inside this transaction's body" while its code runs on this thread, so that a
// write on the database object from there fails at once instead of waiting for the
// lock the transaction itself holds.
class BodyScope {
public:
    explicit BodyScope(const void* txn);
    ~BodyScope();
    BodyScope(const BodyScope&) = delete;
    BodyScope& operator=(const BodyScope&) = delete;

private:
    const void* m_previous;
};

template <typename T>
struct TaskResult;
template <typename T>
struct TaskResult<QCoro::Task<T>> {
    using type = T;
};
}  // namespace detail

// The statements of one write transaction, on the write connection; each sees the
// earlier ones. Valid only while the transaction's body runs.
class WriteContext {
public:
    QCoro::Task<Rows> getAll(QString sql, QVariantList args = {});
    QCoro::Task<Row> get(QString sql, QVariantList args = {});
    QCoro::Task<std::optional<Row>> getOptional(QString sql, QVariantList args = {});
    QCoro::Task<ExecResult> execute(QString sql, QVariantList args = {});

private:
    friend class SyncDatabase;
    explicit WriteContext(std::shared_ptr<detail::TxnState> txn) : m_txn(std::move(txn)) {}
    std::shared_ptr<detail::TxnState> m_txn;
};

class SyncDatabase : public QObject {
    Q_OBJECT

public:
    // Opens (or creates) the file, keys every connection with the text passphrase,
    // applies the schema and starts the connection pool. The folder must exist.
    // Requires the codec to be registered (crypt::registerCodec()).
    static QCoro::Task<std::shared_ptr<SyncDatabase>> open(QString path, Schema schema,
                                                           QString passphrase);
    ~SyncDatabase() override;

    const QString& path() const;
    const Schema& schema() const;
    // Random UUID stored in the file when it was created.
    QString clientId() const;

    // Reads on a read connection; they see every transaction committed before the call.
    QCoro::Task<Rows> getAll(QString sql, QVariantList args = {});
    // The first row; fails when there is none.
    QCoro::Task<Row> get(QString sql, QVariantList args = {});
    QCoro::Task<std::optional<Row>> getOptional(QString sql, QVariantList args = {});

    // One statement as its own write transaction.
    QCoro::Task<ExecResult> execute(QString sql, QVariantList args = {});

    // Runs fn(ctx) inside one IMMEDIATE transaction under the write lock (FIFO). fn
    // returns a QCoro::Task; its completion commits, its exception rolls back and is
    // rethrown unchanged. Queue entries and the change event exist only after commit.
    template <typename Fn>
    auto writeTransaction(Fn fn) -> std::invoke_result_t<Fn&, WriteContext&>;

    // The oldest transaction of the upload queue, or none when it is empty. The same
    // one comes back until it is completed.
    QCoro::Task<std::optional<CrudTransaction>> getNextCrudTransaction();
    // The transaction queued right after `tx` (which stays queued), or none: lets an upload
    // prepare the next one while `tx` is still on its way.
    QCoro::Task<std::optional<CrudTransaction>> getCrudTransactionAfter(CrudTransaction tx);

    // --- sync service (network half) ---
    // Starts the background sync loop with `connector` (replacing a running one) and
    // resolves once it runs. hasSynced starts false for every connection.
    QCoro::Task<void> connect(std::shared_ptr<Connector> connector);
    // Stops the sync loop, its credential request, stream and retry wait; the last
    // status event (everything false) has been delivered when it resolves, and none
    // follows until the next connect(). Resolves at once while disconnected.
    QCoro::Task<void> disconnect();
    // disconnect(), then in one write transaction deletes every row of the schema's
    // tables, the whole upload queue and all download state. The database stays usable.
    QCoro::Task<void> disconnectAndClear();
    SyncStatus currentStatus() const;

    // Stops the sync loop, waits for the writes queued before it, then closes every
    // connection: the readers, then the writer after a TRUNCATE checkpoint, so that the
    // main file holds every commit and no -wal or -shm file is left beside it. Every
    // later call fails ("database connection is not open"); a second close does nothing.
    QCoro::Task<void> close();

    // The retry delay between attempts (5 s), and the clock it runs on (the
    // process-wide clock unless set; tests drive a manual one). Set before connect().
    void setRetryDelay(int ms);
    void setClock(tamrivel::Clock& clock);

    class Private;

signals:
    // After each committed write: the app tables whose rows changed.
    void tablesChanged(const QSet<QString>& tables);
    void statusChanged(const tamrivel::syncdb::SyncStatus& status);

private:
    friend class CrudTransaction;
    friend class detail::SyncLoop;
    SyncDatabase();

    // Runs fn on the write connection in its own transaction under the write lock,
    // for the download state; the app tables it changes are reported after commit.
    QCoro::Task<void> internalWrite(std::function<void(detail::Connection&)> fn);

    QCoro::Task<std::shared_ptr<detail::TxnState>> beginWriteTransaction();
    QCoro::Task<void> finishWriteTransaction(std::shared_ptr<detail::TxnState> txn,
                                             std::exception_ptr error);
    QCoro::Task<void> completeCrudUpTo(qint64 lastClientId);
    // A transaction of this database's queue.
    CrudTransaction crudTransaction(qint64 transactionId, QList<CrudEntry> entries);
    // The id of the upload queue's first entry, or none when it is empty.
    QCoro::Task<std::optional<qint64>> queueHeadId();

    std::unique_ptr<Private> d;
};

template <typename Fn>
auto SyncDatabase::writeTransaction(Fn fn) -> std::invoke_result_t<Fn&, WriteContext&> {
    using TaskType = std::invoke_result_t<Fn&, WriteContext&>;
    using R = typename detail::TaskResult<TaskType>::type;

    // Tasks and bodies stay in named locals (GCC 12: see worker.h).
    auto beginning = beginWriteTransaction();
    auto txn = co_await std::move(beginning);
    WriteContext ctx(txn);
    std::exception_ptr error;
    if constexpr (std::is_void_v<R>) {
        try {
            auto body = [&] {
                detail::BodyScope scope(txn.get());
                return fn(ctx);
            }();
            co_await std::move(body);
        } catch (...) {
            error = std::current_exception();
        }
        auto finishing = finishWriteTransaction(std::move(txn), error);
        co_await std::move(finishing);
    } else {
        std::optional<R> result;
        try {
            auto body = [&] {
                detail::BodyScope scope(txn.get());
                return fn(ctx);
            }();
            result.emplace(co_await std::move(body));
        } catch (...) {
            error = std::current_exception();
        }
        auto finishing = finishWriteTransaction(std::move(txn), error);
        co_await std::move(finishing);
        co_return std::move(*result);
    }
}

}  // namespace tamrivel::syncdb
