#pragma once

// The app's one encrypted database and the small executor every repository and store
// writes its statements on. SQL is built from a table name, an ordered value map and
// a WHERE text; values are always bound to "?" placeholders. Table names, column names
// and WHERE/ORDER BY texts are the app's own constant SQL, never user input.
//
// Repositories and stores read in one line through AppDatabase's helpers:
//     const QVariantList args{userId};
//     const DbRows rows = co_await AppDatabase::instance().readRows(kSql, args);
//
// GCC 12 and coroutines (the one note for the app; the platform layers have theirs in
// platform/syncdb/worker.h): a braced list, a braced aggregate or a lambda written
// inside a co_await expression is mishandled. A braced list there does not compile
// ("array used as initializer"); an aggregate or a lambda's captures are destroyed
// twice, which frees a QString or a shared pointer still in use. Named locals,
// function results and QStringLiteral texts are safe there, so every value list, row
// map, QueryOptions, awaiter and transaction body is a named local before the
// co_await that uses it, and the screens name the views they open in small functions
// outside their coroutines. Elsewhere a one-line "(GCC 12: see services/app_db.h)"
// marks such a place.

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "models/row.h"
#include "platform/syncdb/sync_database.h"

namespace tamrivel {

// A row as read: columns in the SELECT's order, lookup by name; converts to a
// QVariantMap for the records' fromMap.
using DbRow = syncdb::Row;
using DbRows = QList<syncdb::Row>;

struct QueryOptions {
    QStringList columns;  // empty: "*"
    QString where;
    QVariantList whereArgs;
    QString orderBy;
    std::optional<int> limit;
    std::optional<int> offset;  // used only with a limit
};

// One built statement with its arguments in order.
struct SqlStatement {
    QString sql;
    QVariantList args;
};

// The SQL building rules, shared by every operation.
namespace sql {
SqlStatement select(const QString& table, const QueryOptions& options);
// None for an empty value map; adds "id" = newUuid() at the end when the map has no "id".
std::optional<SqlStatement> insert(const QString& table, const RowValues& values);
SqlStatement update(const QString& table, const RowValues& values, const QString& where,
                    const QVariantList& whereArgs);
SqlStatement count(const QString& table, const QString& where, const QVariantList& whereArgs);
SqlStatement remove(const QString& table, const QString& where, const QVariantList& whereArgs);
}  // namespace sql

// Base of AppDb and AppTxn: the same operations on either the whole database or one
// write transaction.
class AppDbExecutorBase {
public:
    using Connection = std::variant<std::shared_ptr<syncdb::SyncDatabase>, syncdb::WriteContext>;

    const Connection& connection() const { return m_connection; }

    QCoro::Task<DbRows> rawQuery(QString sql, QVariantList arguments = {}) const;
    QCoro::Task<DbRows> query(QString table, QueryOptions options = {}) const;
    QCoro::Task<void> insert(QString table, RowValues values) const;
    // Updates the rows matching `where` (blank: all); returns how many the statement
    // matched, also when the values did not change. The count is the write's own, so a
    // write committed just before cannot make it wrong.
    QCoro::Task<int> update(QString table, RowValues values, QString where, QVariantList whereArgs) const;
    // "delete": deletes the matching rows; returns how many went.
    QCoro::Task<int> remove(QString table, QString where, QVariantList whereArgs) const;
    QCoro::Task<void> rawUpdate(QString sql, QVariantList arguments = {}) const;

protected:
    explicit AppDbExecutorBase(Connection connection) : m_connection(std::move(connection)) {}

private:
    Connection m_connection;
};

class AppTxn;
class AppBatch;

// The whole database: each statement on its own (reads on a read connection, writes
// under the write lock); transactions and batches on `syncDatabase`.
class AppDb : public AppDbExecutorBase {
public:
    explicit AppDb(std::shared_ptr<syncdb::SyncDatabase> database)
        : AppDbExecutorBase(database), syncDatabase(std::move(database)) {}

    std::shared_ptr<syncdb::SyncDatabase> syncDatabase;

    // Runs action(txn) in one write transaction: commits when it completes, rolls back
    // when it throws and rethrows the same exception.
    template <typename Fn>
    auto transaction(Fn action) const -> std::invoke_result_t<Fn&, AppTxn&>;

    AppBatch batch() const;
};

// The executor of one write transaction; exists only while the transaction's action runs.
class AppTxn : public AppDbExecutorBase {
public:
    explicit AppTxn(syncdb::WriteContext context) : AppDbExecutorBase(std::move(context)) {}
};

// Row updates queued and run together in one write transaction.
class AppBatch {
public:
    explicit AppBatch(AppDb db) : appDb(std::move(db)) {}

    AppDb appDb;
    QList<SqlStatement> operations;

    // Queues an update of one row: WHERE "id = ? AND user_id = ?", whereArgs = {id, userId}.
    void update(const QString& table, const RowValues& values, const QVariantList& whereArgs);
    // Takes the queued updates (the batch is empty at once, even if this fails) and runs
    // them in order in one write transaction; an empty batch runs none.
    QCoro::Task<void> commit();
};

// First column of the first row as an integer: none without a row, a column or a value;
// reals truncated; other values parsed from their text (none when that fails).
std::optional<qint64> firstIntValue(const DbRows& rows);
// The same cases give none; otherwise the value as text.
std::optional<QString> firstStringValue(const DbRows& rows);
// A column's value as an integer; NULL or a value that is no number gives `fallback`.
qint64 intOr(const QVariant& value, qint64 fallback);

// Each row as a record (Record::fromMap), equal times converted once.
template <typename Record>
QList<Record> recordsOf(const DbRows& rows) {
    const row::LocalTimeBatch times;
    QList<Record> list;
    list.reserve(rows.size());
    for (const DbRow& row : rows) {
        list.append(Record::fromMap(row.toVariantMap()));
    }
    return list;
}

// Owner of the opened database for the process.
class AppDatabase {
public:
    static AppDatabase& instance();
    // The app uses instance(); tests make their own to open more than once.
    AppDatabase() = default;
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    // Starts the opening without waiting for it, so that the key derivation runs on the
    // database's own thread while the caller goes on; the first use awaits that opening.
    void startOpening() { openFuture(); }

    // The opened database. The first use starts the opening; every later use awaits the
    // same one, also after it failed.
    QCoro::Task<std::shared_ptr<syncdb::SyncDatabase>> database();
    QCoro::Task<AppDb> db();

    // Reads in one line (see the note at the top): each awaits the opening and runs one
    // statement on a read connection.
    QCoro::Task<DbRows> readRows(QString sql, QVariantList args = {});
    QCoro::Task<DbRows> queryRows(QString table, QueryOptions options);
    // firstIntValue and firstStringValue of the statement's rows.
    QCoro::Task<std::optional<qint64>> readInt(QString sql, QVariantList args = {});
    QCoro::Task<std::optional<QString>> readString(QString sql, QVariantList args = {});

    // Resumes once every write queued before it has committed (an empty write
    // transaction behind them). Nothing to wait for when the database was never opened
    // or failed to open.
    QCoro::Task<void> writesDone();

    // Closes the database behind the writes queued before it (SyncDatabase::close):
    // the file at rest then holds everything, with no log beside it. Nothing to do
    // when it was never opened or failed to open.
    QCoro::Task<void> close();

    // The per-user data folder.
    static QString resolveDatabasesPath();

    static constexpr const char* kFileName = "tamrivel-sync.db";

private:
    QFuture<std::shared_ptr<syncdb::SyncDatabase>> openFuture();
    // The opened database, or null when it was never opened or failed to open.
    QCoro::Task<std::shared_ptr<syncdb::SyncDatabase>> openedOrNone();
    QCoro::Task<std::shared_ptr<syncdb::SyncDatabase>> open();

    std::optional<QFuture<std::shared_ptr<syncdb::SyncDatabase>>> m_openFuture;
};

template <typename Fn>
auto AppDb::transaction(Fn action) const -> std::invoke_result_t<Fn&, AppTxn&> {
    using TaskType = std::invoke_result_t<Fn&, AppTxn&>;
    std::shared_ptr<syncdb::SyncDatabase> database = syncDatabase;
    auto body = [action = std::move(action)](syncdb::WriteContext& context) mutable -> TaskType {
        AppTxn txn(context);
        auto task = action(txn);
        co_return co_await std::move(task);
    };
    auto task = database->writeTransaction(std::move(body));
    co_return co_await std::move(task);
}

}  // namespace tamrivel
