#include "services/app_db.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPromise>

#include <QCoroFuture>

#include <cmath>

#include "models/uuid.h"
#include "platform/desktop/standard_folders.h"
#include "services/app_environment.h"
#include "services/powersync/schema.h"

namespace tamrivel {

using syncdb::SyncDatabase;
using syncdb::WriteContext;

// --- SQL building ---

namespace {

QString quotedColumn(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString wherePart(const QString& where) {
    return where.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}

}  // namespace

namespace sql {

SqlStatement select(const QString& table, const QueryOptions& options) {
    QStringList columns;
    for (const QString& c : options.columns) columns << quotedColumn(c);
    QString text = QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(", ")) +
                   QStringLiteral(" FROM ") + table + wherePart(options.where);
    if (!options.orderBy.trimmed().isEmpty()) text += QStringLiteral(" ORDER BY ") + options.orderBy;
    if (options.limit) {
        text += QStringLiteral(" LIMIT ") + QString::number(*options.limit);
        if (options.offset) text += QStringLiteral(" OFFSET ") + QString::number(*options.offset);
    }
    return {text, options.whereArgs};
}

std::optional<SqlStatement> insert(const QString& table, const RowValues& values) {
    if (values.isEmpty()) return std::nullopt;
    RowValues row = values;
    const bool hasId = std::any_of(row.cbegin(), row.cend(), [](const auto& kv) { return kv.first == "id"; });
    if (!hasId) row.append({QStringLiteral("id"), newUuid()});
    QStringList columns;
    QStringList marks;
    QVariantList args;
    for (const auto& [column, value] : row) {
        columns << quotedColumn(column);
        marks << QStringLiteral("?");
        args << value;
    }
    return SqlStatement{QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(", ") +
                            QStringLiteral(") VALUES (") + marks.join(", ") + QStringLiteral(")"),
                        args};
}

SqlStatement update(const QString& table, const RowValues& values, const QString& where,
                    const QVariantList& whereArgs) {
    if (values.isEmpty())
        throw syncdb::DatabaseError(21 /* SQLITE_MISUSE */,
                                    QStringLiteral("An update of %1 needs at least one column").arg(table));
    QStringList assignments;
    QVariantList args;
    for (const auto& [column, value] : values) {
        assignments << quotedColumn(column) + QStringLiteral(" = ?");
        args << value;
    }
    args << whereArgs;
    return {QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assignments.join(", ") + wherePart(where),
            args};
}

SqlStatement count(const QString& table, const QString& where, const QVariantList& whereArgs) {
    return {QStringLiteral("SELECT COUNT(*) FROM ") + table + wherePart(where), whereArgs};
}

SqlStatement remove(const QString& table, const QString& where, const QVariantList& whereArgs) {
    return {QStringLiteral("DELETE FROM ") + table + wherePart(where), whereArgs};
}

}  // namespace sql

// --- Executor ---

namespace {

using Connection = AppDbExecutorBase::Connection;

QCoro::Task<DbRows> runQuery(Connection connection, SqlStatement statement) {
    if (std::holds_alternative<std::shared_ptr<SyncDatabase>>(connection)) {
        co_return co_await std::get<std::shared_ptr<SyncDatabase>>(connection)->getAll(statement.sql, statement.args);
    }
    co_return co_await std::get<WriteContext>(connection).getAll(statement.sql, statement.args);
}

QCoro::Task<syncdb::ExecResult> runWrite(Connection connection, SqlStatement statement) {
    if (std::holds_alternative<std::shared_ptr<SyncDatabase>>(connection)) {
        co_return co_await std::get<std::shared_ptr<SyncDatabase>>(connection)->execute(statement.sql, statement.args);
    }
    co_return co_await std::get<WriteContext>(connection).execute(statement.sql, statement.args);
}

// Rows the statement matched (SQLite's own count, triggers not included).
int changesOf(const syncdb::ExecResult& result) {
    return static_cast<int>(result.changes);
}

}  // namespace

// Each operation copies the connection first: the executor may be gone once it waits.

QCoro::Task<DbRows> AppDbExecutorBase::rawQuery(QString sql, QVariantList arguments) const {
    Connection connection = m_connection;
    SqlStatement statement{std::move(sql), std::move(arguments)};
    co_return co_await runQuery(std::move(connection), std::move(statement));
}

QCoro::Task<DbRows> AppDbExecutorBase::query(QString table, QueryOptions options) const {
    Connection connection = m_connection;
    SqlStatement statement = sql::select(table, options);
    co_return co_await runQuery(std::move(connection), std::move(statement));
}

QCoro::Task<void> AppDbExecutorBase::insert(QString table, RowValues values) const {
    Connection connection = m_connection;
    std::optional<SqlStatement> statement = sql::insert(table, values);
    if (!statement) co_return;
    co_await runWrite(std::move(connection), std::move(*statement));
}

QCoro::Task<int> AppDbExecutorBase::update(QString table, RowValues values, QString where,
                                           QVariantList whereArgs) const {
    Connection connection = m_connection;
    SqlStatement statement = sql::update(table, values, where, whereArgs);
    const syncdb::ExecResult result = co_await runWrite(std::move(connection), std::move(statement));
    co_return changesOf(result);
}

QCoro::Task<int> AppDbExecutorBase::remove(QString table, QString where, QVariantList whereArgs) const {
    Connection connection = m_connection;
    SqlStatement statement = sql::remove(table, where, whereArgs);
    const syncdb::ExecResult result = co_await runWrite(std::move(connection), std::move(statement));
    co_return changesOf(result);
}

QCoro::Task<void> AppDbExecutorBase::rawUpdate(QString sql, QVariantList arguments) const {
    Connection connection = m_connection;
    SqlStatement statement{std::move(sql), std::move(arguments)};
    co_await runWrite(std::move(connection), std::move(statement));
}

AppBatch AppDb::batch() const {
    return AppBatch(*this);
}

// --- Batch ---

void AppBatch::update(const QString& table, const RowValues& values, const QVariantList& whereArgs) {
    operations.append(sql::update(table, values, QStringLiteral("id = ? AND user_id = ?"), whereArgs));
}

QCoro::Task<void> AppBatch::commit() {
    QList<SqlStatement> queued = std::exchange(operations, {});
    if (queued.isEmpty()) co_return;
    std::shared_ptr<SyncDatabase> database = appDb.syncDatabase;
    auto body = [queued = std::move(queued)](WriteContext& context) -> QCoro::Task<void> {
        for (const SqlStatement& op : queued) co_await context.execute(op.sql, op.args);
    };
    co_await database->writeTransaction(std::move(body));
}

// --- Row readers ---

std::optional<qint64> firstIntValue(const DbRows& rows) {
    if (rows.isEmpty() || rows.first().isEmpty()) return std::nullopt;
    const QVariant& value = rows.first().value(0);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::trunc(value.toDouble());
        if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) return std::nullopt;
        return qint64(d);
    }
    default: {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    }
}

std::optional<QString> firstStringValue(const DbRows& rows) {
    if (rows.isEmpty() || rows.first().isEmpty()) return std::nullopt;
    const QVariant& value = rows.first().value(0);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

qint64 intOr(const QVariant& value, qint64 fallback) {
    if (!value.isValid() || value.isNull()) return fallback;
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return ok ? n : fallback;
}

// --- Database owner ---

AppDatabase& AppDatabase::instance() {
    static AppDatabase* database = new AppDatabase;  // lives until the process ends
    return *database;
}

QString AppDatabase::resolveDatabasesPath() {
    return AppEnvironment::instance().dataFolder();
}

QCoro::Task<std::shared_ptr<SyncDatabase>> AppDatabase::database() {
    QFuture<std::shared_ptr<SyncDatabase>> future = openFuture();
    std::shared_ptr<SyncDatabase> database = co_await future;
    co_return database;
}

QCoro::Task<AppDb> AppDatabase::db() {
    QFuture<std::shared_ptr<SyncDatabase>> future = openFuture();
    std::shared_ptr<SyncDatabase> database = co_await future;
    co_return AppDb(std::move(database));
}

QCoro::Task<DbRows> AppDatabase::readRows(QString sql, QVariantList args) {
    QFuture<std::shared_ptr<SyncDatabase>> future = openFuture();
    std::shared_ptr<SyncDatabase> database = co_await future;
    co_return co_await database->getAll(sql, args);
}

QCoro::Task<DbRows> AppDatabase::queryRows(QString table, QueryOptions options) {
    const SqlStatement statement = sql::select(table, options);
    co_return co_await readRows(statement.sql, statement.args);
}

QCoro::Task<std::optional<qint64>> AppDatabase::readInt(QString sql, QVariantList args) {
    co_return firstIntValue(co_await readRows(sql, args));
}

QCoro::Task<std::optional<QString>> AppDatabase::readString(QString sql, QVariantList args) {
    co_return firstStringValue(co_await readRows(sql, args));
}

QCoro::Task<std::shared_ptr<SyncDatabase>> AppDatabase::openedOrNone() {
    if (!m_openFuture) co_return std::shared_ptr<SyncDatabase>();
    try {
        QFuture<std::shared_ptr<SyncDatabase>> future = *m_openFuture;
        co_return co_await future;
    } catch (...) {
        co_return std::shared_ptr<SyncDatabase>();
    }
}

QCoro::Task<void> AppDatabase::writesDone() {
    std::shared_ptr<SyncDatabase> database = co_await openedOrNone();
    if (!database) co_return;
    // The write lock is first come, first served: this runs after everything queued.
    const auto nothing = [](syncdb::WriteContext&) -> QCoro::Task<void> { co_return; };
    co_await database->writeTransaction(nothing);
}

QCoro::Task<void> AppDatabase::close() {
    std::shared_ptr<SyncDatabase> database = co_await openedOrNone();
    if (!database) co_return;
    auto closing = database->close();
    co_await std::move(closing);
}

namespace {
QCoro::Task<void> fulfil(QCoro::Task<std::shared_ptr<SyncDatabase>> opening,
                         std::shared_ptr<QPromise<std::shared_ptr<SyncDatabase>>> promise) {
    try {
        std::shared_ptr<SyncDatabase> database = co_await std::move(opening);
        promise->addResult(database);
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}
}  // namespace

QFuture<std::shared_ptr<SyncDatabase>> AppDatabase::openFuture() {
    if (!m_openFuture) {
        auto promise = std::make_shared<QPromise<std::shared_ptr<SyncDatabase>>>();
        promise->start();
        m_openFuture = promise->future();
        // Runs on by itself; the future carries its outcome to every caller.
        [[maybe_unused]] auto running = fulfil(open(), promise);
    }
    return *m_openFuture;
}

QCoro::Task<std::shared_ptr<SyncDatabase>> AppDatabase::open() {
    const QString folder = resolveDatabasesPath();
    desktop::ensureFolder(folder);
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    const bool existed = QFileInfo::exists(path);

    const QString passphrase = AppEnvironment::instance().config().databasePassphrase;
    std::shared_ptr<SyncDatabase> database = co_await SyncDatabase::open(path, tamrivelSchema(), passphrase);

    qDebug().noquote() << QStringLiteral("🎯 本地数据库路径：") + path;
    qDebug().noquote() << QStringLiteral("   所在目录：") + folder;
    qDebug().noquote() << QStringLiteral("   状态：") +
                              (existed ? QStringLiteral("已存在，沿用旧库") : QStringLiteral("首次创建")) +
                              QStringLiteral("（SQLCipher 加密，linux）");
    co_return database;
}

}  // namespace tamrivel
