#pragma once

// Starts a task without waiting for it. A QCoro task that nobody awaits would drop
// its exception silently; this keeps the task alive until it ends and writes a
// failure to the log as "<what> failed" with the error text.

#include <QCoroTask>
#include <QString>

#include <exception>
#include <utility>

namespace tamrivel {

namespace detail {
void logDetachedFailure(const QString& what, const QString& error);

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
}  // namespace detail

template <typename T>
void detached(QCoro::Task<T>&& task, const QString& what) {
    // The wrapper starts at once and owns the task; its frame frees itself when done.
    detail::runDetached(std::move(task), what);
}

}  // namespace tamrivel
