#include "platform/syncdb/schema_sql.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <sqlite3.h>

#include "platform/syncdb/connection.h"

namespace tamrivel::syncdb::detail {

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString typeName(ColumnType type) {
    return type == ColumnType::Integer ? QStringLiteral("INTEGER") : QStringLiteral("TEXT");
}

QString indexName(const Table& t, const Index& i) {
    return QStringLiteral("_ts_idx_%1_%2").arg(t.name, i.name);
}

void checkName(const QString& name, const QString& what) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Invalid %1 name in schema: \"%2\"").arg(what, name));
    if (name.startsWith(QLatin1String(kInternalPrefix), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Reserved %1 name in schema: \"%2\"").arg(what, name));
}

struct TriggerSql {
    QString name;
    QString sql;
};

// The triggers of one table. The queue's JSON keeps the declared column order.
QList<TriggerSql> triggersFor(const Table& t) {
    QList<TriggerSql> out;
    const QString table = quoted(t.name);
    if (t.localOnly) {
        // A DELETE without WHERE on a table without triggers takes SQLite's truncate
        // path, which skips the update hook; this trigger keeps change events exact.
        out.append({QStringLiteral("_ts_changes_%1_delete").arg(t.name),
                    QStringLiteral("CREATE TRIGGER \"_ts_changes_%1_delete\" AFTER DELETE ON %2 BEGIN "
                                   "SELECT 1 WHERE 0; END")
                        .arg(t.name, table)});
        return out;
    }
    QStringList newPairs;
    QStringList unchangedPaths;
    for (const Column& c : t.columns) {
        newPairs << QStringLiteral("'%1', NEW.%2").arg(c.name, quoted(c.name));
        unchangedPaths << QStringLiteral("CASE WHEN OLD.%1 IS NEW.%1 THEN '$.%2' ELSE '$[0]' END")
                              .arg(quoted(c.name), c.name);
    }
    const QString object = QStringLiteral("json_object(%1)").arg(newPairs.join(QLatin1String(", ")));
    // A write checkpoint seen before this write cannot confirm it, and one of another account
    // or of the service before a restart may be larger than the next one asked for: forget it.
    const QString markUnconfirmed =
        QStringLiteral("UPDATE _ts_kv SET value = %1 WHERE key = 'write_target' AND value IS NOT %1; "
                       "DELETE FROM _ts_kv WHERE key = 'last_write_checkpoint';")
            .arg(kUnconfirmedTarget);
    const QString queue =
        QStringLiteral("INSERT INTO _ts_crud (tx_id, op, tbl, row_id, data) VALUES (_ts_tx_id(), '%1', '%2', %3, %4);");

    // json_patch onto {} drops the NULL members: a PUT never carries NULLs.
    out.append({QStringLiteral("_ts_crud_%1_insert").arg(t.name),
                QStringLiteral("CREATE TRIGGER \"_ts_crud_%1_insert\" AFTER INSERT ON %2 WHEN _ts_recording() "
                               "BEGIN %3 %4 END")
                    .arg(t.name, table,
                         queue.arg(QStringLiteral("PUT"), t.name, QStringLiteral("NEW.id"),
                                   QStringLiteral("json_patch('{}', %1)").arg(object)),
                         markUnconfirmed)});
    // Unchanged columns are removed ('$[0]' matches nothing in an object), changed ones
    // stay, NULL included; no change leaves {}.
    const QString patch = t.columns.isEmpty() ? QStringLiteral("json_object()")
                                              : QStringLiteral("json_remove(%1, %2)")
                                                    .arg(object, unchangedPaths.join(QLatin1String(", ")));
    out.append({QStringLiteral("_ts_crud_%1_update").arg(t.name),
                QStringLiteral("CREATE TRIGGER \"_ts_crud_%1_update\" AFTER UPDATE ON %2 WHEN _ts_recording() "
                               "BEGIN %3 %4 END")
                    .arg(t.name, table, queue.arg(QStringLiteral("PATCH"), t.name, QStringLiteral("NEW.id"), patch),
                         markUnconfirmed)});
    out.append({QStringLiteral("_ts_crud_%1_delete").arg(t.name),
                QStringLiteral("CREATE TRIGGER \"_ts_crud_%1_delete\" AFTER DELETE ON %2 WHEN _ts_recording() "
                               "BEGIN %3 %4 END")
                    .arg(t.name, table,
                         queue.arg(QStringLiteral("DELETE"), t.name, QStringLiteral("OLD.id"), QStringLiteral("NULL")),
                         markUnconfirmed)});
    // The queue identifies rows by id; an id change cannot be expressed in it.
    out.append({QStringLiteral("_ts_crud_%1_id").arg(t.name),
                QStringLiteral("CREATE TRIGGER \"_ts_crud_%1_id\" BEFORE UPDATE OF id ON %2 "
                               "WHEN OLD.id IS NOT NEW.id BEGIN SELECT RAISE(ABORT, 'Cannot update id of "
                               "table %1'); END")
                    .arg(t.name, table)});
    return out;
}

const char* kInternalTables = R"sql(
CREATE TABLE IF NOT EXISTS _ts_kv (key TEXT NOT NULL PRIMARY KEY, value);
CREATE TABLE IF NOT EXISTS _ts_crud (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tx_id INTEGER NOT NULL,
  op TEXT NOT NULL,
  tbl TEXT NOT NULL,
  row_id TEXT NOT NULL,
  data TEXT);
CREATE TABLE IF NOT EXISTS _ts_buckets (
  name TEXT NOT NULL PRIMARY KEY,
  last_op INTEGER NOT NULL DEFAULT 0,
  add_checksum INTEGER NOT NULL DEFAULT 0,
  op_checksum INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS _ts_oplog (
  bucket TEXT NOT NULL,
  op_id INTEGER NOT NULL,
  row_type TEXT,
  row_id TEXT,
  subkey TEXT,
  data TEXT,
  hash INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS _ts_oplog_bucket ON _ts_oplog (bucket, op_id);
CREATE INDEX IF NOT EXISTS _ts_oplog_row ON _ts_oplog (row_type, row_id);
CREATE TABLE IF NOT EXISTS _ts_updated_rows (
  row_type TEXT NOT NULL,
  row_id TEXT NOT NULL,
  PRIMARY KEY (row_type, row_id));
INSERT OR IGNORE INTO _ts_kv (key, value) VALUES ('write_target', 0);
)sql";

}  // namespace

void validateSchema(const Schema& schema) {
    QSet<QString> tables;
    for (const Table& t : schema.tables) {
        checkName(t.name, QStringLiteral("table"));
        if (tables.contains(t.name.toLower()))
            throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Table \"%1\" declared twice").arg(t.name));
        tables.insert(t.name.toLower());
        // json_object takes two arguments per column; SQLite allows 127 per call.
        if (t.columns.size() > 60)
            throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Table \"%1\" has too many columns").arg(t.name));
        QSet<QString> columns;
        for (const Column& c : t.columns) {
            checkName(c.name, QStringLiteral("column"));
            if (c.name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 || columns.contains(c.name.toLower()))
                throw DatabaseError(SQLITE_MISUSE,
                                    QStringLiteral("Column \"%1\" of table \"%2\" declared twice or named id")
                                        .arg(c.name, t.name));
            columns.insert(c.name.toLower());
        }
        QSet<QString> indexes;
        for (const Index& i : t.indexes) {
            checkName(i.name, QStringLiteral("index"));
            if (indexes.contains(i.name.toLower()) || i.columns.isEmpty())
                throw DatabaseError(SQLITE_MISUSE,
                                    QStringLiteral("Index \"%1\" of table \"%2\" repeated or empty").arg(i.name, t.name));
            indexes.insert(i.name.toLower());
            for (const QString& c : i.columns) {
                if (!columns.contains(c.toLower()) && c.compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
                    throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Index \"%1\" of table \"%2\" names unknown "
                                                                      "column \"%3\"")
                                                           .arg(i.name, t.name, c));
            }
        }
    }
}

QString applySchema(Connection& c, const Schema& schema) {
    c.begin();
    try {
        c.exec(QString::fromUtf8(kInternalTables));

        QMap<QString, QString> existing;  // name -> sql of every index and trigger
        for (const Row& r : c.query(QStringLiteral(
                 "SELECT name, sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL")))
            existing.insert(r.value(0).toString(), r.value(1).toString());

        QSet<QString> wantedTriggers;
        for (const Table& t : schema.tables) {
            QStringList columns{QStringLiteral("id TEXT NOT NULL PRIMARY KEY")};
            for (const Column& col : t.columns) columns << quoted(col.name) + QLatin1Char(' ') + typeName(col.type);
            c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(t.name), columns.join(", ")));

            QSet<QString> present;
            for (const Row& r : c.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {t.name}))
                present.insert(r.value(0).toString().toLower());
            for (const Column& col : t.columns) {
                if (!present.contains(col.name.toLower()))
                    c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(quoted(t.name), quoted(col.name), typeName(col.type)));
            }

            for (const Index& i : t.indexes) {
                QStringList cols;
                for (const QString& col : i.columns) cols << quoted(col);
                const QString name = indexName(t, i);
                const QString sql =
                    QStringLiteral("CREATE INDEX \"%1\" ON %2 (%3)").arg(name, quoted(t.name), cols.join(", "));
                auto it = existing.constFind(name);
                if (it != existing.constEnd() && *it == sql) continue;
                if (it != existing.constEnd()) c.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
                c.exec(sql);
            }

            for (const TriggerSql& trig : triggersFor(t)) {
                wantedTriggers.insert(trig.name);
                auto it = existing.constFind(trig.name);
                if (it != existing.constEnd() && *it == trig.sql) continue;
                if (it != existing.constEnd()) c.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(trig.name));
                c.exec(trig.sql);
            }
        }
        // Queue triggers of tables that are no longer declared, or changed kind, go.
        for (auto it = existing.constBegin(); it != existing.constEnd(); ++it) {
            const QString& name = it.key();
            if ((name.startsWith(QLatin1String("_ts_crud_")) || name.startsWith(QLatin1String("_ts_changes_"))) &&
                !wantedTriggers.contains(name) &&
                !c.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?"), {name})
                     .isEmpty())
                c.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
        }

        c.run(QStringLiteral("INSERT OR IGNORE INTO _ts_kv (key, value) VALUES ('client_id', ?)"),
              {QUuid::createUuid().toString(QUuid::WithoutBraces)});
        const QString clientId =
            c.query(QStringLiteral("SELECT value FROM _ts_kv WHERE key = 'client_id'")).value(0).value(0).toString();
        c.commit();
        return clientId;
    } catch (...) {
        c.rollback();
        throw;
    }
}

QStringList clearStatements(const Schema& schema) {
    QStringList out;
    for (const Table& t : schema.tables) out << QStringLiteral("DELETE FROM %1").arg(quoted(t.name));
    out << QStringLiteral("DELETE FROM _ts_crud") << QStringLiteral("DELETE FROM _ts_buckets")
        << QStringLiteral("DELETE FROM _ts_oplog") << QStringLiteral("DELETE FROM _ts_updated_rows")
        << QStringLiteral("UPDATE _ts_kv SET value = 0 WHERE key = 'write_target'")
        << QStringLiteral("DELETE FROM _ts_kv WHERE key IN ('last_write_checkpoint', 'last_synced_at')");
    return out;
}

}  // namespace tamrivel::syncdb::detail
