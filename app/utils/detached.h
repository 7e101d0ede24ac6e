#pragma once

// Starts a task without waiting for it. A QCoro task that nobody awaits would drop
// its exception silently; this keeps the task alive until it ends and writes a
// failure to the log as "<what> failed" with the error text.

#include <QCoroTask>
#include <QString>

#include <exception>
#include <utility>

namespace tamrivel {

class Clock;

namespace detail {
void logDetachedFailure(const QString& what, const QString& error);
void writeStarted();
void writeEnded();

template <typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, QString what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        logDetachedFailure(what, QString::fromUtf8(e.what()));
    } catch (...) {
        logDetachedFailure(what, QStringLiteral("unknown error"));
    }
}

template <typename T>
QCoro::Task<> runDetachedWrite(QCoro::Task<T> task, QString what) {
    auto running = runDetached(std::move(task), std::move(what));
    co_await std::move(running);
    writeEnded();
}
}  // namespace detail

template <typename T>
void detached(QCoro::Task<T>&& task, const QString& what) {
    // The wrapper starts at once and owns the task; its frame frees itself when done.
    detail::runDetached(std::move(task), what);
}

// The same for work that changes stored data (a finished session, a changed setting):
// the quit sequence waits for these, so quitting right after one cannot lose it.
template <typename T>
void detachedWrite(QCoro::Task<T>&& task, const QString& what) {
    detail::writeStarted();
    detail::runDetachedWrite(std::move(task), what);
}

// Data writes started by detachedWrite that have not ended yet.
int pendingWriteCount();
// Resumes once no such write is running, or after boundMs on the clock; true when
// they all ended in time.
QCoro::Task<bool> pendingWritesSettled(int boundMs);

// Waits for `task` at most boundMs on `clock` (null: the app's clock); the task runs on
// after that. True when it ended in time, also when it failed (the failure is logged
// as "<what> failed").
QCoro::Task<bool> finishesWithin(QCoro::Task<void> task, int boundMs, QString what, Clock* clock = nullptr);

}  // namespace tamrivel
