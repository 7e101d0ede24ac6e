#pragma once

// Five years of one user's history in the app's encrypted database, for the benchmarks:
// 20,000 sessions (about 11 a day, every tenth interrupted, every seventh another
// user's), 2,000 flowers (every fifth scheduled within the last day, every third done)
// and 30 gardens (g0 the default one). Sessions go to garden g<i % 30> and flower
// f<i % 2000>. The effective user is "bench-user".

#include <QDate>
#include <QTemporaryDir>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

#include "platform/clock/manual_clock.h"
#include "platform/syncdb/sync_database.h"

namespace tamrivel::bench {

namespace detail {
template <typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}
}  // namespace detail

// Runs a task to its end in a nested event loop; its result, or its exception rethrown.
template <typename T>
T run(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    std::optional<T> r = QCoro::waitFor(detail::settle(std::move(task), &error));
    if (error) std::rethrow_exception(error);
    return std::move(*r);
}

// A benchmark's world: the database in a folder of its own, encrypted as the app's,
// "bench-user" as the effective user, the app's clock at `today` 21:00 (manual), and
// the history ending at 20:00 seeded. Lives as long as the benchmark program.
class FiveYearHistory {
public:
    explicit FiveYearHistory(const QDate& today);
    ~FiveYearHistory();
    std::shared_ptr<syncdb::SyncDatabase> db() const { return m_db; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<syncdb::SyncDatabase> m_db;
};

}  // namespace tamrivel::bench
