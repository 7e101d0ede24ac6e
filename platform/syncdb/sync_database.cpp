#include "platform/syncdb/sync_database.h"

#include <QMetaObject>

#include <functional>

#include <sqlite3.h>

#include "platform/syncdb/connection.h"
#include "platform/syncdb/schema_sql.h"
#include "platform/syncdb/worker.h"

namespace tamrivel::syncdb {

using detail::Connection;
using detail::OnEachWorker;
using detail::OnWorker;
using detail::Worker;

namespace {
constexpr int kReadConnections = 5;

// The one way this file awaits its workers: the awaiter and the function it runs are
// named locals here, never written inside a co_await (GCC 12: see worker.h). Callers
// hand over named functions or values.
template <typename T>
QCoro::Task<T> onWorker(Worker& worker, std::function<T(Connection&)> fn,
                        typename OnWorker<T>::Marker marker = OnWorker<T>::Marker::Inherit) {
    OnWorker<T> call(worker, std::move(fn), marker);
    co_return co_await call;
}

QCoro::Task<void> onEachWorker(std::vector<Worker*> workers, std::function<void(Worker&)> fn) {
    OnEachWorker call(std::move(workers), std::move(fn));
    co_await call;
}

std::optional<Row> firstRow(Connection& c, const QString& sql, const QVariantList& args) {
    std::optional<Row> first;
    c.forEach(sql, args, [&](const Row& r) {
        first = r;
        return false;
    });
    return first;
}

// A read on `worker`; inside the write transaction when `inTransaction`.
QCoro::Task<Rows> queryOn(Worker& worker, QString sql, QVariantList args, bool inTransaction) {
    std::function<Rows(Connection&)> query = [sql, args, inTransaction](Connection& c) {
        if (inTransaction) c.requireTransaction();
        return c.query(sql, args);
    };
    return onWorker(worker, std::move(query));
}

QCoro::Task<std::optional<Row>> firstRowOn(Worker& worker, QString sql, QVariantList args, bool inTransaction) {
    std::function<std::optional<Row>(Connection&)> query = [sql, args, inTransaction](Connection& c) {
        if (inTransaction) c.requireTransaction();
        return firstRow(c, sql, args);
    };
    return onWorker(worker, std::move(query));
}

// Runs `body` in a transaction of its own that the upload queue does not record:
// committed when it returns, rolled back when it throws. The app tables it changed.
QSet<QString> commitUnrecorded(Connection& c, const std::function<void()>& body) {
    c.begin();
    c.writer().recording = false;
    try {
        body();
    } catch (...) {
        c.writer().recording = true;
        c.rollback();
        throw;
    }
    c.writer().recording = true;
    return c.commit();
}
}  // namespace

namespace detail {
struct TxnState {
    SyncDatabase::Private* d = nullptr;
    WriteLock::Guard guard;
    bool open = true;
};
}  // namespace detail

class SyncDatabase::Private {
public:
    SyncDatabase* q = nullptr;
    QString path;
    Schema schema;
    QString clientId;
    std::unique_ptr<Worker> writer;
    std::vector<std::unique_ptr<Worker>> readers;
    detail::WriteLock lock;
    std::shared_ptr<detail::SyncLoop> loop;
    // The queue's first transactions (up to two) as the last complete() left them, so that
    // the upload loop needs no read between two changes. Only complete() and writes of the
    // app or a clear can remove entries; an append never changes the transactions before
    // it. Every write but complete() and the download's drops them once it holds the lock.
    QList<CrudTransaction> queueHead;

    Worker& reader() {
        Worker* best = readers.front().get();
        for (const auto& r : readers) {
            if (r->pending() < best->pending()) best = r.get();
        }
        return *best;
    }

    // Called on the writer thread right after a commit: the event reaches the UI
    // thread after the data is visible and in commit order.
    void postChanges(QSet<QString> tables) {
        if (tables.isEmpty()) return;
        SyncDatabase* self = q;
        QMetaObject::invokeMethod(
            q, [self, tables = std::move(tables)] { emit self->tablesChanged(tables); }, Qt::QueuedConnection);
    }

    // A write transaction of the client's own under the write lock, never recorded in the
    // upload queue: queue bookkeeping and clear now, the download apply and the
    // write-checkpoint update with the network half. The change event names the app
    // tables the statements touched plus those `fn` returns.
    QCoro::Task<void> internalWrite(std::function<QSet<QString>(Connection&)> fn, bool touchesQueue = false) {
        checkNotInsideBody();
        auto guard = co_await lock.acquire();
        if (touchesQueue) queueHead.clear();
        Private* self = this;
        std::function<void(Connection&)> write = [self, fn](Connection& c) {
            QSet<QString> named;
            QSet<QString> changed = commitUnrecorded(c, [&] { named = fn(c); });
            self->postChanges(changed.unite(named));
        };
        co_await onWorker(*writer, std::move(write));
    }

    // A write on the database object from inside a transaction body would wait for the
    // lock that the body's own transaction holds.
    static void checkNotInsideBody() {
        if (detail::currentBody())
            throw DatabaseError(SQLITE_MISUSE,
                                "A write on the database was started inside a write transaction; use the "
                                "transaction's context instead");
    }
};

SyncDatabase::SyncDatabase() : d(std::make_unique<Private>()) {
    d->q = this;
    qRegisterMetaType<QSet<QString>>("QSet<QString>");
    qRegisterMetaType<SyncStatus>("tamrivel::syncdb::SyncStatus");
}

SyncDatabase::~SyncDatabase() {
    if (d->loop) {
        d->loop->statusSink = nullptr;
        d->loop->stop();
        d->loop.reset();
    }
    // Workers finish what was posted, close their connections and join.
    d->readers.clear();
    d->writer.reset();
}

QCoro::Task<std::shared_ptr<SyncDatabase>> SyncDatabase::open(QString path, Schema schema, QString passphrase) {
    if (!detail::encryptionAvailable()) throw DatabaseError(SQLITE_ERROR, kEncryptionUnavailableMessage);
    detail::validateSchema(schema);

    std::shared_ptr<SyncDatabase> db(new SyncDatabase);
    Private* d = db->d.get();
    d->path = path;
    d->schema = schema;

    d->writer = std::make_unique<Worker>(std::string("syncdb-writer"));
    std::vector<Worker*> writerOnly{d->writer.get()};
    const QStringList tables = schema.tableNames();
    std::function<void(Worker&)> openWriter = [path, passphrase, tables](Worker& w) {
        w.connection = Connection::open(path, passphrase, Connection::Role::Writer);
        w.connection->writer().appTables = QSet<QString>(tables.begin(), tables.end());
    };
    co_await onEachWorker(writerOnly, std::move(openWriter));
    std::function<QString(Connection&)> apply = [schema](Connection& c) { return detail::applySchema(c, schema); };
    d->clientId = co_await onWorker(*d->writer, std::move(apply));

    std::vector<Worker*> readers;
    for (int i = 0; i < kReadConnections; ++i) {
        d->readers.push_back(std::make_unique<Worker>(std::string("syncdb-read-") + std::to_string(i)));
        readers.push_back(d->readers.back().get());
    }
    std::function<void(Worker&)> openReader = [path, passphrase](Worker& w) {
        w.connection = Connection::open(path, passphrase, Connection::Role::Reader);
    };
    co_await onEachWorker(std::move(readers), std::move(openReader));

    d->loop = std::make_shared<detail::SyncLoop>(db.get());
    SyncDatabase* raw = db.get();
    d->loop->statusSink = [raw](const SyncStatus& status) { emit raw->statusChanged(status); };
    QObject::connect(raw, &SyncDatabase::tablesChanged, d->loop.get(),
                     [loop = d->loop.get()](const QSet<QString>& tables) { loop->onTablesChanged(tables); });
    co_return db;
}

const QString& SyncDatabase::path() const {
    return d->path;
}

const Schema& SyncDatabase::schema() const {
    return d->schema;
}

QString SyncDatabase::clientId() const {
    return d->clientId;
}

QCoro::Task<Rows> SyncDatabase::getAll(QString sql, QVariantList args) {
    co_return co_await queryOn(d->reader(), std::move(sql), std::move(args), false);
}

namespace {
Row requireRow(std::optional<Row> row) {
    if (!row) throw DatabaseError(SQLITE_NOTFOUND, "The query returned no rows");
    return std::move(*row);
}
}  // namespace

QCoro::Task<Row> SyncDatabase::get(QString sql, QVariantList args) {
    auto task = getOptional(std::move(sql), std::move(args));
    std::optional<Row> row = co_await std::move(task);
    co_return requireRow(std::move(row));
}

QCoro::Task<std::optional<Row>> SyncDatabase::getOptional(QString sql, QVariantList args) {
    co_return co_await firstRowOn(d->reader(), std::move(sql), std::move(args), false);
}

QCoro::Task<ExecResult> SyncDatabase::execute(QString sql, QVariantList args) {
    Private::checkNotInsideBody();
    auto guard = co_await d->lock.acquire();
    d->queueHead.clear();
    Private* dd = d.get();
    std::function<ExecResult(Connection&)> write = [dd, sql, args](Connection& c) {
        c.begin();
        ExecResult result;
        try {
            result = c.run(sql, args);
        } catch (...) {
            c.rollback();
            throw;
        }
        dd->postChanges(c.commit());
        return result;
    };
    co_return co_await onWorker(*d->writer, std::move(write));
}

QCoro::Task<std::shared_ptr<detail::TxnState>> SyncDatabase::beginWriteTransaction() {
    Private::checkNotInsideBody();
    auto txn = std::make_shared<detail::TxnState>();
    txn->d = d.get();
    txn->guard = co_await d->lock.acquire();
    d->queueHead.clear();
    std::function<void(Connection&)> begin = [](Connection& c) { c.begin(); };
    co_await onWorker(*d->writer, std::move(begin));
    co_return txn;
}

QCoro::Task<void> SyncDatabase::finishWriteTransaction(std::shared_ptr<detail::TxnState> txn,
                                                       std::exception_ptr error) {
    txn->open = false;
    if (error) {
        std::function<void(Connection&)> rollback = [](Connection& c) { c.rollback(); };
        co_await onWorker(*d->writer, std::move(rollback), OnWorker<void>::Marker::Clear);
        txn->guard.release();
        std::rethrow_exception(error);
    }
    Private* dd = d.get();
    try {
        std::function<void(Connection&)> commit = [dd](Connection& c) { dd->postChanges(c.commit()); };
        co_await onWorker(*d->writer, std::move(commit), OnWorker<void>::Marker::Clear);
    } catch (...) {
        txn->guard.release();
        throw;
    }
    txn->guard.release();
}

// --- WriteContext ---

namespace {
const std::shared_ptr<detail::TxnState>& requireOpen(const std::shared_ptr<detail::TxnState>& txn) {
    if (!txn || !txn->open)
        throw DatabaseError(SQLITE_MISUSE, "The write transaction of this context has already finished");
    return txn;
}
}  // namespace

QCoro::Task<Rows> WriteContext::getAll(QString sql, QVariantList args) {
    auto txn = requireOpen(m_txn);
    co_return co_await queryOn(*txn->d->writer, std::move(sql), std::move(args), true);
}

QCoro::Task<Row> WriteContext::get(QString sql, QVariantList args) {
    auto task = getOptional(std::move(sql), std::move(args));
    std::optional<Row> row = co_await std::move(task);
    co_return requireRow(std::move(row));
}

QCoro::Task<std::optional<Row>> WriteContext::getOptional(QString sql, QVariantList args) {
    auto txn = requireOpen(m_txn);
    co_return co_await firstRowOn(*txn->d->writer, std::move(sql), std::move(args), true);
}

QCoro::Task<ExecResult> WriteContext::execute(QString sql, QVariantList args) {
    auto txn = requireOpen(m_txn);
    std::function<ExecResult(Connection&)> run = [sql, args](Connection& c) {
        c.requireTransaction();
        return c.run(sql, args);
    };
    co_return co_await onWorker(*txn->d->writer, std::move(run));
}

// --- Upload queue ---

namespace {
struct QueueHead {
    qint64 transactionId = 0;
    QList<CrudEntry> entries;
};

// The oldest transaction of the queue after the entry `afterId` with the values of its
// data, in one statement that stops at the first entry of the next transaction.
std::optional<QueueHead> readQueueHead(Connection& c, qint64 afterId = 0) {
    std::optional<QueueHead> head;
    c.forEach(QStringLiteral("SELECT q.id, q.tx_id, q.op, q.tbl, q.row_id, q.data IS NULL, j.key, j.value "
                             "FROM _ts_crud q LEFT JOIN json_each(q.data) j WHERE q.id > ? ORDER BY q.id"),
              {afterId}, [&](const Row& r) {
                  const qint64 clientId = r.value(0).toLongLong();
                  const qint64 txId = r.value(1).toLongLong();
                  if (!head) {
                      head.emplace();
                      head->transactionId = txId;
                  } else if (txId != head->transactionId) {
                      return false;
                  }
                  if (head->entries.isEmpty() || head->entries.last().clientId != clientId) {
                      CrudEntry e;
                      e.clientId = clientId;
                      e.transactionId = txId;
                      const QString op = r.value(2).toString();
                      e.op = op == QLatin1String("PUT")     ? CrudOp::Put
                             : op == QLatin1String("PATCH") ? CrudOp::Patch
                                                            : CrudOp::Delete;
                      e.table = r.value(3).toString();
                      e.id = r.value(4).toString();
                      if (r.value(5).toLongLong() == 0) e.opData = Row();
                      head->entries.append(std::move(e));
                  }
                  // One row per key of the data; none (a NULL key) for empty or missing data.
                  if (!r.value(6).isNull()) head->entries.last().opData->append(r.value(6).toString(), r.value(7));
                  return true;
              });
    return head;
}

QCoro::Task<std::optional<QueueHead>> queueHeadOn(Worker& worker, qint64 afterId) {
    std::function<std::optional<QueueHead>(Connection&)> read = [afterId](Connection& c) {
        return readQueueHead(c, afterId);
    };
    return onWorker(worker, std::move(read));
}
}  // namespace

CrudTransaction SyncDatabase::crudTransaction(qint64 transactionId, QList<CrudEntry> entries) {
    CrudTransaction tx;
    tx.transactionId = transactionId;
    tx.entries = std::move(entries);
    tx.m_db = this;
    return tx;
}

QCoro::Task<std::optional<CrudTransaction>> SyncDatabase::getNextCrudTransaction() {
    // Copies: QCoro moves from an lvalue handed to co_return, which would empty the cache.
    if (!d->queueHead.isEmpty()) co_return CrudTransaction(d->queueHead.first());
    std::optional<QueueHead> head = co_await queueHeadOn(d->reader(), 0);
    if (!head) co_return std::nullopt;
    co_return crudTransaction(head->transactionId, std::move(head->entries));
}

QCoro::Task<std::optional<CrudTransaction>> SyncDatabase::getCrudTransactionAfter(CrudTransaction tx) {
    if (tx.entries.isEmpty()) co_return std::nullopt;
    const qint64 last = tx.entries.last().clientId;
    if (d->queueHead.size() > 1 && d->queueHead.first().entries.last().clientId == last)
        co_return CrudTransaction(d->queueHead.at(1));
    std::optional<QueueHead> head = co_await queueHeadOn(d->reader(), last);
    if (!head) co_return std::nullopt;
    co_return crudTransaction(head->transactionId, std::move(head->entries));
}

QCoro::Task<void> CrudTransaction::complete() const {
    if (!m_db || entries.isEmpty())
        throw DatabaseError(SQLITE_MISUSE, "This transaction did not come from a database's upload queue");
    SyncDatabase* db = m_db;
    const qint64 last = entries.last().clientId;
    auto task = db->completeCrudUpTo(last);
    co_await std::move(task);
}

QCoro::Task<void> SyncDatabase::completeCrudUpTo(qint64 lastClientId) {
    Private::checkNotInsideBody();
    auto guard = co_await d->lock.acquire();
    // The transaction after this one is known already when it is the cached second: no
    // write came in between (each drops the cache), so only the one after it is read.
    std::optional<QueueHead> known;
    if (d->queueHead.size() > 1 && d->queueHead.first().entries.last().clientId == lastClientId) {
        CrudTransaction second = d->queueHead.takeAt(1);
        known = QueueHead{second.transactionId, std::move(second.entries)};
    }
    d->queueHead.clear();
    std::function<QList<QueueHead>(Connection&)> complete = [lastClientId, known](Connection& c) {
        // Internal tables only: no change event.
        commitUnrecorded(c, [&] {
            c.run(QStringLiteral("DELETE FROM _ts_crud WHERE id <= ?"), {lastClientId});
            // Mostly unconfirmed already (every queued write made it so): then no page changes.
            c.run(QStringLiteral("UPDATE _ts_kv SET value = ?1 WHERE key = 'write_target' AND value IS NOT ?1"),
                  {detail::kUnconfirmedTarget});
        });
        // Still under the write lock: nothing can change the queue before the cache is set.
        // The one after the head too, which the next upload sends while this one completes.
        QList<QueueHead> ahead;
        if (known) {
            ahead.append(*known);
            if (std::optional<QueueHead> next = readQueueHead(c, known->entries.last().clientId))
                ahead.append(std::move(*next));
        } else if (std::optional<QueueHead> head = readQueueHead(c)) {
            const qint64 end = head->entries.last().clientId;
            ahead.append(std::move(*head));
            if (std::optional<QueueHead> next = readQueueHead(c, end)) ahead.append(std::move(*next));
        }
        return ahead;
    };
    QList<QueueHead> ahead = co_await onWorker(*d->writer, std::move(complete));
    for (QueueHead& head : ahead) d->queueHead.append(crudTransaction(head.transactionId, std::move(head.entries)));
}

QCoro::Task<std::optional<qint64>> SyncDatabase::queueHeadId() {
    if (!d->queueHead.isEmpty()) co_return d->queueHead.first().entries.first().clientId;
    std::function<std::optional<qint64>(Connection&)> read = [](Connection& c) -> std::optional<qint64> {
        const QVariant id = c.query(QStringLiteral("SELECT MIN(id) FROM _ts_crud")).value(0).value(0);
        if (id.isNull()) return std::nullopt;
        return id.toLongLong();
    };
    co_return co_await onWorker(d->reader(), std::move(read));
}

// --- Sync service ---

QCoro::Task<void> SyncDatabase::connect(std::shared_ptr<Connector> connector) {
    if (!connector) throw DatabaseError(SQLITE_MISUSE, "connect() needs a connector");
    if (!d->writer || !d->loop) throw DatabaseError(SQLITE_MISUSE, "The database is not open");
    d->loop->start(std::move(connector));
    co_return;
}

QCoro::Task<void> SyncDatabase::disconnect() {
    if (d->loop) d->loop->stop();
    co_return;
}

void SyncDatabase::setRetryDelay(int ms) {
    d->loop->setRetryDelay(ms);
}

void SyncDatabase::setClock(tamrivel::Clock& clock) {
    d->loop->setClock(&clock);
}

QCoro::Task<void> SyncDatabase::internalWrite(std::function<void(detail::Connection&)> fn) {
    auto task = d->internalWrite([fn](Connection& c) {
        fn(c);
        return QSet<QString>();
    });
    co_await std::move(task);
}

QCoro::Task<void> SyncDatabase::disconnectAndClear() {
    auto stopping = disconnect();
    co_await std::move(stopping);
    const QStringList statements = detail::clearStatements(d->schema);
    const QStringList tables = d->schema.tableNames();
    auto clearing = d->internalWrite(
        [statements, tables](Connection& c) {
            for (const QString& sql : statements) c.run(sql);
            // A clear names every table, whether or not it held rows.
            return QSet<QString>(tables.begin(), tables.end());
        },
        true);
    co_await std::move(clearing);
    d->loop->resetSynced();
}

QCoro::Task<void> SyncDatabase::close() {
    if (d->loop) d->loop->stop();
    // Behind every write already queued. A write after the close still gets the lock
    // and fails at once for want of a connection.
    auto guard = co_await d->lock.acquire();
    d->queueHead.clear();
    std::vector<Worker*> readers;
    for (const auto& reader : d->readers) readers.push_back(reader.get());
    std::function<void(Worker&)> closeReader = [](Worker& w) { w.connection.reset(); };
    co_await onEachWorker(std::move(readers), std::move(closeReader));
    // The last connection to close removes the log; the checkpoint first moves every
    // page into the main file, and a failure to do so is reported.
    std::vector<Worker*> writerOnly{d->writer.get()};
    std::function<void(Worker&)> closeWriter = [](Worker& w) {
        if (!w.connection) return;
        std::unique_ptr<Connection> connection = std::move(w.connection);
        const Rows result = connection->query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (!result.isEmpty() && result.first().value(0).toInt() != 0)
            throw DatabaseError(SQLITE_BUSY, "The log could not be moved into the database file");
    };
    co_await onEachWorker(std::move(writerOnly), std::move(closeWriter));
}

SyncStatus SyncDatabase::currentStatus() const {
    return d->loop ? d->loop->status() : SyncStatus{};
}

}  // namespace tamrivel::syncdb
