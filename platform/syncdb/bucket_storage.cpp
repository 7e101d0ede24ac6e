#include "platform/syncdb/bucket_storage.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "platform/syncdb/connection.h"
#include "platform/syncdb/schema_sql.h"

namespace tamrivel::syncdb::detail::storage {

namespace {

// A prepared statement reused for many rows; the download path runs thousands.
class Prepared {
public:
    Prepared(Connection& c, const char* sql) : m_c(c), m_sql(sql), m_s(c.acquireStatement(m_sql)) {}
    ~Prepared() { m_c.releaseStatement(m_sql, m_s); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    Prepared& bind(int i, qint64 v) {
        check(sqlite3_bind_int64(m_s, i, v));
        return *this;
    }
    Prepared& bind(int i, const QString& v) {
        const QByteArray utf8 = v.toUtf8();
        check(sqlite3_bind_text64(m_s, i, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
        return *this;
    }
    Prepared& bind(int i, const std::optional<QString>& v) {
        if (!v) {
            check(sqlite3_bind_null(m_s, i));
            return *this;
        }
        return bind(i, *v);
    }
    Prepared& bindVariant(int i, const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::LongLong: return bind(i, v.toLongLong());
        case QMetaType::QString: return bind(i, v.toString());
        default: check(sqlite3_bind_null(m_s, i)); return *this;
        }
    }
    bool step() {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        m_c.fail(rc);
    }
    void run() {
        while (step()) {
        }
        reset();
    }
    void reset() {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    qint64 integer(int i) const { return sqlite3_column_int64(m_s, i); }
    bool isNull(int i) const { return sqlite3_column_type(m_s, i) == SQLITE_NULL; }
    QString text(int i) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_s, i));
        return QString::fromUtf8(t, sqlite3_column_bytes(m_s, i));
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) m_c.fail(rc);
    }
    Connection& m_c;
    QByteArray m_sql;
    sqlite3_stmt* m_s = nullptr;
};

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

std::uint32_t u32(qint64 v) {
    return protocol::normaliseChecksum(v);
}

qint64 kvInteger(Connection& c, const char* key, qint64 fallback) {
    Prepared s(c, "SELECT value FROM _ts_kv WHERE key = ?");
    s.bind(1, QString::fromLatin1(key));
    if (s.step() && !s.isNull(0)) return s.integer(0);
    return fallback;
}

void setKv(Connection& c, const char* key, qint64 value) {
    Prepared s(c, "INSERT INTO _ts_kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    s.bind(1, QString::fromLatin1(key)).bind(2, value).run();
}

}  // namespace

QList<BucketState> buckets(Connection& c) {
    QList<BucketState> out;
    Prepared s(c, "SELECT name, last_op, add_checksum, op_checksum FROM _ts_buckets ORDER BY name");
    while (s.step()) out.append({s.text(0), s.integer(1), u32(s.integer(2)), u32(s.integer(3))});
    return out;
}

std::optional<BucketState> bucket(Connection& c, const QString& name) {
    Prepared s(c, "SELECT name, last_op, add_checksum, op_checksum FROM _ts_buckets WHERE name = ?");
    s.bind(1, name);
    if (!s.step()) return std::nullopt;
    return BucketState{s.text(0), s.integer(1), u32(s.integer(2)), u32(s.integer(3))};
}

void deleteBuckets(Connection& c, const QStringList& names) {
    Prepared touch(c, "INSERT OR IGNORE INTO _ts_updated_rows (row_type, row_id) "
                      "SELECT row_type, row_id FROM _ts_oplog WHERE bucket = ?");
    Prepared ops(c, "DELETE FROM _ts_oplog WHERE bucket = ?");
    Prepared row(c, "DELETE FROM _ts_buckets WHERE name = ?");
    for (const QString& name : names) {
        touch.bind(1, name).run();
        ops.bind(1, name).run();
        row.bind(1, name).run();
    }
}

void deleteBucketsExcept(Connection& c, const QStringList& keep) {
    QStringList drop;
    for (const BucketState& b : buckets(c))
        if (!keep.contains(b.name)) drop.append(b.name);
    deleteBuckets(c, drop);
}

void storeData(Connection& c, const protocol::DataLine& line) {
    using protocol::OpType;
    std::optional<BucketState> state = bucket(c, line.bucket);
    BucketState b = state.value_or(BucketState{line.bucket, 0, 0, 0});

    Prepared find(c, "SELECT rowid, hash FROM _ts_oplog WHERE row_type = ? AND row_id = ? AND bucket = ? "
                     "AND subkey IS ?");
    Prepared drop(c, "DELETE FROM _ts_oplog WHERE rowid = ?");
    Prepared insert(c, "INSERT INTO _ts_oplog (bucket, op_id, row_type, row_id, subkey, data, hash) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)");
    Prepared touch(c, "INSERT OR IGNORE INTO _ts_updated_rows (row_type, row_id) VALUES (?, ?)");
    Prepared touchAll(c, "INSERT OR IGNORE INTO _ts_updated_rows (row_type, row_id) "
                         "SELECT row_type, row_id FROM _ts_oplog WHERE bucket = ?");
    Prepared clearAll(c, "DELETE FROM _ts_oplog WHERE bucket = ?");

    qint64 last = b.lastOp;
    for (const protocol::OplogEntry& op : line.ops) {
        last = op.opId;
        switch (op.op) {
        case OpType::Put:
        case OpType::Remove: {
            // A newer op of the same key supersedes the stored PUT: its checksum moves
            // from the live sum to the rest.
            find.bind(1, op.objectType).bind(2, op.objectId).bind(3, line.bucket).bind(4, op.subkey);
            if (find.step()) {
                const qint64 rowid = find.integer(0);
                const std::uint32_t hash = u32(find.integer(1));
                find.reset();
                drop.bind(1, rowid).run();
                b.opChecksum = protocol::subtractChecksums(b.opChecksum, hash);
                b.addChecksum = protocol::addChecksums(b.addChecksum, hash);
            } else {
                find.reset();
            }
            if (op.op == OpType::Put) {
                insert.bind(1, line.bucket).bind(2, op.opId).bind(3, op.objectType).bind(4, op.objectId);
                insert.bind(5, op.subkey).bind(6, op.data).bind(7, qint64(op.checksum)).run();
                b.opChecksum = protocol::addChecksums(b.opChecksum, op.checksum);
            } else {
                b.addChecksum = protocol::addChecksums(b.addChecksum, op.checksum);
            }
            touch.bind(1, op.objectType).bind(2, op.objectId).run();
            break;
        }
        case OpType::Move:
            b.addChecksum = protocol::addChecksums(b.addChecksum, op.checksum);
            break;
        case OpType::Clear:
            touchAll.bind(1, line.bucket).run();
            clearAll.bind(1, line.bucket).run();
            b.addChecksum = op.checksum;
            b.opChecksum = 0;
            break;
        }
    }
    Prepared save(c, "INSERT INTO _ts_buckets (name, last_op, add_checksum, op_checksum) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT(name) DO UPDATE SET last_op = excluded.last_op, "
                     "add_checksum = excluded.add_checksum, op_checksum = excluded.op_checksum");
    save.bind(1, line.bucket).bind(2, last).bind(3, qint64(b.addChecksum)).bind(4, qint64(b.opChecksum)).run();
}

QStringList failedBuckets(Connection& c, const protocol::Checkpoint& checkpoint) {
    QStringList failed;
    for (const protocol::BucketChecksum& expected : checkpoint.buckets) {
        const std::optional<BucketState> b = bucket(c, expected.bucket);
        const std::uint32_t local = b ? protocol::addChecksums(b->addChecksum, b->opChecksum) : 0;
        if (local != expected.checksum) failed.append(expected.bucket);
    }
    return failed;
}

void markCheckpointComplete(Connection& c, const protocol::Checkpoint& checkpoint) {
    Prepared save(c, "INSERT INTO _ts_buckets (name, last_op) VALUES (?, ?) "
                     "ON CONFLICT(name) DO UPDATE SET last_op = MAX(last_op, excluded.last_op)");
    for (const protocol::BucketChecksum& b : checkpoint.buckets) save.bind(1, b.bucket).bind(2, checkpoint.lastOpId).run();
    if (checkpoint.writeCheckpoint) setKv(c, "last_write_checkpoint", *checkpoint.writeCheckpoint);
}

bool queueEmpty(Connection& c) {
    Prepared s(c, "SELECT 1 FROM _ts_crud LIMIT 1");
    return !s.step();
}

qint64 writeTarget(Connection& c) {
    return kvInteger(c, "write_target", 0);
}

void setWriteTarget(Connection& c, qint64 target) {
    setKv(c, "write_target", target);
}

std::optional<qint64> queueSequence(Connection& c) {
    Prepared s(c, "SELECT seq FROM sqlite_sequence WHERE name = '_ts_crud'");
    if (s.step()) return s.integer(0);
    return std::nullopt;
}

bool canApply(Connection& c) {
    if (!queueEmpty(c)) return false;
    return writeTarget(c) <= kvInteger(c, "last_write_checkpoint", 0);
}

QVariant convertValue(const QJsonValue& value, ColumnType type) {
    if (type == ColumnType::Integer) {
        switch (value.type()) {
        case QJsonValue::Bool: return QVariant(qlonglong(value.toBool() ? 1 : 0));
        case QJsonValue::Double: {
            const double d = value.toDouble();
            if (!std::isfinite(d)) return {};
            if (d >= 9.2233720368547758e18 || d <= -9.2233720368547758e18) return {};
            return QVariant(qlonglong(std::trunc(d)));
        }
        case QJsonValue::String: {
            const QString t = value.toString().trimmed();
            bool ok = false;
            const qlonglong n = t.toLongLong(&ok);
            if (ok) return QVariant(n);
            const double d = t.toDouble(&ok);
            if (ok && std::isfinite(d) && std::fabs(d) < 9.2233720368547758e18) return QVariant(qlonglong(std::trunc(d)));
            return {};
        }
        default: return {};
        }
    }
    switch (value.type()) {
    case QJsonValue::String: return QVariant(value.toString());
    case QJsonValue::Bool: return QVariant(QString::number(value.toBool() ? 1 : 0));
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15) return QVariant(QString::number(qint64(d)));
        return QVariant(QString::number(d, 'g', 17));
    }
    case QJsonValue::Array:
        return QVariant(QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
    case QJsonValue::Object:
        return QVariant(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
    default: return {};
    }
}

qint64 applyRows(Connection& c, const Schema& schema) {
    struct TableSql {
        const Table* table;
        std::unique_ptr<Prepared> upsert;
        std::unique_ptr<Prepared> remove;
    };
    QHash<QString, std::shared_ptr<TableSql>> tables;
    for (const Table& t : schema.tables) {
        if (t.localOnly) continue;
        QStringList names{QStringLiteral("\"id\"")}, marks{QStringLiteral("?")}, sets;
        for (const Column& col : t.columns) {
            names << quoted(col.name);
            marks << QStringLiteral("?");
            sets << QStringLiteral("%1 = excluded.%1").arg(quoted(col.name));
        }
        QString upsert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(\"id\") DO ")
                             .arg(quoted(t.name), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        upsert += sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets.join(", ");
        auto sql = std::make_shared<TableSql>();
        sql->table = &t;
        sql->upsert = std::make_unique<Prepared>(c, upsert.toUtf8().constData());
        sql->remove = std::make_unique<Prepared>(
            c, QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(quoted(t.name)).toUtf8().constData());
        tables.insert(t.name, sql);
    }

    qint64 written = 0;
    {
        Prepared rows(c, "SELECT u.row_type, u.row_id, (SELECT o.data FROM _ts_oplog o WHERE o.row_type = u.row_type "
                         "AND o.row_id = u.row_id ORDER BY o.op_id DESC LIMIT 1) FROM _ts_updated_rows u");
        while (rows.step()) {
            const auto it = tables.constFind(rows.text(0));
            if (it == tables.constEnd()) continue;  // other object types stay in the op log only
            TableSql& t = **it;
            const QString id = rows.text(1);
            if (rows.isNull(2)) {
                t.remove->bind(1, id).run();
                ++written;
                continue;
            }
            const QJsonObject data = QJsonDocument::fromJson(rows.text(2).toUtf8()).object();
            t.upsert->bind(1, id);
            int i = 2;
            for (const Column& col : t.table->columns) {
                const auto v = data.constFind(col.name);
                t.upsert->bindVariant(i++, v == data.constEnd() ? QVariant() : convertValue(*v, col.type));
            }
            t.upsert->run();
            ++written;
        }
    }
    c.exec(QStringLiteral("DELETE FROM _ts_updated_rows"));
    return written;
}

}  // namespace tamrivel::syncdb::detail::storage
