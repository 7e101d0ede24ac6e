// The stream's lines, its framing and the checksum bookkeeping of the download state.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <memory>

#include "harness/test_env.h"
#include "platform/crypt/crypt.h"
#include "platform/syncdb/bucket_storage.h"
#include "platform/syncdb/connection.h"
#include "platform/syncdb/schema_sql.h"
#include "platform/syncdb/sync_protocol.h"

namespace tamrivel::syncdb {
namespace {

using namespace protocol;

TEST(SyncLines, ParsesEveryKnownLine) {
    const Line cp = parseLine(R"({"checkpoint":{"last_op_id":"1500","write_checkpoint":"7","buckets":[
        {"bucket":"b1","checksum":-123456789,"count":42,"priority":3}]}})");
    const auto* c = std::get_if<Checkpoint>(&cp);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->lastOpId, 1500);
    EXPECT_EQ(c->writeCheckpoint, 7);
    ASSERT_EQ(c->buckets.size(), 1);
    EXPECT_EQ(c->buckets[0].checksum, std::uint32_t(4171510507u));  // -123456789 mod 2^32

    const Line diff = parseLine(R"({"checkpoint_diff":{"last_op_id":"1510","updated_buckets":[
        {"bucket":"b1","checksum":99}],"removed_buckets":["old"]}})");
    const auto* d = std::get_if<CheckpointDiff>(&diff);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->writeCheckpoint.has_value());
    EXPECT_EQ(d->removedBuckets, QStringList{"old"});

    const Line data = parseLine(R"({"data":{"bucket":"b1","after":"1500","next_after":"1504","data":[
        {"op_id":"1501","op":"PUT","object_type":"gardens","object_id":"g1","data":"{\"id\":\"g1\"}","checksum":3141592653},
        {"op_id":"1502","op":"REMOVE","object_type":"flowers","object_id":"f1","checksum":271828182},
        {"op_id":"1503","op":"MOVE","checksum":1234},
        {"op_id":"1504","op":"CLEAR","checksum":5678}]}})");
    const auto* dl = std::get_if<DataLine>(&data);
    ASSERT_TRUE(dl);
    ASSERT_EQ(dl->ops.size(), 4);
    EXPECT_EQ(dl->ops[0].checksum, 3141592653u);
    EXPECT_EQ(dl->ops[0].data, QStringLiteral(R"({"id":"g1"})"));
    EXPECT_EQ(dl->ops[1].op, OpType::Remove);
    EXPECT_EQ(dl->ops[3].op, OpType::Clear);

    // Without raw_data the row is a nested object; it is kept as JSON text.
    const Line nested = parseLine(
        R"({"data":{"bucket":"b","data":[{"op_id":"1","op":"PUT","object_type":"t","object_id":"x","data":{"a":1},"checksum":1}]}})");
    EXPECT_EQ(std::get<DataLine>(nested).ops[0].data, QStringLiteral(R"({"a":1})"));

    EXPECT_EQ(std::get<CheckpointComplete>(parseLine(R"({"checkpoint_complete":{"last_op_id":"1510"}})")).lastOpId,
              1510);
    EXPECT_EQ(std::get<TokenExpiresIn>(parseLine(R"({"token_expires_in":600})")).seconds, 600);
    EXPECT_EQ(std::get<PartialCheckpointComplete>(
                  parseLine(R"({"partial_checkpoint_complete":{"last_op_id":"5","priority":1}})"))
                  .priority,
              1);
    EXPECT_EQ(std::get<UnknownLine>(parseLine(R"({"something_new":{"x":1}})")).key, QStringLiteral("something_new"));
}

TEST(SyncLines, RefusesMalformedLines) {
    const char* bad[] = {
        "not json",
        "[1,2]",
        R"({"checkpoint_complete":{"last_op_id":"1"},"token_expires_in":5})",  // two keys
        R"({"checkpoint_complete":{"last_op_id":"abc"}})",                       // not a decimal
        R"({"checkpoint":{"last_op_id":"1","buckets":[{"bucket":"b","checksum":"12"}]}})",  // checksum text
        R"({"data":{"bucket":"b","data":[{"op_id":"1","op":"UPSERT","checksum":1}]}})",     // unknown op
        R"({"data":{"bucket":"b","data":[{"op_id":"1","op":"PUT","object_type":"t","object_id":"x","checksum":1}]}})",
        R"({"token_expires_in":"soon"})",
    };
    for (const char* line : bad) EXPECT_THROW(parseLine(line), ProtocolError) << line;
}

TEST(SyncLines, NormalisesChecksums) {
    struct Case {
        qint64 in;
        std::uint32_t out;
    } cases[] = {{0, 0},
                 {1, 1},
                 {-1, 0xffffffffu},
                 {-2147483648LL, 0x80000000u},
                 {2147483647LL, 0x7fffffffu},
                 {4294967295LL, 0xffffffffu},
                 {4294967296LL, 0},
                 {4294967297LL, 1}};
    for (const Case& c : cases) EXPECT_EQ(normaliseChecksum(c.in), c.out) << c.in;
    EXPECT_EQ(addChecksums(0xffffffffu, 2), 1u);
    EXPECT_EQ(subtractChecksums(1, 2), 0xffffffffu);
}

TEST(SyncEndpoint, RoutesResolveWithOrWithoutTheTrailingSlash) {
    struct Case {
        const char* endpoint;
        const char* url;
    } cases[] = {
        {"http://127.0.0.1:5000", "http://127.0.0.1:5000/sync/stream"},
        {"http://127.0.0.1:5000/", "http://127.0.0.1:5000/sync/stream"},
        {"https://x.example.com/sync-svc", "https://x.example.com/sync-svc/sync/stream"},
        {"https://x.example.com/sync-svc/", "https://x.example.com/sync-svc/sync/stream"},
        {"https://x.example.com/a/b?q=1", "https://x.example.com/a/b/sync/stream"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serviceUrl(QUrl(c.endpoint), "sync/stream").toString().toStdString(), c.url) << c.endpoint;
}

TEST(SyncFraming, SplitsLinesAcrossReads) {
    LineReader reader;
    QList<QByteArray> lines;
    const auto feed = [&](const QByteArray& b) { lines += reader.feed(b); };
    feed(R"({"a":)");
    EXPECT_TRUE(lines.isEmpty());
    feed("1}\n{\"b\":2}\n\n{\"c\"");  // the rest of one, a whole one, a blank, a start
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray(R"({"a":1})"));
    EXPECT_EQ(lines[1], QByteArray(R"({"b":2})"));
    feed(":3}\r\n{\"d\":4}");  // CRLF, and a last line without newline
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QByteArray(R"({"c":3})"));
    EXPECT_EQ(reader.finish(), QByteArray(R"({"d":4})"));
    EXPECT_EQ(reader.finish(), std::nullopt);
}

// The download state on a real (encrypted) file.
class BucketStorageTest : public tamrivel::test::DataDirTest {
protected:
    void SetUp() override {
        crypt::registerCodec();
        c = detail::Connection::open(dataDir.dataHome() + "/storage.db", "pass", detail::Connection::Role::Writer);
        c->writer().appTables = {"gardens"};
        detail::applySchema(*c, schema);
    }

    // As the sync loop runs it: internal writes never reach the upload queue.
    void inTxn(const std::function<void()>& fn) {
        c->begin();
        c->writer().recording = false;
        fn();
        c->writer().recording = true;
        c->commit();
    }

    static OplogEntry put(qint64 id, const QString& row, std::uint32_t sum, const QString& data = "{}") {
        OplogEntry e;
        e.opId = id;
        e.op = OpType::Put;
        e.objectType = "gardens";
        e.objectId = row;
        e.data = data;
        e.checksum = sum;
        return e;
    }
    static OplogEntry other(qint64 id, OpType op, std::uint32_t sum, const QString& row = "r1") {
        OplogEntry e;
        e.opId = id;
        e.op = op;
        if (op == OpType::Remove) {
            e.objectType = "gardens";
            e.objectId = row;
        }
        e.checksum = sum;
        return e;
    }

    Schema schema{{Table{"gardens", {Column::text("user_id"), Column::text("name"), Column::integer("sessions")}}}};
    std::unique_ptr<detail::Connection> c;
};

TEST_F(BucketStorageTest, ChecksumBookkeepingTable) {
    struct Case {
        const char* name;
        QList<OplogEntry> ops;
        std::uint32_t add, op;
    };
    const QList<Case> cases = {
        {"one put", {put(1, "r1", 10)}, 0, 10},
        {"put then put of the same row", {put(1, "r1", 10), put(2, "r1", 20)}, 10, 20},
        {"put then remove", {put(1, "r1", 10), other(2, OpType::Remove, 5)}, 15, 0},
        {"remove on an empty bucket", {other(1, OpType::Remove, 7)}, 7, 0},
        {"move", {put(1, "r1", 10), other(2, OpType::Move, 3)}, 3, 10},
        {"clear after puts", {put(1, "r1", 10), put(2, "r2", 20), other(3, OpType::Clear, 99)}, 99, 0},
        {"sums wrap", {put(1, "r1", 0xfffffff0u), put(2, "r2", 0x20u)}, 0, 0x10u},
    };
    int n = 0;
    for (const Case& k : cases) {
        DataLine line;
        line.bucket = QStringLiteral("b%1").arg(n++);
        line.ops = k.ops;
        inTxn([&] { detail::storage::storeData(*c, line); });
        const auto state = detail::storage::bucket(*c, line.bucket);
        ASSERT_TRUE(state) << k.name;
        EXPECT_EQ(state->addChecksum, k.add) << k.name;
        EXPECT_EQ(state->opChecksum, k.op) << k.name;
        EXPECT_EQ(state->lastOp, k.ops.last().opId) << k.name;

        // The checkpoint's checksum is the wrapping sum of everything, sent signed.
        Checkpoint good;
        good.buckets = {BucketChecksum{line.bucket, normaliseChecksum(qint64(std::int32_t(k.add + k.op)))}};
        EXPECT_TRUE(detail::storage::failedBuckets(*c, good).isEmpty()) << k.name;
        Checkpoint bad = good;
        bad.buckets[0].checksum += 1;
        EXPECT_EQ(detail::storage::failedBuckets(*c, bad), QStringList{line.bucket}) << k.name;
    }
    // A bucket never seen counts as 0.
    Checkpoint unknown;
    unknown.buckets = {BucketChecksum{"never", 0}, BucketChecksum{"never2", 5}};
    EXPECT_EQ(detail::storage::failedBuckets(*c, unknown), QStringList{"never2"});
}

TEST_F(BucketStorageTest, ApplyWritesNewestPutAndDeletesRemovedRows) {
    DataLine a;
    a.bucket = "a";
    a.ops = {put(1, "r1", 1, R"({"id":"r1","user_id":"u","name":"old","sessions":"7","extra":1})"),
             put(2, "r2", 1, R"({"id":"r2","user_id":"u","name":12,"sessions":3.9})")};
    DataLine b;
    b.bucket = "b";
    b.ops = {put(3, "r1", 1, R"({"id":"r1","user_id":"u","name":"new"})")};
    inTxn([&] {
        detail::storage::storeData(*c, a);
        detail::storage::storeData(*c, b);
    });
    EXPECT_TRUE(c->query("SELECT * FROM gardens").isEmpty()) << "nothing is visible before the apply";
    inTxn([&] { detail::storage::applyRows(*c, schema); });
    const Rows rows = c->query("SELECT id, name, sessions FROM gardens ORDER BY id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("name"), QVariant("new"));  // highest op id across buckets
    EXPECT_TRUE(rows[0].value("sessions").isNull());     // missing column: NULL
    EXPECT_EQ(rows[1].value("name"), QVariant("12"));    // number into a text column
    EXPECT_EQ(rows[1].value("sessions"), QVariant(qlonglong(3)));  // real truncated

    // Dropping bucket b leaves r1's older PUT in a; removing r2 deletes it.
    DataLine remove;
    remove.bucket = "a";
    remove.ops = {other(4, OpType::Remove, 1, "r2")};
    inTxn([&] {
        detail::storage::deleteBuckets(*c, {"b"});
        detail::storage::storeData(*c, remove);
        detail::storage::applyRows(*c, schema);
    });
    const Rows after = c->query("SELECT id, name FROM gardens ORDER BY id");
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].value("name"), QVariant("old"));
    EXPECT_TRUE(c->query("SELECT * FROM _ts_crud").isEmpty()) << "applied rows are not queued";
}

TEST_F(BucketStorageTest, ApplyGateTable) {
    struct Case {
        bool queued;
        qint64 target;
        std::optional<qint64> lastSeen;
        bool allowed;
    } cases[] = {
        {false, 0, std::nullopt, true},                         // never wrote locally
        {false, detail::kUnconfirmedTarget, 5, false},          // local write not confirmed
        {false, 5, 5, true},                                    // confirmed by a checkpoint
        {false, 6, 5, false},                                   // checkpoint not yet back
        {true, 0, 5, false},                                    // queue not empty
    };
    for (const Case& k : cases) {
        inTxn([&] {
            c->exec("DELETE FROM _ts_crud; DELETE FROM _ts_kv WHERE key = 'last_write_checkpoint'");
            if (k.queued)
                c->exec("INSERT INTO _ts_crud (tx_id, op, tbl, row_id, data) VALUES (1, 'PUT', 'gardens', 'x', '{}')");
            detail::storage::setWriteTarget(*c, k.target);
            if (k.lastSeen) {
                Checkpoint cp;
                cp.writeCheckpoint = k.lastSeen;
                detail::storage::markCheckpointComplete(*c, cp);
            }
        });
        EXPECT_EQ(detail::storage::canApply(*c), k.allowed) << k.queued << " " << k.target;
    }
}

TEST(SyncValues, ConvertsToDeclaredKinds) {
    using detail::storage::convertValue;
    EXPECT_EQ(convertValue(QJsonValue(12.9), ColumnType::Integer), QVariant(qlonglong(12)));
    EXPECT_EQ(convertValue(QJsonValue("42"), ColumnType::Integer), QVariant(qlonglong(42)));
    EXPECT_EQ(convertValue(QJsonValue("1767225600000"), ColumnType::Integer), QVariant(qlonglong(1767225600000)));
    EXPECT_EQ(convertValue(QJsonValue(true), ColumnType::Integer), QVariant(qlonglong(1)));
    EXPECT_TRUE(convertValue(QJsonValue("abc"), ColumnType::Integer).isNull());
    EXPECT_TRUE(convertValue(QJsonValue(), ColumnType::Text).isNull());
    EXPECT_EQ(convertValue(QJsonValue(7), ColumnType::Text), QVariant("7"));
    EXPECT_EQ(convertValue(QJsonValue("x"), ColumnType::Text), QVariant("x"));
}

}  // namespace
}  // namespace tamrivel::syncdb
