#pragma once

// Value types of the sync client: rows, schema, errors, upload-queue entries and
// the types the network half uses (credentials, status, connector).

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <exception>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tamrivel::syncdb {

class SyncDatabase;

// Exact text of the failure when no encrypting codec is registered in the process.
inline constexpr const char* kEncryptionUnavailableMessage =
    "Tried to use encryption, but neither SQLCipher or SQLite3MultipleCiphers is available. "
    "Consult the documentation on EncryptionOptions on how to resolve this.";

// Every failure of the database layer. what() is a stable text (the engine's message,
// never a key or token); code() the SQLite result code.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    DatabaseError(int code, const char* message) : DatabaseError(code, std::string(message)) {}
    DatabaseError(int code, const QString& message) : DatabaseError(code, message.toStdString()) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// Values are QVariants: invalid (NULL), qlonglong, double, QString or QByteArray when
// read. As arguments, bool binds as 0/1 and every integral type as a 64-bit integer.
//
// A row keeps the SELECT's column order (a sorted map would break "first column"
// reads); lookup by name returns the first column of that name. The same type is the
// ordered column -> value map handed to inserts and updates.
class Row {
public:
    Row() = default;
    Row(std::initializer_list<std::pair<QString, QVariant>> columns);
    // Names and values in the same order; the rows of one result share one name list.
    Row(QStringList names, QVariantList values) : m_names(std::move(names)), m_values(std::move(values)) {}

    qsizetype size() const { return m_names.size(); }
    bool isEmpty() const { return m_names.isEmpty(); }
    const QString& columnName(qsizetype i) const { return m_names.at(i); }
    const QVariant& value(qsizetype i) const { return m_values.at(i); }
    // Invalid QVariant when there is no such column.
    QVariant value(const QString& name) const;
    QVariant operator[](const QString& name) const { return value(name); }
    bool contains(const QString& name) const { return m_names.contains(name); }
    qsizetype indexOf(const QString& name) const { return m_names.indexOf(name); }

    // Replaces the value of an existing column, otherwise appends the column.
    void insert(const QString& name, const QVariant& value);
    // Appends without looking for an existing column (result sets may repeat names).
    void append(const QString& name, const QVariant& value);

    const QStringList& columnNames() const { return m_names; }
    const QVariantList& values() const { return m_values; }

    // A plain name -> value map (order lost; the first of repeated names wins).
    QVariantMap toVariantMap() const;
    operator QVariantMap() const { return toVariantMap(); }

    bool operator==(const Row& other) const = default;

private:
    QStringList m_names;
    QVariantList m_values;
};

using Rows = QList<Row>;

struct ExecResult {
    qint64 changes = 0;
    qint64 lastInsertRowId = 0;
};

// --- Schema -------------------------------------------------------------------

enum class ColumnType { Text, Integer };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;

    static Column text(const QString& name) { return {name, ColumnType::Text}; }
    static Column integer(const QString& name) { return {name, ColumnType::Integer}; }
};

// Ascending index. Its SQL name is qualified by the table, since index names repeat
// across tables.
struct Index {
    QString name;
    QStringList columns;
};

// A table gets "id TEXT NOT NULL PRIMARY KEY" in front of its declared columns.
// Changes of a synced table go to the upload queue; a local-only table is never
// queued, uploaded or downloaded.
struct Table {
    QString name;
    QList<Column> columns;
    QList<Index> indexes = {};
    bool localOnly = false;
};

struct Schema {
    QList<Table> tables;

    const Table* table(const QString& name) const;
    QStringList tableNames() const;
};

// --- Upload queue ---------------------------------------------------------------

enum class CrudOp { Put, Patch, Delete };

// "PUT", "PATCH" or "DELETE".
QString crudOpName(CrudOp op);

struct CrudEntry {
    qint64 clientId = 0;       // strictly increasing in write order, never reused
    qint64 transactionId = 0;  // shared by every entry of one write transaction
    CrudOp op = CrudOp::Put;
    QString table;
    QString id;
    // Column -> value in column order; none for DELETE. A PUT holds the non-NULL
    // columns, a PATCH the changed ones (possibly none).
    std::optional<Row> opData;

    bool operator==(const CrudEntry& other) const = default;
};

// The oldest run of queue entries that one write transaction made.
class CrudTransaction {
public:
    qint64 transactionId = 0;
    QList<CrudEntry> entries;

    // Removes this transaction's entries (and any older ones) from the queue and marks
    // the write target unconfirmed. Idempotent.
    QCoro::Task<void> complete() const;

private:
    friend class SyncDatabase;
    SyncDatabase* m_db = nullptr;
};

// --- Network half ---------------------------------------------------------------

struct Credentials {
    QUrl endpoint;
    QString token;
    QString userId;
    std::optional<QDateTime> expiresAt;
};

// An error carried in the status: a stable text and the original exception.
struct SyncError {
    QString message;
    std::exception_ptr exception;

    bool operator==(const SyncError& other) const { return message == other.message; }
};

struct SyncStatus {
    bool connected = false;
    bool connecting = false;
    bool downloading = false;
    bool uploading = false;
    bool hasSynced = false;
    std::optional<QDateTime> lastSyncedAt;
    std::optional<SyncError> downloadError;
    std::optional<SyncError> uploadError;

    bool operator==(const SyncStatus& other) const = default;
};

// Supplied by the app; called on the UI thread.
class Connector {
public:
    virtual ~Connector() = default;
    // None: stay disconnected without an error and ask again later.
    virtual QCoro::Task<std::optional<Credentials>> fetchCredentials() = 0;
    // Returns at once.
    virtual void invalidateCredentials() = 0;
    // Uploads queued transactions (getNextCrudTransaction / complete); may throw.
    virtual QCoro::Task<void> uploadData(SyncDatabase& db) = 0;
};

}  // namespace tamrivel::syncdb

Q_DECLARE_METATYPE(tamrivel::syncdb::SyncStatus)
