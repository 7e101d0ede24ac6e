#include "platform/syncdb/connection.h"

#include <QFile>
#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <utility>

#include "platform/crypt/crypt.h"

namespace tamrivel::syncdb::detail {

namespace {

QString errorMessage(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
}

void bindValue(sqlite3_stmt* s, int index, const QVariant& v, Connection& c) {
    int rc = SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(s, index);
        break;
    case QMetaType::Bool:
        rc = sqlite3_bind_int64(s, index, v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        rc = sqlite3_bind_int64(s, index, v.toLongLong());
        break;
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            c.fail(SQLITE_RANGE, QStringLiteral("Argument %1 does not fit a 64-bit integer").arg(index));
        rc = sqlite3_bind_int64(s, index, qint64(u));
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(s, index, v.toDouble());
        break;
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        rc = sqlite3_bind_text64(s, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        rc = sqlite3_bind_blob64(s, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        c.fail(SQLITE_MISMATCH, QStringLiteral("Argument %1 has a type that cannot be stored: %2")
                                    .arg(index)
                                    .arg(QString::fromUtf8(v.typeName())));
    }
    if (rc != SQLITE_OK) c.fail(rc);
}

QVariant columnValue(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(s, i)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(s, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(s, i)));
    }
    default:
        return QVariant();
    }
}

// One prepared statement with its arguments bound.
class Statement {
public:
    Statement(Connection& c, const QString& sql, const QVariantList& args) : m_c(c) {
        try {
            prepare(sql, args);
        } catch (...) {
            // The destructor does not run for a constructor that throws.
            if (m_s) m_c.releaseStatement(m_text, m_s);
            throw;
        }
    }
    ~Statement() {
        if (m_s) m_c.releaseStatement(m_text, m_s);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row.
    bool step() {
        if (!m_s) return false;
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        m_c.fail(rc);
    }

    // The column names are read once per statement and shared by its rows.
    Row row() {
        const int n = sqlite3_column_count(m_s);
        if (!m_namesRead) {
            m_names.reserve(n);
            for (int i = 0; i < n; ++i) m_names.append(QString::fromUtf8(sqlite3_column_name(m_s, i)));
            m_namesRead = true;
        }
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i) values.append(columnValue(m_s, i));
        return Row(m_names, std::move(values));
    }

private:
    void prepare(const QString& sql, const QVariantList& args) {
        Connection& c = m_c;
        m_text = sql.toUtf8();
        m_s = c.acquireStatement(m_text);
        const int expected = m_s ? sqlite3_bind_parameter_count(m_s) : 0;
        if (expected != args.size())
            c.fail(SQLITE_RANGE, QStringLiteral("The statement takes %1 arguments, %2 were given")
                                     .arg(expected)
                                     .arg(args.size()));
        for (int i = 0; i < expected; ++i) bindValue(m_s, i + 1, args.at(i), c);
    }

    Connection& m_c;
    QByteArray m_text;
    sqlite3_stmt* m_s = nullptr;
    QStringList m_names;
    bool m_namesRead = false;
};

void updateHook(void* state, int, const char* database, const char* table, sqlite3_int64) {
    auto* w = static_cast<WriterState*>(state);
    if (std::strcmp(database, "main") != 0) return;
    const QString name = QString::fromUtf8(table);
    if (w->appTables.contains(name)) w->changed.insert(name);
}

// _ts_tx_id(): the queue transaction id of the open write transaction. Allocated on
// first use as one more than the queue's AUTOINCREMENT sequence, so ids grow with
// commit order and survive restarts without a stored counter.
void txIdFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* w = static_cast<WriterState*>(sqlite3_user_data(ctx));
    if (w->txId == 0) {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(
            db, "SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = '_ts_crud'), 0) + 1", -1, &s,
            nullptr);
        if (rc == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            w->txId = sqlite3_column_int64(s, 0);
        } else {
            sqlite3_finalize(s);
            sqlite3_result_error(ctx, "cannot allocate an upload transaction id", -1);
            return;
        }
        sqlite3_finalize(s);
    }
    sqlite3_result_int64(ctx, w->txId);
}

void recordingFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* w = static_cast<WriterState*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, w->recording ? 1 : 0);
}

}  // namespace

Connection::Connection(sqlite3* db) : m_db(db) {}

Connection::~Connection() {
    for (sqlite3_stmt* s : std::as_const(m_statements)) sqlite3_finalize(s);
    sqlite3_close_v2(m_db);
}

namespace {
constexpr qsizetype kCachedStatements = 128;
}  // namespace

sqlite3_stmt* Connection::acquireStatement(const QByteArray& sql) {
    if (auto it = m_statements.find(sql); it != m_statements.end()) {
        sqlite3_stmt* s = it.value();
        m_statements.erase(it);
        return s;
    }
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &s, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        fail(rc);
    }
    if (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        rc = sqlite3_prepare_v2(m_db, tail, -1, &next, nullptr);
        if (next || rc != SQLITE_OK) {
            sqlite3_finalize(next);
            sqlite3_finalize(s);
            if (rc != SQLITE_OK) fail(rc);
            fail(SQLITE_MISUSE, QStringLiteral("Only one statement can be run per call"));
        }
    }
    return s;
}

void Connection::releaseStatement(const QByteArray& sql, sqlite3_stmt* statement) noexcept {
    if (!statement) return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (m_statements.size() < kCachedStatements && !m_statements.contains(sql)) {
        m_statements.insert(sql, statement);
        return;
    }
    sqlite3_finalize(statement);
}

std::unique_ptr<Connection> Connection::open(const QString& path, const QString& passphrase, Role role) {
    const int flags = (role == Role::Writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    std::string error;
    const int rc = crypt::openKeyed(QFile::encodeName(path).toStdString(), passphrase.toStdString(), flags,
                                       &db, &error);
    if (rc != SQLITE_OK || !db) {
        if (db) sqlite3_close_v2(db);
        throw DatabaseError(rc == SQLITE_OK ? SQLITE_ERROR : rc,
                            QStringLiteral("%1 (%2)").arg(QString::fromStdString(error), path));
    }
    std::unique_ptr<Connection> c(new Connection(db));
    sqlite3_busy_timeout(db, 30000);
    c->exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    const Rows mode = c->query(QStringLiteral("PRAGMA journal_mode"));
    if (mode.isEmpty() || mode.first().value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        c->fail(SQLITE_ERROR, QStringLiteral("The database could not be switched to WAL mode (%1)").arg(path));
    c->exec(QStringLiteral("PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = 6291456; "
                           "PRAGMA temp_store = MEMORY;"));
    if (role == Role::Writer) {
        c->installWriterHooks();
    } else {
        c->exec(QStringLiteral("PRAGMA query_only = ON"));
    }
    return c;
}

void Connection::installWriterHooks() {
    m_writer = std::make_unique<WriterState>();
    sqlite3_update_hook(m_db, &updateHook, m_writer.get());
    int rc = sqlite3_create_function_v2(m_db, "_ts_tx_id", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, m_writer.get(),
                                        &txIdFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(m_db, "_ts_recording", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, m_writer.get(),
                                        &recordingFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc);
}

void Connection::exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        throw DatabaseError(rc, message);
    }
}

Rows Connection::query(const QString& sql, const QVariantList& args) {
    Statement s(*this, sql, args);
    Rows rows;
    while (s.step()) rows.append(s.row());
    return rows;
}

void Connection::forEach(const QString& sql, const QVariantList& args, const std::function<bool(const Row&)>& row) {
    Statement s(*this, sql, args);
    while (s.step()) {
        if (!row(s.row())) break;
    }
}

ExecResult Connection::run(const QString& sql, const QVariantList& args) {
    Statement s(*this, sql, args);
    while (s.step()) {
    }
    return ExecResult{sqlite3_changes64(m_db), sqlite3_last_insert_rowid(m_db)};
}

void Connection::begin() {
    m_writer->changed.clear();
    m_writer->txId = 0;
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

QSet<QString> Connection::commit() {
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        rollback();
        throw;
    }
    m_writer->txId = 0;
    return std::exchange(m_writer->changed, {});
}

void Connection::rollback() noexcept {
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (m_writer) {
        m_writer->changed.clear();
        m_writer->txId = 0;
    }
}

void Connection::requireTransaction() const {
    if (sqlite3_get_autocommit(m_db))
        fail(SQLITE_ABORT, QStringLiteral("The write transaction was rolled back by an earlier error"));
}

void Connection::fail(int rc) const {
    throw DatabaseError(rc, errorMessage(m_db, rc));
}

void Connection::fail(int rc, const QString& message) const {
    throw DatabaseError(rc, message);
}

bool encryptionAvailable() {
    return crypt::codecAvailable();
}

}  // namespace tamrivel::syncdb::detail
