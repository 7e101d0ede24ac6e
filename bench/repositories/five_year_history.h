#pragma once

// Five years of one user's history in the encrypted database, for the benchmarks that
// read it: 20,000 sessions (about 11 a day up to `kToday` 20:00, every seventh of
// another user, every tenth interrupted), 2,000 flowers and 30 gardens. Also the
// helpers that run a task to its end on the calling thread's loop.

#include <QCoroTask>
#include <QDate>

#include <exception>
#include <memory>
#include <optional>

#include "platform/syncdb/sync_database.h"

namespace tamrivel::bench {

inline const QDate kToday(2026, 9, 16);

template <typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}
template <typename T>
T run(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    std::optional<T> r = QCoro::waitFor(settle(std::move(task), &error));
    if (error) std::rethrow_exception(error);
    return std::move(*r);
}
void runVoid(QCoro::Task<>&& task);

// The Storage tab's reads for kToday as the statistics Part lists them, each awaited
// before the next starts (every flower among them); a sum of what they gave.
QCoro::Task<int> storageTabReadsOneAfterAnother();

// In a fresh XDG_DATA_HOME (kept until the program ends): the codec registered,
// "bench-user" signed in, a manual clock at kToday 21:00, the history written. The
// database's handle.
std::shared_ptr<syncdb::SyncDatabase> seedFiveYearHistory();

}  // namespace tamrivel::bench
