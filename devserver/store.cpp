#include "store.h"

#include "crypto.h"
#include "json_util.h"
#include "tables.h"

#include <limits>
#include <map>
#include <utility>

namespace tamrivel::devserver {

namespace {
// Prepared statements kept per connection for reuse: preparing the same few statements
// again for every request was a fifth of the server's time. A statement in use is taken
// out, so two uses of one text at once each get their own.
struct StatementCache {
    std::mutex mutex;
    std::map<std::pair<sqlite3*, std::string>, sqlite3_stmt*> idle;
    std::map<sqlite3*, std::size_t> counts;
};
constexpr std::size_t kCachedPerConnection = 256;

StatementCache& statementCache() {
    static StatementCache cache;
    return cache;
}

sqlite3_stmt* takeCached(sqlite3* db, const std::string& sql) {
    StatementCache& cache = statementCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.idle.find({db, sql});
    if (it == cache.idle.end())
        return nullptr;
    sqlite3_stmt* stmt = it->second;
    cache.idle.erase(it);
    --cache.counts[db];
    return stmt;
}

void putBack(sqlite3* db, const std::string& sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    StatementCache& cache = statementCache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        std::size_t& count = cache.counts[db];
        if (count < kCachedPerConnection && cache.idle.emplace(std::make_pair(db, sql), stmt).second) {
            ++count;
            return;
        }
    }
    sqlite3_finalize(stmt);
}

void finalizeCached(sqlite3* db) {
    StatementCache& cache = statementCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (auto it = cache.idle.begin(); it != cache.idle.end();) {
        if (it->first.first == db) {
            sqlite3_finalize(it->second);
            it = cache.idle.erase(it);
        } else {
            ++it;
        }
    }
    cache.counts.erase(db);
}
}  // namespace

Stmt::Stmt(sqlite3* db, const std::string& sql) : m_db(db), m_sql(sql) {
    m_stmt = takeCached(db, sql);
    if (m_stmt)
        return;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw SqlError("prepare: " + message);
    }
}

Stmt::~Stmt() {
    if (m_stmt)
        putBack(m_db, m_sql, m_stmt);
}

Stmt& Stmt::bind(int index, const SqlValue& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value))
        rc = sqlite3_bind_null(m_stmt, index);
    else if (auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    else {
        const auto& s = std::get<std::string>(value);
        rc = sqlite3_bind_text(m_stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw SqlError(std::string("bind: ") + sqlite3_errmsg(m_db));
    return *this;
}

bool Stmt::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqlError(std::string("step: ") + sqlite3_errmsg(m_db));
}

int Stmt::columnCount() const { return sqlite3_column_count(m_stmt); }
std::string Stmt::columnName(int i) const { return sqlite3_column_name(m_stmt, i); }
bool Stmt::isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
std::int64_t Stmt::integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
std::string Stmt::text(int i) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(m_stmt, i))) : std::string();
}
std::optional<std::int64_t> Stmt::optInteger(int i) const {
    return isNull(i) ? std::nullopt : std::optional<std::int64_t>(integer(i));
}
std::optional<std::string> Stmt::optText(int i) const {
    return isNull(i) ? std::nullopt : std::optional<std::string>(text(i));
}
SqlValue Stmt::value(int i) const {
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL: return SqlValue();
    case SQLITE_INTEGER: return SqlValue(integer(i));
    default: return SqlValue(text(i));
    }
}

namespace {
std::string ddlFor(const TableDef& t) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + t.name + " (";
    bool first = true;
    for (const auto& c : t.columns) {
        if (!first)
            sql += ", ";
        first = false;
        sql += c.name;
        sql += c.kind == ColumnKind::Int ? " INTEGER" : " TEXT";
        if (c.name == "id")
            sql += t.serialId ? " PRIMARY KEY AUTOINCREMENT" : " PRIMARY KEY NOT NULL";
        else if (c.notNull)
            sql += " NOT NULL";
    }
    return sql + ")";
}
}  // namespace

Store::Store(const std::string& path) : m_path(path) {
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqlError("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(m_db, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
    exec(R"(CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL))");
    // Auth: passwords hashed; one-time codes kept only as sha224(email || code); refresh tokens
    // kept only as their SHA-256.
    exec(R"(CREATE TABLE IF NOT EXISTS users (
        id TEXT PRIMARY KEY,
        email TEXT NOT NULL UNIQUE,
        password_hash TEXT,
        email_confirmed_at INTEGER,
        confirmation_hash TEXT,
        confirmation_sent_at INTEGER,
        recovery_hash TEXT,
        recovery_sent_at INTEGER,
        last_sign_in_at INTEGER,
        user_metadata TEXT NOT NULL DEFAULT '{}',
        app_metadata TEXT NOT NULL DEFAULT '{}',
        identity_id TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL))");
    exec(R"(CREATE TABLE IF NOT EXISTS sessions (
        id TEXT PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        amr TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        refreshed_at INTEGER))");
    // A rotated token keeps its successor sealed with itself (child_sealed), so that only
    // whoever presents it again can be given the successor back; revoked_at starts the
    // reuse interval.
    exec(R"(CREATE TABLE IF NOT EXISTS refresh_tokens (
        token_hash TEXT PRIMARY KEY,
        session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
        revoked INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL))");
    addColumnIfMissing("refresh_tokens", "parent_hash", "TEXT");
    addColumnIfMissing("refresh_tokens", "child_sealed", "TEXT");
    addColumnIfMissing("refresh_tokens", "revoked_at", "INTEGER");
    // The mail that a real service would send, readable over the dev endpoint.
    exec(R"(CREATE TABLE IF NOT EXISTS outbox (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        email TEXT NOT NULL,
        kind TEXT NOT NULL,
        code TEXT NOT NULL,
        sent_at INTEGER NOT NULL))");
    exec(R"(CREATE TABLE IF NOT EXISTS feedback (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        received_at INTEGER NOT NULL,
        content_type TEXT NOT NULL,
        body TEXT NOT NULL))");
    for (const auto& t : tableDefs())
        exec(ddlFor(t));
    exec("CREATE INDEX IF NOT EXISTS gardens_user ON gardens(user_id)");
    exec("CREATE INDEX IF NOT EXISTS flowers_user ON flowers(user_id)");
    exec("CREATE INDEX IF NOT EXISTS focus_sessions_user ON focus_sessions(user_id)");
    // Change log of the synced tables, one bucket per owner. The sync stream reads a user's ops
    // after a position and sums their checksums; write checkpoints count per user and client.
    exec(R"(CREATE TABLE IF NOT EXISTS ops (
        op_id INTEGER PRIMARY KEY AUTOINCREMENT,
        user_id TEXT NOT NULL,
        op TEXT NOT NULL CHECK (op IN ('PUT', 'REMOVE', 'MOVE', 'CLEAR')),
        object_type TEXT,
        object_id TEXT,
        data TEXT,
        checksum INTEGER NOT NULL,
        created_at INTEGER NOT NULL))");
    // Ops not yet replicated (held back by the test control) are not streamed.
    addColumnIfMissing("ops", "replicated", "INTEGER NOT NULL DEFAULT 1");
    exec("CREATE INDEX IF NOT EXISTS ops_user ON ops(user_id, op_id)");
    exec("CREATE INDEX IF NOT EXISTS ops_unreplicated ON ops(op_id) WHERE replicated = 0");
    // Every write-checkpoint request with the op log's end at that moment: a checkpoint
    // carries the newest one of its client whose position has been replicated.
    exec(R"(CREATE TABLE IF NOT EXISTS write_checkpoint_log (
        user_id TEXT NOT NULL,
        client_id TEXT NOT NULL,
        counter INTEGER NOT NULL,
        op_id INTEGER NOT NULL,
        PRIMARY KEY (user_id, client_id, counter)))");
    // Data folders of earlier versions kept only the last request per client.
    if (hasTable("write_checkpoints")) {
        exec("INSERT OR IGNORE INTO write_checkpoint_log SELECT user_id, client_id, counter, op_id FROM write_checkpoints");
        exec("DROP TABLE write_checkpoints");
    }
}

bool Store::hasTable(const std::string& name) {
    Stmt s(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    s.bind(1, name);
    return s.step();
}

void Store::addColumnIfMissing(const std::string& table, const std::string& column, const std::string& declaration) {
    {
        Stmt s(m_db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
        s.bind(1, table).bind(2, column);
        if (s.step())
            return;
    }
    exec("ALTER TABLE " + table + " ADD COLUMN " + column + " " + declaration);
}

Store::~Store() {
    finalizeCached(m_db);
    sqlite3_close(m_db);
}

void Store::run(const std::string& sql) { Stmt(m_db, sql).run(); }

void Store::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw SqlError(msg);
    }
}

std::int64_t Store::appendOp(const std::string& userId, const std::string& op,
                             const std::string& objectType, const std::string& objectId,
                             const std::optional<std::string>& rowJson) {
    const std::string hashed = op == "PUT" ? "put." + objectType + "." + objectId + "." + rowJson.value_or("")
                                           : "delete." + objectType + "." + objectId;
    Stmt s(m_db, "INSERT INTO ops (user_id, op, object_type, object_id, data, checksum, created_at, replicated) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, userId).bind(2, op).bind(3, objectType).bind(4, objectId).bindOpt(5, rowJson);
    s.bind(6, std::int64_t(opChecksum(hashed))).bind(7, nowMicros()).bind(8, std::int64_t(m_holdReplication ? 0 : 1));
    s.run();
    return sqlite3_last_insert_rowid(m_db);
}

void Store::holdReplication(bool hold) {
    m_holdReplication = hold;
    if (!hold)
        releaseOps(-1);
}

std::int64_t Store::releaseOps(std::int64_t count) {
    Stmt s(m_db, "UPDATE ops SET replicated = 1 WHERE op_id IN (SELECT op_id FROM ops WHERE replicated = 0 "
                 "ORDER BY op_id LIMIT ?)");
    s.bind(1, count).run();
    return changes();
}

std::int64_t Store::replicatedUpTo(sqlite3* db) {
    Stmt s(db, "SELECT MIN(op_id) - 1 FROM ops WHERE replicated = 0");
    if (s.step() && !s.isNull(0))
        return s.integer(0);
    return std::numeric_limits<std::int64_t>::max();
}

StoreReader::StoreReader(const Store& store) {
    if (sqlite3_open_v2(store.path().c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqlError("cannot open " + store.path() + " for reading: " + msg);
    }
    sqlite3_busy_timeout(m_db, 5000);
}

StoreReader::~StoreReader() {
    finalizeCached(m_db);
    sqlite3_close(m_db);
}

StoreReader::Snapshot::Snapshot(StoreReader& reader) : m_db(reader.db()) {
    Stmt(m_db, "BEGIN").run();
}

StoreReader::Snapshot::~Snapshot() {
    try {
        Stmt(m_db, "COMMIT").run();
    } catch (...) {
    }
}

std::optional<std::string> Store::setting(const std::string& key) {
    Stmt s(m_db, "SELECT value FROM settings WHERE key = ?");
    s.bind(1, key);
    if (s.step())
        return s.text(0);
    return std::nullopt;
}

void Store::setSetting(const std::string& key, const std::string& value) {
    Stmt s(m_db, "INSERT INTO settings (key, value) VALUES (?, ?) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    s.bind(1, key).bind(2, value).run();
}

}  // namespace tamrivel::devserver
