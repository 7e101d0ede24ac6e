// The executor, the row readers and the database owner against real encrypted files.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "harness/debug_capture.h"

#include "platform/crypt/crypt.h"
#include "services/app_db.h"
#include "services/app_environment.h"
#include "tests/platform/syncdb/syncdb_test_support.h"

using namespace tamrivel;
using syncdb::CrudOp;
using syncdb::test::Gate;
using syncdb::test::spinUntil;
using syncdb::test::wait;

namespace {

using tamrivel::test::DebugCapture;

class AppDbTest : public tamrivel::test::DataDirTest {
protected:
    void SetUp() override {
        crypt::registerCodec();
        AppEnvironment::instance().configure(desktop::AppConfig{}, dataDir.root());
        owner = std::make_unique<AppDatabase>();
        db = std::make_unique<AppDb>(wait(owner->db()));
    }

    qint64 countRows(const QString& table) { return *firstIntValue(wait(db->rawQuery("SELECT COUNT(*) FROM " + table))); }

    void insertGardens(int n) {
        for (int i = 0; i < n; ++i)
            wait(db->insert("gardens", RowValues{{"id", QString("g%1").arg(i)}, {"user_id", "u"}, {"name", "n"},
                                                 {"sort_order", i}}));
    }

    int queuedEntries() {
        int n = 0;
        for (const auto& r : wait(db->rawQuery("SELECT COUNT(*) FROM _ts_crud"))) n = r.value(0).toInt();
        return n;
    }

    std::unique_ptr<AppDatabase> owner;
    std::unique_ptr<AppDb> db;
};

}  // namespace

TEST_F(AppDbTest, InsertRunsNothingForAnEmptyMapAndAddsAUuidV7Id) {
    QList<QSet<QString>> events;
    QObject::connect(db->syncDatabase.get(), &syncdb::SyncDatabase::tablesChanged, db->syncDatabase.get(),
                     [&](const QSet<QString>& t) { events << t; });
    wait(db->insert("gardens", RowValues{}));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(queuedEntries(), 0);

    wait(db->insert("gardens", RowValues{{"user_id", "u"}, {"name", "A"}}));
    const DbRows rows = wait(db->query("gardens"));
    ASSERT_EQ(rows.size(), 1);
    static const QRegularExpression v7("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(v7.match(rows[0].value("id").toString()).hasMatch()) << rows[0].value("id").toString().toStdString();
    EXPECT_EQ(rows[0].columnName(0), "id");  // "*" keeps the table's column order
    EXPECT_EQ(events.size(), 1);

    // An "id" without a value is kept as it is, and the engine refuses it.
    EXPECT_THROW(wait(db->insert("gardens", RowValues{{"id", QVariant()}, {"name", "B"}})), syncdb::DatabaseError);
}

TEST_F(AppDbTest, UpdateAndDeleteReturnTheMatchedCount) {
    insertGardens(3);
    struct Case {
        const char* where;
        QVariantList args;
        int expected;
    } updates[] = {
        {"id = ?", {"g1"}, 1},
        {"user_id = ?", {"u"}, 3},   // values already equal after the first pass: still counted
        {"   ", {}, 3},              // blank WHERE: every row
        {"id = ?", {"none"}, 0},
    };
    for (const auto& c : updates) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(wait(db->update("gardens", RowValues{{"name", "same"}}, c.where, c.args)), c.expected);
    }
    EXPECT_EQ(wait(db->remove("gardens", "id = ?", {"none"})), 0);
    EXPECT_EQ(countRows("gardens"), 3);
    EXPECT_EQ(wait(db->remove("gardens", "id = ?", {"g0"})), 1);
    EXPECT_EQ(wait(db->remove("gardens", "", {})), 2);
    EXPECT_EQ(countRows("gardens"), 0);
}

// The count is the write's own: a write committed between a separate count and the
// statement cannot make it wrong.
TEST_F(AppDbTest, UpdateAndDeleteCountWhatTheirOwnWriteMatched) {
    insertGardens(1);
    Gate gate;
    // Holds the write lock with one more row of the user, committed only later.
    auto holder = db->transaction([&](AppTxn& txn) -> QCoro::Task<void> {
        const RowValues late{{"id", "late"}, {"user_id", "u"}, {"name", "n"}};
        co_await txn.insert("gardens", late);
        co_await gate;
    });
    ASSERT_TRUE(spinUntil([&] { return gate.waiting(); }));
    auto updating = db->update("gardens", RowValues{{"name", "x"}}, "user_id = ?", {"u"});
    auto removing = db->remove("gardens", "user_id = ?", {"u"});
    gate.open();
    wait(std::move(holder));
    EXPECT_EQ(wait(std::move(updating)), 2);
    EXPECT_EQ(wait(std::move(removing)), 2);
    EXPECT_EQ(countRows("gardens"), 0);
}

TEST_F(AppDbTest, QueryBuildsItsClauses) {
    insertGardens(4);
    struct Case {
        const char* what;
        QueryOptions options;
        QStringList ids;
        int columns;
    } cases[] = {
        {"all", {}, {"g0", "g1", "g2", "g3"}, 13},
        {"offset without limit is ignored", {.orderBy = "sort_order", .offset = 2}, {"g0", "g1", "g2", "g3"}, 13},
        {"limit and offset", {.orderBy = "sort_order DESC", .limit = 2, .offset = 1}, {"g2", "g1"}, 13},
        {"columns", {.columns = {"id", "sort_order"}, .where = "sort_order >= ?", .whereArgs = {2}}, {"g2", "g3"}, 2},
        {"blank where and order", {.columns = {}, .where = " ", .orderBy = "\t"}, {"g0", "g1", "g2", "g3"}, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DbRows rows = wait(db->query("gardens", c.options));
        QStringList ids;
        for (const auto& r : rows) ids << r.value("id").toString();
        if (c.options.orderBy.trimmed().isEmpty()) ids.sort();
        EXPECT_EQ(ids, c.ids);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows[0].size(), c.columns);
    }
    EXPECT_EQ(sql::select("gardens", {.columns = {"a", "b"}, .where = "x = ?", .orderBy = "a", .limit = 5}).sql,
              R"(SELECT "a", "b" FROM gardens WHERE x = ? ORDER BY a LIMIT 5)");
}

TEST(AppDbRowReaders, FirstValues) {
    struct Case {
        const char* what;
        DbRows rows;
        std::optional<qint64> asInt;
        std::optional<QString> asText;
    } cases[] = {
        {"no rows", {}, std::nullopt, std::nullopt},
        {"row without columns", {DbRow{}}, std::nullopt, std::nullopt},
        {"NULL", {DbRow{{"m", QVariant()}}}, std::nullopt, std::nullopt},
        {"integer", {DbRow{{"n", 42LL}, {"other", 1LL}}}, 42, QString("42")},
        {"text number", {DbRow{{"t", "42"}}}, 42, QString("42")},
        {"text", {DbRow{{"t", "abc"}}}, std::nullopt, QString("abc")},
        {"real truncated", {DbRow{{"r", 2.9}}}, 2, QString("2.9")},
        {"negative real truncated", {DbRow{{"r", -2.9}}}, -2, QString("-2.9")},
        {"first row only", {DbRow{{"a", 1LL}}, DbRow{{"a", 2LL}}}, 1, QString("1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstIntValue(c.rows), c.asInt);
        EXPECT_EQ(firstStringValue(c.rows), c.asText);
    }
}

TEST_F(AppDbTest, FirstIntValueOfMaxOverNoRowsIsNone) {
    EXPECT_EQ(firstIntValue(wait(db->rawQuery("SELECT MAX(sort_order) FROM gardens"))), std::nullopt);
    insertGardens(2);
    EXPECT_EQ(firstIntValue(wait(db->rawQuery("SELECT MAX(sort_order) FROM gardens"))), 1);
}

TEST_F(AppDbTest, TransactionCommitsOrRollsBackAsAWhole) {
    insertGardens(1);
    const int counted = wait(db->transaction([](AppTxn& txn) -> QCoro::Task<int> {
        const RowValues values{{"user_id", "u"}, {"name", "T"}};
        co_await txn.insert("gardens", values);
        const QVariantList args{QString("u")};
        const RowValues set{{"sessions", 1}};
        co_return co_await txn.update("gardens", set, "user_id = ?", args);
    }));
    EXPECT_EQ(counted, 2);  // the count inside sees the transaction's own insert
    struct Boom : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    EXPECT_THROW(wait(db->transaction([](AppTxn& txn) -> QCoro::Task<void> {
                     co_await txn.rawUpdate("DELETE FROM gardens");
                     throw Boom("stop");
                 })),
                 Boom);
    EXPECT_THROW(wait(db->transaction([](AppTxn& txn) -> QCoro::Task<void> {
                     co_await txn.rawUpdate("DELETE FROM gardens");
                     co_await txn.rawUpdate("INSERT INTO nowhere VALUES (1)");
                 })),
                 syncdb::DatabaseError);
    EXPECT_EQ(countRows("gardens"), 2);
}

TEST_F(AppDbTest, EmptyBatchRunsNoTransactionAndAFailedBatchIsEmptied) {
    insertGardens(2);
    // Hold the write lock: an empty batch still completes, so it never asked for it.
    Gate gate;
    auto holder = db->transaction([&](AppTxn&) -> QCoro::Task<void> { co_await gate; });
    ASSERT_TRUE(spinUntil([&] { return gate.waiting(); }));
    AppBatch empty = db->batch();
    wait(empty.commit());
    gate.open();
    wait(std::move(holder));

    AppBatch batch = db->batch();
    batch.update("gardens", RowValues{{"name", "changed"}}, {"g0", "u"});
    batch.update("gardens", RowValues{{"no_such_column", 1}}, {"g1", "u"});
    EXPECT_EQ(batch.operations.size(), 2);
    EXPECT_THROW(wait(batch.commit()), syncdb::DatabaseError);
    EXPECT_TRUE(batch.operations.isEmpty());
    wait(batch.commit());  // nothing left to run
    EXPECT_EQ(*firstStringValue(wait(db->rawQuery("SELECT name FROM gardens WHERE id = 'g0'"))), "n");

    AppBatch ok = db->batch();
    ok.update("gardens", RowValues{{"name", "b0"}}, {"g0", "u"});
    ok.update("gardens", RowValues{{"name", "b1"}}, {"g1", "other-user"});  // not this user's row
    wait(ok.commit());
    const DbRows names = wait(db->query("gardens", {.columns = {"name"}, .orderBy = "id"}));
    EXPECT_EQ(names[0].value(0), "b0");
    EXPECT_EQ(names[1].value(0), "n");
}

TEST_F(AppDbTest, SettingsAreNeverQueuedAndUnchangedUpdatesAre) {
    wait(db->insert("timer_settings", RowValues{{"id", "focus"}, {"key", "focus"}, {"value", "25"}}));
    EXPECT_EQ(wait(db->update("timer_settings", RowValues{{"value", "30"}}, "id = ?", {"focus"})), 1);
    wait(db->remove("timer_settings", "", {}));
    EXPECT_FALSE(wait(db->syncDatabase->getNextCrudTransaction()));

    insertGardens(1);
    wait(wait(db->syncDatabase->getNextCrudTransaction())->complete());
    EXPECT_EQ(wait(db->update("gardens", RowValues{{"name", "n"}}, "id = ?", {"g0"})), 1);
    auto tx = wait(db->syncDatabase->getNextCrudTransaction());
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->entries[0].op, CrudOp::Patch);
    EXPECT_EQ(tx->entries[0].id, "g0");
}

// The three debug lines, then the memoised opening: every use gets the same database.
TEST(AppDatabaseOpen, PrintsWhereTheFileIsAndWhetherItExisted) {
    tamrivel::test::TempDataDir dir;
    crypt::registerCodec();
    AppEnvironment::instance().configure(desktop::AppConfig{}, dir.root());
    const QString folder = AppDatabase::resolveDatabasesPath();
    EXPECT_EQ(folder, AppEnvironment::instance().dataFolder());
    const QString path = folder + "/tamrivel-sync.db";
    for (const char* status : {"首次创建", "已存在，沿用旧库"}) {
        DebugCapture capture;
        AppDatabase owner;
        auto first = owner.database();
        auto second = owner.database();
        auto a = wait(std::move(first));
        auto b = wait(std::move(second));
        EXPECT_EQ(a.get(), b.get());
        EXPECT_EQ(a->path(), path);
        EXPECT_EQ(capture.lines,
                  (QStringList{"🎯 本地数据库路径：" + path, "   所在目录：" + folder,
                               QString("   状态：") + status + "（SQLCipher 加密，linux）"}));
    }
}

TEST(AppDatabaseOpen, AFailedOpeningStaysFailed) {
    tamrivel::test::TempDataDir dir;
    crypt::registerCodec();
    AppEnvironment::instance().configure(desktop::AppConfig{}, dir.root());
    // The data folder's parent is a file: the folder cannot be created.
    QDir(dir.dataHome()).removeRecursively();
    QFile blocker(dir.dataHome());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppDatabase owner;
    std::string firstError;
    try {
        wait(owner.db());
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        firstError = e.what();
        EXPECT_NE(firstError.find(dir.dataHome().toStdString()), std::string::npos) << firstError;
    }
    // Even once the folder could be made, the opening is not retried.
    QFile::remove(dir.dataHome());
    try {
        wait(owner.database());
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), firstError);
    }
    EXPECT_FALSE(QFile::exists(AppDatabase::resolveDatabasesPath() + "/tamrivel-sync.db"));
}
