#include "platform/syncdb/worker.h"

#include <QMetaObject>
#include <QThread>

#include <pthread.h>

#include "platform/syncdb/sync_database.h"

namespace tamrivel::syncdb::detail {

namespace {
thread_local const void* tl_body = nullptr;
}  // namespace

const void* currentBody() {
    return tl_body;
}

BodyScope::BodyScope(const void* txn) : m_previous(tl_body) {
    tl_body = txn;
}

BodyScope::~BodyScope() {
    tl_body = m_previous;
}

QObject* threadContext() {
    // One per thread that awaits; deliberately never deleted (it may be needed until
    // the very end of the thread, after every other object is gone).
    thread_local QObject* context = [] {
        auto* o = new QObject;
        o->moveToThread(QThread::currentThread());
        return o;
    }();
    return context;
}

void resumeOn(QObject* home, std::coroutine_handle<> h, const void* marker) {
    QMetaObject::invokeMethod(
        home,
        [h, marker] {
            BodyScope scope(marker);
            h.resume();
        },
        Qt::QueuedConnection);
}

Worker::Worker(std::string name) : m_name(std::move(name)), m_thread([this] { run(); }) {}

Worker::~Worker() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void Worker::post(Job job) {
    ++m_pending;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void Worker::run() {
    pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(*this);
        --m_pending;
    }
    connection.reset();
}

void OnEachWorker::await_suspend(std::coroutine_handle<> h) {
    QObject* home = threadContext();
    const void* marker = currentBody();
    m_shared->remaining = int(m_workers.size());
    auto shared = m_shared;
    auto fn = m_fn;
    for (Worker* w : m_workers) {
        w->post([shared, fn, h, home, marker](Worker& worker) {
            std::exception_ptr error;
            try {
                fn(worker);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(shared->mutex);
            if (error && !shared->error) shared->error = error;
            if (--shared->remaining == 0) resumeOn(home, h, marker);
        });
    }
}

void OnEachWorker::await_resume() {
    if (m_shared->error) std::rethrow_exception(m_shared->error);
}

bool WriteLock::tryLock() {
    std::lock_guard lock(m_mutex);
    if (m_held) return false;
    m_held = true;
    return true;
}

bool WriteLock::enqueue(std::coroutine_handle<> h) {
    std::lock_guard lock(m_mutex);
    if (!m_held) {
        m_held = true;
        return false;  // got it after all: continue without suspending
    }
    m_waiters.push_back({h, threadContext(), currentBody()});
    return true;
}

void WriteLock::unlock() {
    Waiter next;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        next = m_waiters.front();
        m_waiters.pop_front();
    }
    // Still held: ownership passes to the next waiter.
    resumeOn(next.home, next.handle, next.marker);
}

}  // namespace tamrivel::syncdb::detail
