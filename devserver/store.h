#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace tamrivel::devserver {

struct SqlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;

class Stmt {
public:
    Stmt(sqlite3* db, const std::string& sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int index, const SqlValue& value);
    Stmt& bind(int index, const std::string& value) { return bind(index, SqlValue(value)); }
    Stmt& bind(int index, const char* value) { return bind(index, SqlValue(std::string(value))); }
    Stmt& bind(int index, std::int64_t value) { return bind(index, SqlValue(value)); }
    Stmt& bindNull(int index) { return bind(index, SqlValue()); }
    Stmt& bindOpt(int index, const std::optional<std::int64_t>& v) {
        return v ? bind(index, *v) : bindNull(index);
    }
    Stmt& bindOpt(int index, const std::optional<std::string>& v) {
        return v ? bind(index, *v) : bindNull(index);
    }

    bool step();  // true while there is a row
    void run() { while (step()) {} }

    int columnCount() const;
    std::string columnName(int i) const;
    bool isNull(int i) const;
    std::int64_t integer(int i) const;
    std::string text(int i) const;
    std::optional<std::int64_t> optInteger(int i) const;
    std::optional<std::string> optText(int i) const;
    SqlValue value(int i) const;

private:
    sqlite3* m_db;
    std::string m_sql;
    sqlite3_stmt* m_stmt = nullptr;
};

// The one SQLite file of the server. Every use holds lock(): the server is small and a single
// connection under one mutex keeps every request's writes atomic with respect to the others.
class Store {
public:
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }
    sqlite3* db() { return m_db; }
    void exec(const std::string& sql);
    // One statement, prepared once and kept for the next time.
    void run(const std::string& sql);
    std::int64_t changes() const { return sqlite3_changes64(m_db); }

    // Appends one change of a synced row to its owner's op log. op is "PUT" (rowJson = the whole
    // row) or "REMOVE". Op ids grow over the whole store, so they grow for every user as well.
    std::int64_t appendOp(const std::string& userId, const std::string& op,
                          const std::string& objectType, const std::string& objectId,
                          const std::optional<std::string>& rowJson);

    // Replication as the sync service sees it: while held, new ops wait in the log
    // unreplicated; releaseOps makes the oldest `count` waiting ops (all for -1) replicated
    // and returns how many. replicatedUpTo is the op id up to which every op is replicated.
    void holdReplication(bool hold);
    bool holdingReplication() const { return m_holdReplication; }
    std::int64_t releaseOps(std::int64_t count);
    static std::int64_t replicatedUpTo(sqlite3* db);
    const std::string& path() const { return m_path; }

    // Key-value settings of this data folder (e.g. the generated JWT secret).
    std::optional<std::string> setting(const std::string& key);
    void setSetting(const std::string& key, const std::string& value);

private:
    bool hasTable(const std::string& name);
    void addColumnIfMissing(const std::string& table, const std::string& column, const std::string& declaration);

    std::string m_path;
    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
    bool m_holdReplication = false;
};

// A read-only connection of one sync stream: it reads the op log in snapshots of its own,
// without the store's lock, so that a stream never holds up the other requests' writes.
class StoreReader {
public:
    explicit StoreReader(const Store& store);
    ~StoreReader();
    StoreReader(const StoreReader&) = delete;
    StoreReader& operator=(const StoreReader&) = delete;
    sqlite3* db() { return m_db; }

    // Statements in between see one state of the store.
    class Snapshot {
    public:
        explicit Snapshot(StoreReader& reader);
        ~Snapshot();

    private:
        sqlite3* m_db;
    };

private:
    sqlite3* m_db = nullptr;
};

// Begins IMMEDIATE; rolls back unless commit() ran.
class Txn {
public:
    explicit Txn(Store& store) : m_store(store) { m_store.run("BEGIN IMMEDIATE"); }
    ~Txn() {
        if (!m_done) {
            try {
                m_store.run("ROLLBACK");
            } catch (...) {
            }
        }
    }
    void commit() {
        m_store.run("COMMIT");
        m_done = true;
    }

private:
    Store& m_store;
    bool m_done = false;
};

}  // namespace tamrivel::devserver
