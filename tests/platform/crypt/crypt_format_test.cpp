// The codec against the SQLCipher 4 format: real SQLCipher files open with their
// keys, the key derivation gives the known answers, and files the codec writes
// decode page by page with an independent decoder.

#include "crypt_test_support.h"

#include "platform/crypt/crypt.h"
#include "platform/crypt/crypt_internal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tamrivel::crypt::test {
namespace {

struct Opened {
    sqlite3* db = nullptr;
    ~Opened() { sqlite3_close_v2(db); }
};

std::string hex(const unsigned char* p, std::size_t n) {
    return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n)).toHex().toStdString();
}

// Checks the contents every set-A fixture holds.
void expectSetA(sqlite3* db) {
    EXPECT_EQ(rows(db, "SELECT k, v FROM kv ORDER BY k"),
              (std::vector<std::string>{"alpha|first", "beta|zweite Zeile äöü ß", "gamma|"}));
    EXPECT_EQ(rows(db, "SELECT count(*), sum(sq), min(n), max(n) FROM numbers"),
              (std::vector<std::string>{"500|41791750|1|500"}));
    EXPECT_EQ(rows(db, "SELECT count(*) FROM numbers WHERE sq = n*n AND label = 'row-' || n"),
              (std::vector<std::string>{"500"}));
    EXPECT_EQ(rows(db, "SELECT label FROM numbers INDEXED BY numbers_label WHERE label = 'row-250'"),
              (std::vector<std::string>{"row-250"}));
    EXPECT_EQ(rows(db, "SELECT id, length(data), replace(CAST(data AS TEXT), 'x', '') = '' FROM blobs"),
              (std::vector<std::string>{"1|10000|1"}));
    EXPECT_EQ(rows(db, "PRAGMA user_version"), (std::vector<std::string>{"7"}));
    EXPECT_EQ(rows(db, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

struct FixtureCase {
    const char* name;
    const char* file;
    std::string key;        // for openKeyed
    std::string keyPragma;  // the same key as SQL
};

class SqlCipherFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(SqlCipherFixtures, OpenWithTheirKeyAndHoldTheListedRows) {
    const FixtureCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = copyFixture(c.file, dir.path());

    Opened viaApi;
    std::string error;
    ASSERT_EQ(openKeyed(path.toStdString(), c.key, SQLITE_OPEN_READWRITE, &viaApi.db, &error), SQLITE_OK)
        << error;
    expectSetA(viaApi.db);
    sqlite3_close_v2(viaApi.db);
    viaApi.db = nullptr;

    // The same through PRAGMA key as the first statement.
    registerCodec();
    Opened viaPragma;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &viaPragma.db, SQLITE_OPEN_READWRITE, kVfsName),
              SQLITE_OK);
    EXPECT_EQ(rows(viaPragma.db, c.keyPragma), (std::vector<std::string>{"ok"}));
    rows(viaPragma.db, "PRAGMA temp_store = MEMORY");
    expectSetA(viaPragma.db);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqlCipherFixtures,
    ::testing::Values(
        FixtureCase{"passphrase", "v4-delete.db", kFixturePassphrase, "PRAGMA key = 'correct horse battery staple'"},
        FixtureCase{"quotedUtf8Passphrase", "v4-walheader.db", "pässwörd 'quoted'", "PRAGMA key = 'pässwörd ''quoted'''"},
        FixtureCase{"rawKey", "v4-rawkey.db", kFixtureRawKey,
                    std::string("PRAGMA key = \"") + kFixtureRawKey + "\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDerivation, GivesTheKnownAnswers) {
    struct Case {
        std::string key, aes, hmac;
    };
    const Case cases[] = {
        {kFixturePassphrase, "2c6ee106931bbdc6ea7e33497f04526ccbe4fb541379d36a506a65eabed0d8e2",
         "cb8c37560a8a82af03be930057ace6a4115e87b6df6385b1df6c1edabd4a1813"},
        {"pässwörd 'quoted'", "5d533a415b23084398f4617aa3fc2f0e24f26ad33a6338c37b4f26d6a752c766",
         "6fcc19e488a97b65a5b0f40bc3b3642051cea15a26cf9af46433eca05f8977f6"},
        {kFixtureRawKey, "2dd29ca851e7b56e4697b0e1f08507293d761a05ce4d1b628663f411a8086d99",
         "4af27af4b86f9048259f670ca69a156c5f0d44c35b2da4097701704ccd73db6a"},
    };
    detail::Salt salt;
    for (int i = 0; i < 16; ++i) salt[i] = static_cast<unsigned char>(i);
    for (const Case& c : cases) {
        const auto keys = detail::deriveKeys(detail::parseKeyText(c.key), salt);
        EXPECT_EQ(hex(keys->key.data(), 32), c.aes) << c.key;
        EXPECT_EQ(hex(keys->hmacKey.data(), 32), c.hmac) << c.key;
    }
}

TEST(KeyDerivation, ReadsOnlyWellFormedBlobsAsRawKeys) {
    using Kind = detail::KeySpec::Kind;
    const std::string hex64(64, 'a');
    const std::string hex96 = hex64 + "000102030405060708090a0b0c0d0e0f";
    const struct {
        std::string text;
        Kind kind;
    } cases[] = {
        {"x'" + hex64 + "'", Kind::RawKey},
        {"X'" + hex64 + "'", Kind::RawKey},
        {"x'" + hex96 + "'", Kind::RawKeyWithSalt},
        {"x'" + hex64.substr(2) + "'", Kind::Passphrase},        // 62 digits
        {"x'" + hex64.substr(1) + "g'", Kind::Passphrase},       // not hex
        {"x'" + hex64, Kind::Passphrase},                        // unterminated
        {"'" + hex64 + "'", Kind::Passphrase},
        {hex64, Kind::Passphrase},
    };
    for (const auto& c : cases) {
        const auto spec = detail::parseKeyText(c.text);
        EXPECT_EQ(spec.kind, c.kind) << c.text;
        if (c.kind == Kind::Passphrase) {
            EXPECT_EQ(spec.secret.size(), c.text.size());
        }
    }
    const auto withSalt = detail::parseKeyText("x'" + hex96 + "'");
    EXPECT_EQ(withSalt.salt[15], 0x0f);
}

TEST(SqlCipherFixtures, FixedSaltFileOpensWithTheKnownAnswerKey) {
    QTemporaryDir dir;
    const QString path = copyFixture("v4-fixedsalt-kat.db", dir.path());
    EXPECT_EQ(readFile(path).left(16).toHex(), "000102030405060708090a0b0c0d0e0f");
    // The known-answer key, given raw (alone or with the salt), opens it as the
    // passphrase does.
    const std::string aesKey = "2c6ee106931bbdc6ea7e33497f04526ccbe4fb541379d36a506a65eabed0d8e2";
    for (const std::string& key : {std::string(kFixturePassphrase), "x'" + aesKey + "'",
                                   "x'" + aesKey + "000102030405060708090a0b0c0d0e0f'"}) {
        Opened o;
        std::string error;
        ASSERT_EQ(openKeyed(path.toStdString(), key, SQLITE_OPEN_READWRITE, &o.db, &error), SQLITE_OK)
            << error;
        EXPECT_EQ(rows(o.db, "SELECT a, typeof(a) FROM t"), (std::vector<std::string>{"kat|text"}));
        EXPECT_EQ(rows(o.db, "PRAGMA user_version"), (std::vector<std::string>{"0"}));
        EXPECT_EQ(rows(o.db, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
    }
    // A salt in the key that is not the file's gives another HMAC key.
    Opened wrongSalt;
    std::string error;
    EXPECT_EQ(openKeyed(path.toStdString(), "x'" + aesKey + "000102030405060708090a0b0c0d0eff'",
                        SQLITE_OPEN_READWRITE, &wrongSalt.db, &error),
              SQLITE_NOTADB);
}

// Files the codec writes, in each journal mode and after VACUUM, decode with the
// independent decoder into valid SQLite databases holding the same rows, and carry
// no plaintext.
TEST(WrittenFiles, DecodePageByPageIntoValidSqlite) {
    struct Case {
        const char* name;
        const char* setup;
        bool vacuum;
    };
    const Case cases[] = {
        {"delete", "PRAGMA journal_mode = DELETE", false},
        {"wal", "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", false},
        {"vacuumed", "PRAGMA journal_mode = DELETE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("written.db");
        const std::string key = c.vacuum ? randomRawKey() : std::string("a passphrase for ") + c.name;
        {
            Opened o;
            std::string error;
            ASSERT_EQ(openKeyed(path.toStdString(), key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                &o.db, &error),
                      SQLITE_OK)
                << error;
            int rc = SQLITE_OK;
            rows(o.db, c.setup, &rc);
            ASSERT_EQ(rc, SQLITE_OK);
            rows(o.db,
                 "CREATE TABLE items(id INTEGER PRIMARY KEY, label TEXT, blob BLOB);"
                 "CREATE INDEX items_label ON items(label);"
                 "BEGIN;"
                 "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM s WHERE n < 2000)"
                 " INSERT INTO items SELECT n, 'row-' || n, randomblob(n % 700) FROM s;"
                 "COMMIT;"
                 "DELETE FROM items WHERE id % 3 = 0;"
                 "PRAGMA user_version = 42;",
                 &rc);
            ASSERT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(o.db);
            if (c.vacuum) rows(o.db, "VACUUM", &rc);
            ASSERT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(o.db);
            rows(o.db, "PRAGMA wal_checkpoint(TRUNCATE)", &rc);
            ASSERT_EQ(rc, SQLITE_OK);
        }
        EXPECT_FALSE(QFile::exists(path + "-wal"));
        EXPECT_FALSE(QFile::exists(path + "-journal"));
        const QByteArray raw = readFile(path);
        EXPECT_FALSE(raw.contains("row-1234"));
        EXPECT_FALSE(raw.startsWith("SQLite format 3"));

        const Decoded d = decodeFile(path, key);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_GT(d.pages, 10);
        EXPECT_TRUE(d.plain.startsWith(QByteArray("SQLite format 3\0", 16)));
        EXPECT_EQ(d.plain.mid(16, 2).toHex(), "1000");  // page size 4096
        EXPECT_EQ(static_cast<unsigned char>(d.plain[20]), 80);  // reserve
        EXPECT_EQ(static_cast<unsigned char>(d.plain[18]), c.name == std::string("wal") ? 2 : 1);

        const QString plainPath = dir.filePath("plain.db");
        writeFile(plainPath, d.plain);
        Opened plain;
        ASSERT_EQ(sqlite3_open_v2(plainPath.toUtf8().constData(), &plain.db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(rows(plain.db, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
        // randomblob(0) is one byte long.
        EXPECT_EQ(rows(plain.db, "SELECT count(*), sum(id), sum(length(blob)) FROM items"),
                  (std::vector<std::string>{"1334|1334667|446369"}));
        EXPECT_EQ(rows(plain.db, "SELECT label FROM items WHERE id = 1234"),
                  (std::vector<std::string>{"row-1234"}));
        EXPECT_EQ(rows(plain.db, "PRAGMA user_version"), (std::vector<std::string>{"42"}));
    }
}

}  // namespace
}  // namespace tamrivel::crypt::test
