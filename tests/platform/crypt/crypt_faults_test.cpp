// The codec on bad input and under failure: wrong keys, foreign and damaged files,
// new files, WAL recovery, a process killed mid-write, page-size changes, and the
// key cache.

#include "crypt_test_support.h"

#include "platform/crypt/crypt.h"
#include "platform/crypt/crypt_internal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tamrivel::crypt::test {
namespace {

struct Db {
    sqlite3* db = nullptr;
    Db() = default;
    Db(const Db&) = delete;
    ~Db() { sqlite3_close_v2(db); }
    void close() {
        sqlite3_close_v2(db);
        db = nullptr;
    }
};

int open(Db& d, const QString& path, const std::string& key,
         int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, std::string* error = nullptr) {
    std::string ignored;
    return openKeyed(path.toStdString(), key, flags, &d.db, error ? error : &ignored);
}

// Reads every table and index of a set-A fixture; returns the first error.
int scanSetA(sqlite3* db) {
    int rc = SQLITE_OK;
    rows(db,
         "SELECT * FROM kv; SELECT k FROM kv INDEXED BY sqlite_autoindex_kv_1 WHERE k > '';"
         "SELECT sum(sq), count(*) FROM numbers;"
         "SELECT count(*), max(label) FROM numbers INDEXED BY numbers_label WHERE label > '';"
         "SELECT data FROM blobs;",
         &rc);
    return rc;
}

TEST(BadInput, IsRefusedAndLeavesTheFileAlone) {
    QTemporaryDir dir;
    struct Case {
        std::string name;
        std::function<void(const QString&)> damage;
        std::string key;
        int openRc;  // openKeyed's result
        int scanRc;  // reading everything, when the open succeeds
        std::string says = {};  // a part of the error text that names the cause
    };
    auto flip = [](qint64 off) { return [off](const QString& p) { flipByte(p, off); }; };
    auto cut = [](qint64 size) { return [size](const QString& p) { writeFile(p, readFile(p).left(size)); }; };
    auto plain = [](const QString& p) {
        QFile::remove(p);
        sqlite3* db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE kv(k, v); INSERT INTO kv VALUES ('alpha', 'first')", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    std::vector<Case> cases = {
        {"wrong passphrase", nullptr, "correct horse battery stable", SQLITE_NOTADB, 0, "passphrase does not open it"},
        {"plain SQLite file", plain, kFixturePassphrase, SQLITE_NOTADB, 0, "plain SQLite database, not an encrypted"},
        {"salt byte", flip(3), kFixturePassphrase, SQLITE_NOTADB, 0},
        {"page 1 ciphertext", flip(100), kFixturePassphrase, SQLITE_NOTADB, 0},
        {"page 1 IV", flip(4020), kFixturePassphrase, SQLITE_NOTADB, 0},
        {"page 1 HMAC", flip(4090), kFixturePassphrase, SQLITE_NOTADB, 0},
        {"page 1 cut short", cut(2000), kFixturePassphrase, SQLITE_NOTADB, 0},
        {"file cut mid-page", cut(20000), kFixturePassphrase, SQLITE_CORRUPT, 0},
    };
    // No later page may read as anything but itself.
    for (int page = 2; page <= 13; ++page) {
        const qint64 base = qint64(page - 1) * 4096;
        cases.push_back({"page " + std::to_string(page) + " ciphertext", flip(base + 1000),
                         kFixturePassphrase, SQLITE_OK, SQLITE_CORRUPT});
        cases.push_back({"page " + std::to_string(page) + " HMAC", flip(base + 4095), kFixturePassphrase,
                         SQLITE_OK, SQLITE_CORRUPT});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = copyFixture("v4-delete.db", dir.path());
        if (c.damage) c.damage(path);
        const QByteArray before = sha256Of(path);
        {
            Db d;
            std::string error;
            ASSERT_EQ(open(d, path, c.key, SQLITE_OPEN_READWRITE, &error), c.openRc) << error;
            EXPECT_EQ(error.find(c.key), std::string::npos);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            if (c.openRc == SQLITE_OK) {
                EXPECT_EQ(scanSetA(d.db), c.scanRc);
            } else {
                EXPECT_EQ(d.db, nullptr);
            }
        }
        EXPECT_EQ(sha256Of(path), before);
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }
}

TEST(NewFiles, EmptyFileBecomesAnEncryptedDatabase) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.db");
    writeFile(path, {});
    const std::string key = randomRawKey();
    {
        Db d;
        ASSERT_EQ(open(d, path, key), SQLITE_OK);
        int rc = SQLITE_OK;
        rows(d.db, "CREATE TABLE t(a); INSERT INTO t VALUES ('first row')", &rc);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    const Decoded decoded = decodeFile(path, key);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(static_cast<unsigned char>(decoded.plain[20]), 80);
    EXPECT_NE(decoded.salt, QByteArray("SQLite format 3\0", 16));
    Db d;
    ASSERT_EQ(open(d, path, key), SQLITE_OK);
    EXPECT_EQ(rows(d.db, "SELECT a FROM t"), (std::vector<std::string>{"first row"}));
}

TEST(NewFiles, ConnectionWithoutAKeyWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("nokey.db");
    registerCodec();
    Db d;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              kVfsName),
              SQLITE_OK);
    int rc = SQLITE_OK;
    rows(d.db, "CREATE TABLE t(a); INSERT INTO t VALUES ('plain?')", &rc);
    EXPECT_NE(rc, SQLITE_OK);
    d.close();
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

// The six connections of a pool are opened before the writer creates anything; the
// readers must take the salt the writer's first page gives the file.
TEST(NewFiles, ConnectionsOpenedBeforeTheFileHasASaltReadIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pool.db");
    const std::string passphrase = "pool on a new file";
    Db writer;
    ASSERT_EQ(open(writer, path, passphrase), SQLITE_OK);
    std::vector<Db> readers(5);
    for (Db& r : readers) ASSERT_EQ(open(r, path, passphrase, SQLITE_OPEN_READWRITE), SQLITE_OK);
    EXPECT_EQ(QFileInfo(path).size(), 0);
    int rc = SQLITE_OK;
    rows(writer.db,
         "PRAGMA journal_mode = WAL; CREATE TABLE t(a); INSERT INTO t VALUES ('from the writer')", &rc);
    ASSERT_EQ(rc, SQLITE_OK);
    for (Db& r : readers) EXPECT_EQ(rows(r.db, "SELECT a FROM t"), (std::vector<std::string>{"from the writer"}));
}

// Settings that would let plaintext reach the disk or ciphertext reach SQLite are
// harmless on the codec's connections.
TEST(ConnectionSettings, MappingAndTemporaryFilesNeverBypassTheCodec) {
    QTemporaryDir dir;
    const QString path = copyFixture("v4-rawkey.db", dir.path());
    Db d;
    ASSERT_EQ(open(d, path, kFixtureRawKey, SQLITE_OPEN_READWRITE), SQLITE_OK);
    rows(d.db, "PRAGMA mmap_size = 1000000");
    EXPECT_EQ(rows(d.db, "SELECT sum(sq) FROM numbers"), (std::vector<std::string>{"41791750"}));
    // In memory, temporary tables and large sorts work.
    int rc = SQLITE_OK;
    rows(d.db, "CREATE TEMP TABLE scratch AS SELECT * FROM numbers; SELECT label FROM numbers ORDER BY random()", &rc);
    EXPECT_EQ(rc, SQLITE_OK);
    // Asked for temporary files, the codec refuses them rather than write them in the clear.
    Db other;
    ASSERT_EQ(open(other, path, kFixtureRawKey, SQLITE_OPEN_READWRITE), SQLITE_OK);
    rows(other.db,
         "PRAGMA temp_store = FILE; CREATE TEMP TABLE scratch(a); PRAGMA temp.cache_size = 10;"
         "INSERT INTO scratch SELECT label || randomblob(500) FROM numbers",
         &rc);
    EXPECT_EQ(rc, SQLITE_CANTOPEN);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"v4-rawkey.db"});
}

TEST(PragmaKey, WrongKeyCanBeRetriedUntilAPageHasOpened) {
    QTemporaryDir dir;
    const QString path = copyFixture("v4-rawkey.db", dir.path());
    registerCodec();
    Db d;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &d.db, SQLITE_OPEN_READWRITE, kVfsName), SQLITE_OK);
    int rc = SQLITE_OK;
    EXPECT_EQ(rows(d.db, "PRAGMA key = \"x'" + std::string(64, '0') + "'\""), (std::vector<std::string>{"ok"}));
    rows(d.db, "SELECT count(*) FROM kv", &rc);
    EXPECT_EQ(rc, SQLITE_NOTADB);
    EXPECT_EQ(rows(d.db, std::string("PRAGMA key = \"") + kFixtureRawKey + "\""), (std::vector<std::string>{"ok"}));
    EXPECT_EQ(rows(d.db, "SELECT count(*) FROM kv", &rc), (std::vector<std::string>{"3"}));
    // Once in use the key stays.
    rows(d.db, "PRAGMA key = 'something else'");
    EXPECT_EQ(rows(d.db, "SELECT count(*) FROM numbers", &rc), (std::vector<std::string>{"500"}));
    rows(d.db, "PRAGMA key = ''", &rc);
    EXPECT_EQ(rc, SQLITE_ERROR);
}

TEST(PageSize, ChangesAreRefused) {
    QTemporaryDir dir;
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        const QString path = dir.filePath(existing ? "existing.db" : "new.db");
        const std::string key = randomRawKey();
        Db d;
        ASSERT_EQ(open(d, path, key), SQLITE_OK);
        int rc = SQLITE_OK;
        if (existing) rows(d.db, "CREATE TABLE t(a); INSERT INTO t VALUES (1)", &rc);
        ASSERT_EQ(rc, SQLITE_OK);
        for (const char* size : {"8192", "1024", "65536"}) {
            rows(d.db, std::string("PRAGMA page_size = ") + size, &rc);
            EXPECT_EQ(rc, SQLITE_ERROR) << size;
            EXPECT_NE(std::string(sqlite3_errmsg(d.db)).find("fixed at 4096"), std::string::npos);
        }
        rows(d.db, "PRAGMA page_size = 4096; CREATE TABLE IF NOT EXISTS t(a); VACUUM", &rc);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(d.db);
        EXPECT_EQ(rows(d.db, "PRAGMA page_size"), (std::vector<std::string>{"4096"}));
        d.close();
        const Decoded decoded = decodeFile(path, key);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.plain.mid(16, 2).toHex(), "1000");
    }
}

// Rows committed by a writer in WAL mode survive in a copy of the database and its
// WAL taken before any checkpoint; a wrong key on that copy fails without touching
// the WAL (read as torn frames, it would make recovery drop the transactions), while
// a really torn frame ends recovery.
TEST(Wal, CommittedFramesRecoverOnlyWithTheRightKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath("wal.db");
    const std::string key = randomRawKey();
    Db writer;
    ASSERT_EQ(open(writer, path, key), SQLITE_OK);
    int rc = SQLITE_OK;
    rows(writer.db,
         "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0;"
         "CREATE TABLE t(id INTEGER PRIMARY KEY, note TEXT)",
         &rc);
    ASSERT_EQ(rc, SQLITE_OK);
    for (int i = 1; i <= 50; ++i) {
        rows(writer.db, "INSERT INTO t(note) VALUES ('secret-marker-" + std::to_string(i) + "')", &rc);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    {
        Db reader;
        ASSERT_EQ(open(reader, path, key, SQLITE_OPEN_READONLY), SQLITE_OK);
        EXPECT_EQ(rows(reader.db, "SELECT count(*), max(note) FROM t"),
                  (std::vector<std::string>{"50|secret-marker-9"}));
    }
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath("wal.db");
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(QFile::copy(path + "-wal", copy + "-wal"));
    EXPECT_GT(QFileInfo(copy + "-wal").size(), 50 * 4120);
    EXPECT_FALSE(readFile(copy + "-wal").contains("secret-marker"));

    const QByteArray walBefore = sha256Of(copy + "-wal");
    {
        Db wrong;
        EXPECT_EQ(open(wrong, copy, randomRawKey()), SQLITE_NOTADB);
    }
    EXPECT_EQ(sha256Of(copy + "-wal"), walBefore);
    {
        Db right;
        ASSERT_EQ(open(right, copy, key), SQLITE_OK);
        EXPECT_EQ(rows(right.db, "SELECT count(*), min(id), max(id) FROM t"),
                  (std::vector<std::string>{"50|1|50"}));
        EXPECT_EQ(rows(right.db, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
    }

    // A torn last frame (a crash mid-write) ends recovery there, as in plain SQLite:
    // the transaction it would have committed is gone, every earlier one is there.
    QTemporaryDir tornDir;
    const QString torn = tornDir.filePath("wal.db");
    ASSERT_TRUE(QFile::copy(path, torn));
    ASSERT_TRUE(QFile::copy(path + "-wal", torn + "-wal"));
    flipByte(torn + "-wal", QFileInfo(torn + "-wal").size() - 2000);
    {
        Db d;
        ASSERT_EQ(open(d, torn, key), SQLITE_OK);
        EXPECT_EQ(rows(d.db, "SELECT count(*), max(id) FROM t"), (std::vector<std::string>{"49|49"}));
        EXPECT_EQ(rows(d.db, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
    }

    writer.close();
    const Decoded decoded = decodeFile(path, key);
    ASSERT_TRUE(decoded.ok) << decoded.error;
}

// A writer killed with SIGKILL, during a series of transactions or inside one that
// has already spilled pages to disk: on reopening (first with a wrong key, which
// must change nothing that recovery needs) every committed transaction is there,
// whole, and nothing of the unfinished one.
TEST(Crash, KilledWriterLosesNoCommittedTransaction) {
    struct Case {
        const char* name;
        const char* mode;
        bool killInsideSpilledTransaction;
    };
    const Case cases[] = {
        {"wal, killed between commits", "WAL", false},
        {"delete, killed between commits", "DELETE", false},
        {"wal, killed inside a spilled transaction", "WAL", true},
        {"delete, killed inside a spilled transaction", "DELETE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("crash.db");
        const std::string key = randomRawKey();
        const std::string setup = std::string("PRAGMA journal_mode = ") + c.mode +
                                  "; PRAGMA synchronous = " + (c.mode[0] == 'W' ? "NORMAL" : "FULL") + ";";
        {
            Db d;
            ASSERT_EQ(open(d, path, key), SQLITE_OK);
            int rc = SQLITE_OK;
            rows(d.db, setup + "CREATE TABLE t(txn INTEGER, k INTEGER, note TEXT, pad BLOB)", &rc);
            ASSERT_EQ(rc, SQLITE_OK);
        }
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child only writes and reports each commit; it never returns.
            close(pipeFds[0]);
            sqlite3* db = nullptr;
            std::string error;
            if (openKeyed(path.toStdString(), key, SQLITE_OPEN_READWRITE, &db, &error) != SQLITE_OK) _exit(3);
            if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(4);
            for (int txn = 1;; ++txn) {
                const bool last = c.killInsideSpilledTransaction && txn == 30;
                if (last) sqlite3_exec(db, "PRAGMA cache_size = 8", nullptr, nullptr, nullptr);
                const std::string sql =
                    "BEGIN; WITH RECURSIVE s(k) AS (SELECT 0 UNION ALL SELECT k+1 FROM s WHERE k < " +
                    std::to_string(last ? 3999 : 19) + ") INSERT INTO t SELECT " + std::to_string(txn) +
                    ", k, 'secret-marker-' || k, randomblob(300) FROM s;";
                if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(5);
                if (last) raise(SIGKILL);
                if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(6);
                if (write(pipeFds[1], &txn, sizeof txn) != sizeof txn) _exit(7);
            }
        }
        close(pipeFds[1]);
        int committed = 0, value = 0;
        bool killed = false;
        while (read(pipeFds[0], &value, sizeof value) == sizeof value) {
            committed = value;
            if (!c.killInsideSpilledTransaction && committed == 40 && !killed) {
                kill(child, SIGKILL);
                killed = true;
            }
        }
        close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
        ASSERT_GE(committed, c.killInsideSpilledTransaction ? 29 : 40);

        // The WAL is always left behind; a journal only when killed inside a transaction.
        const QString sidecar = path + (c.mode[0] == 'W' ? "-wal" : "-journal");
        const bool hasSidecar = QFile::exists(sidecar);
        if (c.mode[0] == 'W' || c.killInsideSpilledTransaction) {
            ASSERT_TRUE(hasSidecar);
        }
        const QByteArray sidecarBefore = hasSidecar ? sha256Of(sidecar) : QByteArray();
        EXPECT_FALSE(readFile(sidecar).contains("secret-marker"));
        EXPECT_FALSE(readFile(path).contains("secret-marker"));
        {
            Db wrong;
            EXPECT_NE(open(wrong, path, randomRawKey(), SQLITE_OPEN_READWRITE), SQLITE_OK);
        }
        if (hasSidecar) {
            EXPECT_TRUE(QFile::exists(sidecar));
            EXPECT_EQ(sha256Of(sidecar), sidecarBefore);
        }

        Db d;
        std::string error;
        ASSERT_EQ(open(d, path, key, SQLITE_OPEN_READWRITE, &error), SQLITE_OK) << error;
        EXPECT_EQ(rows(d.db, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
        const auto summary = rows(d.db,
                                  "SELECT count(DISTINCT txn), min(txn), max(txn),"
                                  " (SELECT count(*) FROM (SELECT txn FROM t GROUP BY txn HAVING count(*) != 20))"
                                  " FROM t");
        ASSERT_EQ(summary.size(), 1u);
        int distinct = 0, minTxn = 0, maxTxn = 0, partial = -1;
        ASSERT_EQ(std::sscanf(summary[0].c_str(), "%d|%d|%d|%d", &distinct, &minTxn, &maxTxn, &partial), 4);
        EXPECT_EQ(minTxn, 1);
        EXPECT_EQ(distinct, maxTxn);  // no gaps
        EXPECT_EQ(partial, 0);        // no transaction half there
        // Every reported commit is there; at most one more committed before the kill.
        EXPECT_GE(maxTxn, committed);
        EXPECT_LE(maxTxn, committed + 1);
        if (c.killInsideSpilledTransaction) {
            EXPECT_EQ(maxTxn, 29);
        }
    }
}

TEST(KeyCache, PoolOfConnectionsPaysOneDerivation) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pool.db");
    const std::string passphrase = "pool passphrase " + randomRawKey();
    const auto before = detail::derivationCount();
    {
        Db d;
        ASSERT_EQ(open(d, path, passphrase), SQLITE_OK);
        int rc = SQLITE_OK;
        rows(d.db, "PRAGMA journal_mode = WAL; CREATE TABLE t(a)", &rc);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    EXPECT_EQ(detail::derivationCount() - before, 1u);

    auto openPool = [&] {
        std::vector<Db> pool(6);
        std::vector<std::thread> threads;
        std::vector<int> results(6, -1);
        for (int i = 0; i < 6; ++i)
            threads.emplace_back([&, i] { results[i] = open(pool[i], path, passphrase, SQLITE_OPEN_READWRITE); });
        for (auto& t : threads) t.join();
        for (int rc : results) EXPECT_EQ(rc, SQLITE_OK);
    };
    const auto cached = detail::derivationCount();
    openPool();
    EXPECT_EQ(detail::derivationCount(), cached);

    // Even opened all at once with nothing cached, six connections derive once.
    detail::clearKeyCache();
    const auto cold = detail::derivationCount();
    openPool();
    EXPECT_EQ(detail::derivationCount() - cold, 1u);
}

}  // namespace
}  // namespace tamrivel::crypt::test
