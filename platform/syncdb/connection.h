#pragma once

// One SQLite connection, used only on the thread that owns it.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

#include "platform/syncdb/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tamrivel::syncdb::detail {

// State of the write connection that its hooks and SQL functions read and write.
struct WriterState {
    QSet<QString> appTables;  // names reported in change events
    QSet<QString> changed;    // app tables touched in the open transaction
    qint64 txId = 0;          // queue transaction id of the open transaction, 0 = none yet
    bool recording = true;    // false while internal writes must not reach the queue
};

// Whether connections can be keyed (the codec is registered in this process).
bool encryptionAvailable();

class Connection {
public:
    enum class Role { Writer, Reader };

    // Opens and keys a connection to `path` and applies the connection settings.
    // Throws DatabaseError.
    static std::unique_ptr<Connection> open(const QString& path, const QString& passphrase, Role role);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }

    // Statements without arguments, several allowed.
    void exec(const QString& sql);
    // One statement; all its rows.
    Rows query(const QString& sql, const QVariantList& args = {});
    // One statement; calls `row` for each row until it returns false.
    void forEach(const QString& sql, const QVariantList& args, const std::function<bool(const Row&)>& row);
    // One statement run to its end; rows are discarded.
    ExecResult run(const QString& sql, const QVariantList& args = {});

    // --- write connection only ---
    WriterState& writer() { return *m_writer; }
    // BEGIN IMMEDIATE; starts a new queue transaction and a fresh change set.
    void begin();
    // COMMIT and return the app tables changed. On failure rolls back and throws.
    QSet<QString> commit();
    // Rolls back if a transaction is open; never throws.
    void rollback() noexcept;
    // Fails when the transaction begun earlier is no longer open (an I/O or full-disk
    // error rolls it back on its own; later statements must not run outside it).
    void requireTransaction() const;

    [[noreturn]] void fail(int rc) const;
    [[noreturn]] void fail(int rc, const QString& message) const;

    // A prepared statement of `sql` (exactly one statement), kept from an earlier use when
    // there is one: the queue and download paths run the same few statements for every
    // change, and preparing them each time cost as much as running them. Give it back with
    // releaseStatement. Throws DatabaseError.
    sqlite3_stmt* acquireStatement(const QByteArray& sql);
    void releaseStatement(const QByteArray& sql, sqlite3_stmt* statement) noexcept;

private:
    explicit Connection(sqlite3* db);
    void installWriterHooks();

    sqlite3* m_db = nullptr;
    std::unique_ptr<WriterState> m_writer;
    QHash<QByteArray, sqlite3_stmt*> m_statements;  // idle, by their text
};

}  // namespace tamrivel::syncdb::detail
