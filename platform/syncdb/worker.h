#pragma once

// Worker threads that own one SQLite connection each, and the awaitables that run a
// function there and resume the awaiting coroutine on the thread it awaited from.

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/syncdb/connection.h"

namespace tamrivel::syncdb::detail {

// A QObject living in the calling thread, used to post resumptions back to it.
QObject* threadContext();

// The transaction body running on this thread, if any.
const void* currentBody();

// Resumes `h` from the event loop of `home`'s thread, with the transaction-body marker
// set to `marker` while it runs. Our awaitables pass the marker that was current when
// the await began, so a body keeps its marker across them.
void resumeOn(QObject* home, std::coroutine_handle<> h, const void* marker);

class Worker {
public:
    using Job = std::function<void(Worker&)>;

    explicit Worker(std::string name);
    // Runs the jobs already posted, closes the connection on its own thread, joins.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(Job job);
    int pending() const { return m_pending.load(); }

    // Touched only on this worker's thread.
    std::unique_ptr<Connection> connection;

private:
    void run();

    std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::atomic<int> m_pending{0};
    std::thread m_thread;
};

// GCC 12 and coroutines: a braced list written inside a co_await expression does not
// compile ("array used as initializer"), and a braced aggregate or a lambda written
// there is destroyed twice, which frees captures (a QString, a shared pointer) still
// in use. So the awaitables below, their functions and every other awaiter in the
// platform layers are named locals before the co_await; named values and function
// results are safe inside it.
//
// OnWorker<T> call(worker, fn); co_await call: runs fn(connection) on the worker,
// returns its result (or rethrows its exception) on the awaiting thread.
template <typename T>
class OnWorker {
public:
    enum class Marker { Inherit, Clear };

    // Marker::Clear for the steps that end a transaction: whatever resumes after them
    // is no longer inside its body.
    OnWorker(Worker& worker, std::function<T(Connection&)> fn, Marker marker = Marker::Inherit)
        : m_worker(worker), m_fn(std::move(fn)), m_markerMode(marker) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> h) {
        QObject* home = threadContext();
        const void* marker = m_markerMode == Marker::Inherit ? currentBody() : nullptr;
        m_worker.post([this, h, home, marker](Worker& w) {
            try {
                if (!w.connection) throw DatabaseError(21 /* SQLITE_MISUSE */, "database connection is not open");
                if constexpr (std::is_void_v<T>) {
                    m_fn(*w.connection);
                } else {
                    m_result.emplace(m_fn(*w.connection));
                }
            } catch (...) {
                m_error = std::current_exception();
            }
            // Nothing of `this` may be touched after this: the frame can resume at once.
            resumeOn(home, h, marker);
        });
    }

    T await_resume() {
        if (m_error) std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<T>) return std::move(*m_result);
    }

private:
    struct Empty {};
    Worker& m_worker;
    std::function<T(Connection&)> m_fn;
    Marker m_markerMode;
    std::conditional_t<std::is_void_v<T>, std::optional<Empty>, std::optional<T>> m_result;
    std::exception_ptr m_error;
};

// OnEachWorker call(workers, fn); co_await call: runs fn on every worker at once;
// resumes when all are done, rethrowing the first failure.
class OnEachWorker {
public:
    OnEachWorker(std::vector<Worker*> workers, std::function<void(Worker&)> fn)
        : m_workers(std::move(workers)), m_fn(std::move(fn)) {}

    bool await_ready() const noexcept { return m_workers.empty(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume();

private:
    struct Shared {
        std::mutex mutex;
        int remaining = 0;
        std::exception_ptr error;
    };
    std::vector<Worker*> m_workers;
    std::function<void(Worker&)> m_fn;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

// FIFO lock for writers, awaited on the UI thread; ownership passes straight to the
// next waiter on release.
class WriteLock {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(WriteLock* lock) : m_lock(lock) {}
        Guard(Guard&& other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}
        Guard& operator=(Guard&& other) noexcept {
            if (this != &other) {
                release();
                m_lock = std::exchange(other.m_lock, nullptr);
            }
            return *this;
        }
        ~Guard() { release(); }
        void release() {
            if (auto* l = std::exchange(m_lock, nullptr)) l->unlock();
        }

    private:
        WriteLock* m_lock = nullptr;
    };

    class Acquire {
    public:
        explicit Acquire(WriteLock& lock) : m_lock(lock) {}
        bool await_ready() { return m_lock.tryLock(); }
        bool await_suspend(std::coroutine_handle<> h) { return m_lock.enqueue(h); }
        Guard await_resume() { return Guard(&m_lock); }

    private:
        WriteLock& m_lock;
    };

    Acquire acquire() { return Acquire(*this); }

private:
    bool tryLock();
    bool enqueue(std::coroutine_handle<> h);
    void unlock();

    struct Waiter {
        std::coroutine_handle<> handle;
        QObject* home;
        const void* marker;
    };
    std::mutex m_mutex;
    bool m_held = false;
    std::deque<Waiter> m_waiters;
};

}  // namespace tamrivel::syncdb::detail
