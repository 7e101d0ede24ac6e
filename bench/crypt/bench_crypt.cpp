// The encrypted database against plain SQLite on the same workload in the same run:
// 10,000 focus-session rows written in 100 transactions, then 1,000 statistics
// queries; both in WAL mode with synchronous NORMAL. Also the cost of opening a pool
// of six keyed connections against one key derivation. Prints times and ratios.
//
//   bench_crypt [--rounds N]   (default 3; the median of the rounds is reported)

#include "platform/crypt/crypt.h"
#include "platform/crypt/crypt_internal.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace crypt = tamrivel::crypt;

constexpr int kRows = 10000;
constexpr int kTransactions = 100;
constexpr int kQueries = 1000;
constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kStart = 1767225600000;  // 2026-01-01T00:00:00Z
constexpr int kDays = 60;
const char* const kPassphrase = "bench passphrase: 0123456789abcdef0123456789abcdef";

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

struct Phases {
    double write = 0, query = 0;
};

sqlite3* openDb(const fs::path& path, bool encrypted) {
    sqlite3* db = nullptr;
    if (encrypted) {
        std::string error;
        if (crypt::openKeyed(path.string(), kPassphrase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db,
                             &error) != SQLITE_OK)
            throw std::runtime_error(error);
    } else {
        check(sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              db, "open");
        exec(db, "PRAGMA temp_store = MEMORY");
    }
    exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    return db;
}

Phases workload(const fs::path& path, bool encrypted, unsigned seed) {
    sqlite3* db = openDb(path, encrypted);
    exec(db,
         "CREATE TABLE focus_sessions(id TEXT PRIMARY KEY, user_id TEXT, garden_id TEXT, flower_id TEXT,"
         " started_at INTEGER, completed_at INTEGER, duration_minutes INTEGER, is_completed INTEGER);"
         "CREATE INDEX focus_sessions_user ON focus_sessions(user_id);"
         "CREATE INDEX focus_sessions_completed_at ON focus_sessions(completed_at);");
    std::mt19937_64 rng(seed);
    const char* users[] = {"user-a", "user-b", "user-c", "user-d"};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

    Phases p;
    auto t0 = Clock::now();
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO focus_sessions VALUES (?,?,?,?,?,?,?,?)", -1, &insert, nullptr),
          db, "prepare insert");
    for (int t = 0; t < kTransactions; ++t) {
        exec(db, "BEGIN");
        for (int i = 0; i < kRows / kTransactions; ++i) {
            const int n = t * (kRows / kTransactions) + i;
            const std::int64_t completed = kStart + (std::int64_t(n) * kDays * kDayMs) / kRows + pick(600000);
            const int minutes = 5 + pick(50);
            char id[40];
            std::snprintf(id, sizeof id, "%012llx-7%03x-%016llx", static_cast<unsigned long long>(completed),
                          pick(4096), static_cast<unsigned long long>(rng()));
            const std::string garden = "garden-" + std::to_string(pick(10));
            const std::string flower = "flower-" + std::to_string(pick(40));
            sqlite3_bind_text(insert, 1, id, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, users[pick(4)], -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, garden.c_str(), -1, SQLITE_TRANSIENT);
            if (pick(3) == 0) sqlite3_bind_null(insert, 4);
            else sqlite3_bind_text(insert, 4, flower.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 5, completed - minutes * 60000);
            sqlite3_bind_int64(insert, 6, completed);
            sqlite3_bind_int(insert, 7, minutes);
            sqlite3_bind_int(insert, 8, pick(5) != 0);
            check(sqlite3_step(insert), db, "insert");
            sqlite3_reset(insert);
        }
        exec(db, "COMMIT");
    }
    sqlite3_finalize(insert);
    p.write = seconds(Clock::now() - t0);

    const char* queries[] = {
        "SELECT COALESCE(SUM(duration_minutes), 0) FROM focus_sessions"
        " WHERE user_id = ?1 AND is_completed = 1 AND completed_at >= ?2 AND completed_at < ?3",
        "SELECT COUNT(DISTINCT garden_id) FROM focus_sessions"
        " WHERE user_id = ?1 AND completed_at >= ?2 AND completed_at < ?3",
        "SELECT CAST(strftime('%H', completed_at / 1000, 'unixepoch', 'localtime') AS INTEGER) AS hour,"
        " SUM(duration_minutes) FROM focus_sessions"
        " WHERE user_id = ?1 AND is_completed = 1 AND completed_at >= ?2 AND completed_at < ?3"
        " GROUP BY hour ORDER BY hour",
    };
    std::vector<sqlite3_stmt*> stmts;
    for (const char* q : queries) {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db, q, -1, &s, nullptr), db, q);
        stmts.push_back(s);
    }
    long long sink = 0;
    t0 = Clock::now();
    for (int i = 0; i < kQueries; ++i) {
        sqlite3_stmt* s = stmts[static_cast<std::size_t>(i % 3)];
        const std::int64_t from = kStart + pick(kDays) * kDayMs;
        const std::int64_t span = (i % 2 ? 7 : 1) * kDayMs;  // a day or a week
        sqlite3_bind_text(s, 1, users[pick(4)], -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 2, from);
        sqlite3_bind_int64(s, 3, from + span);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) sink += sqlite3_column_int64(s, 0);
        check(rc, db, "query");
        sqlite3_reset(s);
    }
    p.query = seconds(Clock::now() - t0);
    for (auto* s : stmts) sqlite3_finalize(s);
    check(sqlite3_close(db), nullptr, "close");
    if (sink == 42) std::puts("");  // keeps the results alive
    return p;
}

void removeDb(const fs::path& p) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(p.string() + suffix);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    try {
        crypt::registerCodec();
        const fs::path dir = fs::temp_directory_path() / ("bench_crypt." + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path plainPath = dir / "plain.db", encPath = dir / "encrypted.db";

        std::vector<double> plainWrite, plainQuery, encWrite, encQuery;
        for (int r = 0; r < rounds; ++r) {
            removeDb(plainPath);
            removeDb(encPath);
            const Phases plain = workload(plainPath, false, 1000 + r);
            const Phases enc = workload(encPath, true, 1000 + r);
            plainWrite.push_back(plain.write);
            plainQuery.push_back(plain.query);
            encWrite.push_back(enc.write);
            encQuery.push_back(enc.query);
        }
        const double pw = median(plainWrite), pq = median(plainQuery);
        const double ew = median(encWrite), eq = median(encQuery);
        std::printf("workload (median of %d rounds)   plain      encrypted  ratio\n", rounds);
        std::printf("  write %5d rows / %3d txns    %8.4f s %8.4f s  %.3f\n", kRows, kTransactions, pw, ew, ew / pw);
        std::printf("  %5d statistics queries       %8.4f s %8.4f s  %.3f\n", kQueries, pq, eq, eq / pq);
        std::printf("  total                          %8.4f s %8.4f s  %.3f   (goal <= 1.3)\n", pw + pq, ew + eq,
                    (ew + eq) / (pw + pq));

        // One derivation, and six connections opened on a cold key cache.
        std::vector<double> derive, pool;
        for (int r = 0; r < rounds; ++r) {
            tamrivel::crypt::detail::Salt salt;
            RAND_bytes(salt.data(), static_cast<int>(salt.size()));
            const auto spec = tamrivel::crypt::detail::parseKeyText(kPassphrase);
            auto t0 = Clock::now();
            auto keys = tamrivel::crypt::detail::deriveKeys(spec, salt);
            derive.push_back(seconds(Clock::now() - t0));

            tamrivel::crypt::detail::clearKeyCache();
            t0 = Clock::now();
            std::vector<sqlite3*> conns;
            for (int i = 0; i < 6; ++i) {
                sqlite3* db = nullptr;
                std::string error;
                const int flags = i == 0 ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
                if (crypt::openKeyed(encPath.string(), kPassphrase, flags, &db, &error) != SQLITE_OK)
                    throw std::runtime_error(error);
                conns.push_back(db);
            }
            pool.push_back(seconds(Clock::now() - t0));
            for (auto* db : conns) sqlite3_close(db);
        }
        const double d = median(derive), o = median(pool);
        std::printf("opening (median of %d rounds)\n", rounds);
        std::printf("  one key derivation             %8.4f s\n", d);
        std::printf("  6 keyed connections, cold cache %7.4f s  ratio %.3f   (goal <= 1.3)\n", o, o / d);

        removeDb(plainPath);
        removeDb(encPath);
        fs::remove_all(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_crypt: %s\n", e.what());
        return 1;
    }
    return 0;
}
