// Opening the connection pool (writer + five readers, all keyed) against one key
// derivation, both measured in this run on a fresh key cache. Goal: ratio <= 1.3,
// i.e. the pool pays one derivation and little else.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/crypt/crypt.h"
#include "platform/crypt/crypt_internal.h"
#include "platform/syncdb/sync_database.h"

using namespace tamrivel;
using SteadyClock = std::chrono::steady_clock;

namespace {

template <typename T>
T wait(QCoro::Task<T> task) {
    bool done = false;
    std::optional<T> result;
    auto body = [&]() -> QCoro::Task<void> {
        result.emplace(co_await std::move(task));
        done = true;
    };
    auto runner = body();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*result);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

syncdb::Schema schema() {
    using syncdb::Column;
    return syncdb::Schema{{
        syncdb::Table{"gardens", {Column::text("user_id"), Column::text("name"), Column::integer("sessions")},
                      {syncdb::Index{"user", {"user_id"}}}},
        syncdb::Table{"timer_settings", {Column::text("key"), Column::text("value")}, {}, true},
    }};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    crypt::registerCodec();
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.db");
    const QString passphrase = "vcfmccri-umhmw-zq-p4:e1a9b0d25c73f4e86a0b9d1c2e5f7a3b6d8c0e4f1a2b5c7d9e0f3a6b8c1d4e7f";
    constexpr int kRounds = 7;

    // The file exists, as on every start after the first.
    { auto db = wait(syncdb::SyncDatabase::open(path, schema(), passphrase)); }

    const crypt::detail::KeySpec spec = crypt::detail::parseKeyText(passphrase.toStdString());
    crypt::detail::Salt salt{};
    std::vector<double> derive, pool;
    std::uint64_t derivationsPerOpen = 0;
    for (int i = 0; i < kRounds; ++i) {
        salt[0] = static_cast<unsigned char>(i);
        const auto t0 = SteadyClock::now();
        auto keys = crypt::detail::deriveKeys(spec, salt);
        derive.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count());

        crypt::detail::clearKeyCache();
        const std::uint64_t before = crypt::detail::derivationCount();
        const auto t1 = SteadyClock::now();
        auto db = wait(syncdb::SyncDatabase::open(path, schema(), passphrase));
        pool.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t1).count());
        derivationsPerOpen = crypt::detail::derivationCount() - before;
    }
    const double d = median(derive);
    const double p = median(pool);
    std::printf("key derivation (median of %d): %.1f ms\n", kRounds, d);
    std::printf("pool open, writer + 5 readers (median of %d): %.1f ms, %llu derivation(s)\n", kRounds, p,
                static_cast<unsigned long long>(derivationsPerOpen));
    std::printf("ratio pool/derivation: %.2f (goal <= 1.3)\n", p / d);
    return 0;
}
