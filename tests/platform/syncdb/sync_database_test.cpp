// Contract checks of the sync client's local core against real encrypted files.
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

#include "tests/platform/syncdb/syncdb_test_support.h"

using namespace tamrivel::syncdb;
using namespace tamrivel::syncdb::test;

namespace {

std::optional<CrudTransaction> next(SyncDatabase& db) {
    return wait(db.getNextCrudTransaction());
}

Rows all(SyncDatabase& db, const QString& sql, const QVariantList& args = {}) {
    return wait(db.getAll(sql, args));
}

qint64 count(SyncDatabase& db, const QString& table) {
    return all(db, "SELECT COUNT(*) FROM " + table).first().value(0).toLongLong();
}

qint64 writeTarget(SyncDatabase& db) {
    return all(db, "SELECT value FROM _ts_kv WHERE key = 'write_target'").first().value(0).toLongLong();
}

}  // namespace

// Q1-Q3, W3: the entries of one transaction, in order, with their data.
TEST_F(SyncDbTest, OneTransactionQueuesPutPatchPatchDeleteInOrder) {
    auto db = openDb();
    ChangeLog log(*db);
    wait(db->writeTransaction([](WriteContext& ctx) -> QCoro::Task<void> {
        co_await ctx.execute("INSERT INTO gardens (id, user_id, name, sessions) VALUES ('g1', 'u1', NULL, 3)");
        co_await ctx.execute("UPDATE gardens SET sessions = 4 WHERE id = 'g1'");
        co_await ctx.execute("UPDATE gardens SET sessions = 4, user_id = 'u1' WHERE id = 'g1'");
        co_await ctx.execute("DELETE FROM gardens WHERE id = 'g1'");
    }));
    auto tx = next(*db);
    ASSERT_TRUE(tx);
    ASSERT_EQ(tx->entries.size(), 4);
    const auto& e = tx->entries;
    EXPECT_EQ(e[0].op, CrudOp::Put);
    EXPECT_EQ(e[0].table, "gardens");
    EXPECT_EQ(e[0].id, "g1");
    EXPECT_EQ(*e[0].opData, (Row{{"user_id", "u1"}, {"sessions", 3LL}}));  // NULL name left out
    EXPECT_EQ(e[1].op, CrudOp::Patch);
    EXPECT_EQ(*e[1].opData, (Row{{"sessions", 4LL}}));
    EXPECT_EQ(e[2].op, CrudOp::Patch);
    ASSERT_TRUE(e[2].opData);
    EXPECT_TRUE(e[2].opData->isEmpty());
    EXPECT_EQ(e[3].op, CrudOp::Delete);
    EXPECT_FALSE(e[3].opData);
    for (const auto& entry : e) EXPECT_EQ(entry.transactionId, tx->transactionId);
    for (int i = 1; i < e.size(); ++i) EXPECT_GT(e[i].clientId, e[i - 1].clientId);
    ASSERT_EQ(log.events.size(), 1);
    EXPECT_EQ(log.events[0], QSet<QString>{"gardens"});
}

// Q1: a PATCH holds exactly the changed columns; a change to NULL is an explicit null.
TEST_F(SyncDbTest, PatchDataHoldsChangedColumnsOnly) {
    struct Case {
        const char* update;
        Row expected;
    } cases[] = {
        {"UPDATE flowers SET title = 'b'", Row{{"title", "b"}}},
        {"UPDATE flowers SET title = NULL", Row{{"title", QVariant()}}},
        {"UPDATE flowers SET title = 'a', is_completed = 1", Row{{"is_completed", 1LL}}},
        {"UPDATE flowers SET is_completed = 0, title = 'a'", Row{}},
        {"UPDATE flowers SET is_completed = is_completed + 1, garden_id = 'g2'",
         Row{{"garden_id", "g2"}, {"is_completed", 1LL}}},  // declared column order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        auto db = openDb();
        wait(db->disconnectAndClear());
        wait(db->execute("INSERT INTO flowers (id, garden_id, title, is_completed) VALUES ('f', 'g', 'a', 0)"));
        wait(next(*db)->complete());
        wait(db->execute(c.update));
        auto tx = next(*db);
        ASSERT_TRUE(tx);
        ASSERT_EQ(tx->entries.size(), 1);
        EXPECT_EQ(tx->entries[0].op, CrudOp::Patch);
        EXPECT_EQ(*tx->entries[0].opData, c.expected);
    }
}

// W1/W3: a failing statement or body rolls back everything; no entry, no event; the
// caller gets the very exception that was thrown.
TEST_F(SyncDbTest, FailedTransactionLeavesNoRowNoEntryNoEvent) {
    auto db = openDb();
    ChangeLog log(*db);
    struct Marker : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    try {
        wait(db->writeTransaction([](WriteContext& ctx) -> QCoro::Task<void> {
            co_await ctx.execute("INSERT INTO gardens (id, name) VALUES ('g1', 'a')");
            co_await ctx.execute("INSERT INTO timer_settings (id, key, value) VALUES ('k', 'k', 'v')");
            throw Marker("body failed");
        }));
        FAIL() << "no exception";
    } catch (const Marker& m) {
        EXPECT_STREQ(m.what(), "body failed");
    }
    EXPECT_THROW(wait(db->writeTransaction([](WriteContext& ctx) -> QCoro::Task<void> {
                     co_await ctx.execute("INSERT INTO gardens (id, name) VALUES ('g2', 'a')");
                     co_await ctx.execute("INSERT INTO gardens (id, name) VALUES ('g2', 'duplicate')");
                 })),
                 DatabaseError);
    EXPECT_THROW(wait(db->execute("INSERT INTO gardens (id, name) VALUES (NULL, 'x')")), DatabaseError);
    EXPECT_EQ(count(*db, "gardens"), 0);
    EXPECT_EQ(count(*db, "timer_settings"), 0);
    EXPECT_FALSE(next(*db));
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(writeTarget(*db), 0);  // never wrote: nothing to confirm
}

TEST_F(SyncDbTest, UpdatingIdFailsAndQueuesNothing) {
    auto db = openDb();
    wait(db->execute("INSERT INTO gardens (id, name) VALUES ('g1', 'a')"));
    wait(next(*db)->complete());
    try {
        wait(db->execute("UPDATE gardens SET id = 'g2' WHERE id = 'g1'"));
        FAIL() << "no exception";
    } catch (const DatabaseError& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("Cannot update id"), -1) << e.what();
    }
    EXPECT_EQ(all(*db, "SELECT id FROM gardens").first().value(0), "g1");
    EXPECT_FALSE(next(*db));
    // Setting id to its own value is no change of id.
    wait(db->execute("UPDATE gardens SET id = 'g1', name = 'b' WHERE id = 'g1'"));
    EXPECT_EQ(*next(*db)->entries.first().opData, (Row{{"name", "b"}}));
}

// Q3/Q6/Q7/Q5: transactions oldest first, complete() removes only the head, the write
// target stays unconfirmed, and the queue survives a restart.
TEST_F(SyncDbTest, QueueGroupsPerTransactionAndSurvivesRestart) {
    qint64 firstTx = 0;
    {
        auto db = openDb();
        wait(db->writeTransaction([](WriteContext& ctx) -> QCoro::Task<void> {
            co_await ctx.execute("INSERT INTO gardens (id, name) VALUES ('a', 'A')");
            co_await ctx.execute("INSERT INTO flowers (id, garden_id, title) VALUES ('f', 'a', 'F')");
        }));
        wait(db->execute("INSERT INTO gardens (id, name) VALUES ('b', 'B')"));
        wait(db->execute("UPDATE gardens SET name = 'B2' WHERE id = 'b'"));

        auto head = next(*db);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->entries.size(), 2);
        firstTx = head->transactionId;
        auto again = next(*db);
        EXPECT_EQ(again->transactionId, head->transactionId);
        EXPECT_EQ(again->entries, head->entries);
        EXPECT_EQ(writeTarget(*db), std::numeric_limits<qint64>::max());

        wait(head->complete());
        wait(head->complete());  // idempotent
        auto second = next(*db);
        ASSERT_TRUE(second);
        EXPECT_GT(second->transactionId, firstTx);
        ASSERT_EQ(second->entries.size(), 1);
        EXPECT_EQ(second->entries[0].id, "b");
        EXPECT_EQ(second->entries[0].op, CrudOp::Put);
        EXPECT_EQ(writeTarget(*db), std::numeric_limits<qint64>::max());
    }
    auto db = openDb();
    auto second = next(*db);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->entries[0].id, "b");
    wait(second->complete());
    auto third = next(*db);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->entries[0].op, CrudOp::Patch);
    EXPECT_GT(third->entries[0].clientId, second->entries[0].clientId);
    wait(third->complete());
    EXPECT_FALSE(next(*db));
    // Ids keep growing after the queue ran empty and the file was reopened.
    wait(db->execute("DELETE FROM gardens WHERE id = 'a'"));
    auto fourth = next(*db);
    EXPECT_GT(fourth->transactionId, third->transactionId);
    EXPECT_GT(fourth->entries[0].clientId, third->entries[0].clientId);
}

// Q4, T1: local-only table and no-change updates.
TEST_F(SyncDbTest, LocalOnlyWritesEmitEventsButQueueNothing) {
    auto db = openDb();
    ChangeLog log(*db);
    wait(db->execute("INSERT INTO timer_settings (id, key, value) VALUES ('k', 'k', '1')"));
    wait(db->execute("UPDATE timer_settings SET value = value"));
    wait(db->execute("DELETE FROM timer_settings"));
    wait(db->execute("UPDATE timer_settings SET value = 'x'"));  // matches nothing
    EXPECT_FALSE(next(*db));
    ASSERT_EQ(log.events.size(), 3);
    for (const auto& e : log.events) EXPECT_EQ(e, QSet<QString>{"timer_settings"});
    EXPECT_EQ(writeTarget(*db), 0);

    // An UPDATE that matches a synced row counts even when nothing changes.
    wait(db->execute("INSERT INTO gardens (id, name) VALUES ('g', 'a')"));
    wait(next(*db)->complete());
    log.events.clear();
    wait(db->execute("UPDATE gardens SET name = name"));
    EXPECT_EQ(log.events, (QList<QSet<QString>>{{"gardens"}}));
    auto tx = next(*db);
    ASSERT_TRUE(tx);
    EXPECT_TRUE(tx->entries[0].opData->isEmpty());
}

// C4/T4: clear empties the tables and the queue, keeps the database usable, names all
// tables. T3: a late subscriber gets no replay.
TEST_F(SyncDbTest, ClearEmptiesEverythingAndNamesAllTables) {
    auto db = openDb();
    wait(db->execute("INSERT INTO gardens (id, name) VALUES ('g', 'a')"));
    wait(db->execute("INSERT INTO timer_settings (id, key, value) VALUES ('k', 'k', '1')"));
    ChangeLog log(*db);
    wait(db->disconnectAndClear());
    EXPECT_EQ(log.events, (QList<QSet<QString>>{{"gardens", "flowers", "timer_settings"}}));
    EXPECT_EQ(count(*db, "gardens"), 0);
    EXPECT_EQ(count(*db, "timer_settings"), 0);
    EXPECT_FALSE(next(*db));
    EXPECT_EQ(writeTarget(*db), 0);
    EXPECT_FALSE(db->currentStatus().hasSynced);
    wait(db->execute("INSERT INTO gardens (id, name) VALUES ('g', 'b')"));
    EXPECT_TRUE(next(*db));

    ChangeLog late(*db);
    QCoreApplication::processEvents();
    EXPECT_TRUE(late.events.isEmpty());
}

// W4: a write on the database object from inside a body fails at once, also after the
// body awaited other work; the transaction itself still commits.
TEST_F(SyncDbTest, WriteOnDatabaseInsideBodyFailsFast) {
    auto db = openDb();
    SyncDatabase* raw = db.get();
    int failures = 0;
    wait(db->writeTransaction([&](WriteContext& ctx) -> QCoro::Task<void> {
        co_await ctx.execute("INSERT INTO gardens (id, name) VALUES ('g', 'a')");
        try {
            co_await raw->execute("INSERT INTO gardens (id, name) VALUES ('x', 'x')");
        } catch (const DatabaseError&) {
            ++failures;
        }
        co_await raw->getAll("SELECT 1");  // reads on the object are fine
        try {
            // Named, not written inside the co_await (GCC 12: see platform/syncdb/worker.h).
            auto nothing = [](WriteContext&) -> QCoro::Task<void> { co_return; };
            co_await raw->writeTransaction(nothing);
        } catch (const DatabaseError&) {
            ++failures;
        }
        co_await ctx.execute("UPDATE gardens SET name = 'b'");
    }));
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(all(*db, "SELECT id, name FROM gardens"), (Rows{Row{{"id", "g"}, {"name", "b"}}}));
    // After the body ended, writes on the object work again.
    wait(db->execute("INSERT INTO gardens (id, name) VALUES ('x', 'x')"));
    EXPECT_EQ(count(*db, "gardens"), 2);
}

// W2/E1: readers go on while a transaction holds the write lock and see only committed
// data; other writers wait their turn in FIFO order.
TEST_F(SyncDbTest, ReadersRunBesideWriterAndWritersQueueInOrder) {
    auto db = openDb();
    Gate gate;
    QStringList order;
    auto tx = db->writeTransaction([&](WriteContext& ctx) -> QCoro::Task<void> {
        co_await ctx.execute("INSERT INTO gardens (id, name) VALUES ('t', 'tx')");
        const Rows inside = co_await ctx.getAll("SELECT COUNT(*) AS n FROM gardens");
        EXPECT_EQ(inside.first().value("n"), 1LL);
        co_await gate;
        order << "tx";
    });
    ASSERT_TRUE(spinUntil([&] { return gate.waiting(); }));

    auto firstBody = [&]() -> QCoro::Task<void> {
        co_await db->execute("INSERT INTO gardens (id, name) VALUES ('a', 'first')");
        order << "first";
    };
    auto secondBody = [&]() -> QCoro::Task<void> {
        auto insert = [](WriteContext& ctx) -> QCoro::Task<void> {
            co_await ctx.execute("INSERT INTO gardens (id, name) VALUES ('b', 'second')");
        };
        co_await db->writeTransaction(insert);
        order << "second";
    };
    auto first = firstBody();
    auto second = secondBody();
    // Reads complete while the writer is busy, without the uncommitted row.
    EXPECT_EQ(count(*db, "gardens"), 0);
    EXPECT_TRUE(order.isEmpty());

    gate.open();
    wait(std::move(tx));
    wait(std::move(first));
    wait(std::move(second));
    EXPECT_EQ(order, (QStringList{"tx", "first", "second"}));
    EXPECT_EQ(count(*db, "gardens"), 3);
}

// TH1/TH2: every result resumes on the UI thread.
TEST_F(SyncDbTest, ResultsResumeOnTheUiThread) {
    auto db = openDb();
    QList<bool> onUi;
    wait([&]() -> QCoro::Task<void> {
        co_await db->getAll("SELECT 1");
        onUi << onUiThread();
        co_await db->execute("INSERT INTO gardens (id, name) VALUES ('g', 'a')");
        onUi << onUiThread();
        auto update = [&](WriteContext& ctx) -> QCoro::Task<void> {
            onUi << onUiThread();
            co_await ctx.execute("UPDATE gardens SET name = 'b'");
            onUi << onUiThread();
        };
        co_await db->writeTransaction(update);
        onUi << onUiThread();
        auto tx = co_await db->getNextCrudTransaction();
        onUi << onUiThread();
        co_await tx->complete();
        onUi << onUiThread();
    }());
    bool signalOnUi = false;
    QObject::connect(db.get(), &SyncDatabase::tablesChanged, db.get(), [&] { signalOnUi = onUiThread(); });
    wait(db->execute("DELETE FROM gardens"));
    EXPECT_EQ(onUi, QList<bool>(7, true));
    EXPECT_TRUE(signalOnUi);
}

// TY1/TY2/E1: values round-trip with their types; rows keep column order.
TEST_F(SyncDbTest, ValuesRoundTripAndRowsKeepColumnOrder) {
    auto db = openDb();
    const qint64 big = std::numeric_limits<qint64>::max();
    Row r = wait(db->get("SELECT ? AS z, ? AS a, ? AS m, ? AS t, ? AS b, ? AS n, ? AS yes",
                                   {big, 1.5, 1734300000123LL, QString("é"), QByteArray("\x00\x01", 2), QVariant(), true}));
    EXPECT_EQ(r.columnNames(), (QStringList{"z", "a", "m", "t", "b", "n", "yes"}));
    EXPECT_EQ(r.value(0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(r.value(0).toLongLong(), big);
    EXPECT_EQ(r.value("a").typeId(), QMetaType::Double);
    EXPECT_EQ(r.value("m").toLongLong(), 1734300000123LL);
    EXPECT_EQ(r.value("t").toString(), "é");
    EXPECT_EQ(r.value("b").toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_FALSE(r.value("n").isValid());
    EXPECT_EQ(r.value("yes"), 1LL);
    EXPECT_FALSE(wait(db->getOptional("SELECT 1 WHERE 0")));
    EXPECT_THROW(wait(db->get("SELECT 1 WHERE 0")), DatabaseError);
}

// The rows of one result share their column names; each row must still stand alone.
TEST_F(SyncDbTest, RowsOfOneResultKeepTheirOwnValues) {
    auto db = openDb();
    Rows rows = wait(db->getAll("SELECT 1 AS a, 'x' AS b, 10 AS a UNION ALL SELECT 2, 'y', 20 UNION ALL SELECT 3, NULL, 30"));
    ASSERT_EQ(rows.size(), 3);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].columnNames(), (QStringList{"a", "b", "a"}));
        EXPECT_EQ(rows[i].value("a"), qlonglong(i + 1));  // the first of a repeated name
        EXPECT_EQ(rows[i].value(2), qlonglong((i + 1) * 10));
    }
    EXPECT_EQ(rows[1].value("b").toString(), "y");
    EXPECT_FALSE(rows[2].value("b").isValid());
    // Changing one row leaves the others as they came.
    rows[0].insert("c", 5);
    rows[1].insert("b", "changed");
    EXPECT_EQ(rows[1].columnNames(), (QStringList{"a", "b", "a"}));
    EXPECT_EQ(rows[2].columnNames(), (QStringList{"a", "b", "a"}));
    EXPECT_EQ(rows[0].value("b").toString(), "x");
    EXPECT_FALSE(rows[2].contains("c"));
}

TEST_F(SyncDbTest, BadStatementsRejectWithClearErrors) {
    auto db = openDb();
    struct Case {
        QString sql;
        QVariantList args;
        const char* text;
    } cases[] = {
        {"SELECT * FROM nope", {}, "no such table: nope"},
        {"SELEC 1", {}, "syntax error"},
        {"SELECT ?", {}, "takes 1 arguments, 0 were given"},
        {"SELECT ?", {QVariant::fromValue(QStringList{"x"})}, "cannot be stored"},
        {"SELECT 1; SELECT 2", {}, "Only one statement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            wait(db->getAll(c.sql, c.args));
            ADD_FAILURE() << "no exception";
        } catch (const DatabaseError& e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(c.text), -1) << e.what();
            EXPECT_NE(e.code(), 0);
        }
        EXPECT_THROW(wait(db->execute(c.sql, c.args)), DatabaseError);
    }
}

// O3: plain tables that take the app's SQL unchanged; internal names carry the prefix;
// index names are qualified by table.
TEST_F(SyncDbTest, SchemaTakesTheAppsSqlUnchanged) {
    auto db = openDb();
    wait(db->writeTransaction([](WriteContext& ctx) -> QCoro::Task<void> {
        co_await ctx.execute("INSERT INTO gardens (id, user_id, name, sessions, created_at) VALUES ('g1', 'u', 'A', 1, 0)");
        co_await ctx.execute("INSERT INTO gardens (id, user_id, name, sessions, created_at) VALUES ('g2', 'u', 'B', 2, 86400000)");
        co_await ctx.execute("INSERT INTO flowers (id, user_id, garden_id, title) VALUES ('f1', 'u', 'g1', 'x')");
        co_await ctx.execute("INSERT INTO flowers (id, user_id, garden_id, title) VALUES ('f2', 'u', 'gone', 'y')");
        // GCC 12 cannot build a braced argument list inside a coroutine: name it.
        const QVariantList args{QString("g1")};
        co_await ctx.execute("UPDATE gardens SET sessions = sessions + 1 WHERE id = ?", args);
    }));
    struct Case {
        const char* sql;
        QVariant expected;
    } cases[] = {
        {"SELECT sessions FROM gardens WHERE id = 'g1'", 2LL},
        {"SELECT COUNT(*) FROM flowers WHERE garden_id NOT IN (SELECT id FROM gardens)", 1LL},
        {"SELECT COUNT(DISTINCT user_id) FROM gardens", 1LL},
        {"SELECT COALESCE(MAX(sessions), 0) FROM gardens WHERE user_id = 'nobody'", 0LL},
        {"SELECT MAX(sessions) FROM gardens GROUP BY user_id", 2LL},
        {"SELECT strftime('%Y-%m-%d', created_at / 1000, 'unixepoch', 'localtime') FROM gardens WHERE id = 'g2'",
         QString("1970-01-02")},
        {"SELECT date(created_at / 1000, 'unixepoch') FROM gardens WHERE id = 'g1'", QString("1970-01-01")},
    };
    for (const auto& c : cases) EXPECT_EQ(all(*db, c.sql).first().value(0), c.expected) << c.sql;

    const Rows objects = all(*db, "SELECT type, name, tbl_name FROM sqlite_master");
    QStringList indexes;
    for (const Row& o : objects) {
        const QString name = o.value("name").toString();
        if (QStringList{"gardens", "flowers", "timer_settings"}.contains(name) || name.startsWith("sqlite_")) continue;
        EXPECT_TRUE(name.startsWith("_ts_")) << name.toStdString();
        if (o.value("type") == "index" && !name.startsWith("_ts_oplog")) indexes << name;
    }
    indexes.sort();
    EXPECT_EQ(indexes, (QStringList{"_ts_idx_flowers_garden", "_ts_idx_flowers_user", "_ts_idx_gardens_user"}));
    const Rows columns = all(*db, "SELECT name, type, pk, \"notnull\" FROM pragma_table_info('gardens')");
    EXPECT_EQ(columns.first(), (Row{{"name", "id"}, {"type", "TEXT"}, {"pk", 1LL}, {"notnull", 1LL}}));
    EXPECT_EQ(columns.at(3).value("name"), "sessions");
    EXPECT_EQ(columns.at(3).value("type"), "INTEGER");
}

// O3/O5: reopening keeps data and the client id, adds declared columns and indexes,
// leaves undeclared columns alone, and the queue then covers the new column.
TEST_F(SyncDbTest, ReopenKeepsDataAndAddsMissingColumns) {
    QString clientId;
    {
        auto db = openDb();
        clientId = db->clientId();
        EXPECT_EQ(clientId.size(), 36);
        wait(db->execute("INSERT INTO gardens (id, name, sessions) VALUES ('g', 'kept', 7)"));
        wait(db->execute("ALTER TABLE gardens ADD COLUMN legacy TEXT"));
    }
    Schema v2 = testSchema();
    v2.tables[0].columns.append(Column::integer("sort_order"));
    v2.tables[0].indexes.append(Index{"sort", {"sort_order"}});
    auto db = openDb(v2);
    EXPECT_EQ(db->clientId(), clientId);
    const Row g = wait(db->get("SELECT * FROM gardens"));
    EXPECT_EQ(g.value("name"), "kept");
    EXPECT_EQ(g.value("sessions"), 7LL);
    EXPECT_TRUE(g.contains("legacy"));
    EXPECT_TRUE(g.contains("sort_order"));
    EXPECT_EQ(count(*db, "sqlite_master WHERE name = '_ts_idx_gardens_sort'"), 1);

    while (auto tx = next(*db)) wait(tx->complete());
    wait(db->execute("UPDATE gardens SET sort_order = 3, legacy = 'x'"));
    EXPECT_EQ(*next(*db)->entries[0].opData, (Row{{"sort_order", 3LL}}));
}

TEST_F(SyncDbTest, ReopeningUnchangedSchemaRewritesNothing) {
    { auto db = openDb(); }
    const QByteArray before = [&] {
        QFile f(dbPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    { auto db = openDb(); }
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The change counter in page 1 would differ after any schema write (the file is
    // checkpointed on close, so the main file holds everything).
    EXPECT_EQ(f.readAll(), before);
}

// O1: errors of the open.
TEST_F(SyncDbTest, OpenFailuresAreClear) {
    try {
        wait(SyncDatabase::open(dataDir.dataHome() + "/missing/folder/x.db", testSchema(), kPassphrase));
        FAIL() << "no exception";
    } catch (const DatabaseError& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("unable to open database file"), -1) << e.what();
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("missing/folder/x.db"), -1) << e.what();
    }
    { auto db = openDb(); }
    try {
        wait(SyncDatabase::open(dbPath(), testSchema(), "wrong passphrase"));
        FAIL() << "no exception";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()).indexOf("wrong passphrase"), -1) << "key in error text";
        EXPECT_NE(e.code(), 0);
    }
    Schema bad = testSchema();
    bad.tables[0].name = "_ts_gardens";
    EXPECT_THROW(wait(SyncDatabase::open(dbPath(), bad, kPassphrase)), DatabaseError);
    // The file at rest is encrypted.
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));
}

// O2: every connection, read and write, runs with the same settings.
TEST_F(SyncDbTest, ConnectionsUseTheDatabaseSettings) {
    auto db = openDb();
    const QList<std::pair<QString, QVariant>> settings{
        {"PRAGMA journal_mode", QString("wal")}, {"PRAGMA synchronous", 1LL},
        {"PRAGMA journal_size_limit", 6291456LL}, {"PRAGMA busy_timeout", 30000LL},
        {"PRAGMA temp_store", 2LL},  // MEMORY
        {"PRAGMA page_size", 4096LL},
    };
    for (const auto& [pragma, expected] : settings) {
        SCOPED_TRACE(pragma.toStdString());
        EXPECT_EQ(all(*db, pragma).first().value(0), expected);
        const QVariant onWriter = wait(db->writeTransaction([&](WriteContext& ctx) -> QCoro::Task<QVariant> {
            const Rows rows = co_await ctx.getAll(pragma);
            co_return rows.first().value(0);
        }));
        EXPECT_EQ(onWriter, expected);
    }
    // Read connections never write, even when asked to.
    EXPECT_THROW(wait(db->getAll("INSERT INTO gardens (id) VALUES ('x') RETURNING id")), DatabaseError);
}

// The quit's close: the writes queued before it commit, the main file alone then holds
// them (no log or shared-memory file beside it), later calls fail clearly, and a second
// close does nothing.
TEST_F(SyncDbTest, CloseLeavesEveryCommitInTheMainFileAndNoLog) {
    auto db = openDb();
    wait(db->execute("INSERT INTO gardens (id, name) VALUES ('first', 'x')"));
    ASSERT_TRUE(QFile::exists(dbPath() + "-wal"));
    // Started without waiting, right before the close, with a read in flight beside them.
    std::vector<QCoro::Task<ExecResult>> writes;
    for (int i = 0; i < 20; ++i) {
        const QVariantList args{QString("g%1").arg(i)};
        writes.push_back(db->execute("INSERT INTO gardens (id, name) VALUES (?, 'queued')", args));
    }
    auto reading = db->getAll("SELECT count(*) FROM gardens");
    wait(db->close());
    for (auto& write : writes) EXPECT_EQ(wait(std::move(write)).changes, 1);
    EXPECT_NO_THROW(wait(std::move(reading)));
    EXPECT_FALSE(QFile::exists(dbPath() + "-wal"));
    EXPECT_FALSE(QFile::exists(dbPath() + "-shm"));

    const auto failsNotOpen = [](auto task) {
        try {
            wait(std::move(task));
            ADD_FAILURE() << "no exception";
        } catch (const DatabaseError& e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf("not open"), -1) << e.what();
        }
    };
    failsNotOpen(db->getAll("SELECT 1"));
    failsNotOpen(db->execute("INSERT INTO gardens (id) VALUES ('late')"));
    wait(db->close());
    db.reset();

    // A copy of the main file alone opens with every row.
    const QString copy = dataDir.dataHome() + "/copy.db";
    ASSERT_TRUE(QFile::copy(dbPath(), copy));
    auto reopened = wait(SyncDatabase::open(copy, testSchema(), kPassphrase));
    EXPECT_EQ(count(*reopened, "gardens"), 21);
}
