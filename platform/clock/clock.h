#pragma once

// The process-wide source of time and timers. App logic never reads the system clock
// or creates a QTimer itself, so tests can drive every timer with ManualClock.

#include <QDateTime>
#include <QtGlobal>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tamrivel {

class Clock;

// A running timer; destroying or cancelling it stops it. Move-only.
class TimerHandle {
public:
    TimerHandle() = default;
    ~TimerHandle() { cancel(); }
    TimerHandle(TimerHandle&& other) noexcept : m_cancel(std::move(other.m_cancel)) {
        other.m_cancel = nullptr;
    }
    TimerHandle& operator=(TimerHandle&& other) noexcept {
        if (this != &other) {
            cancel();
            m_cancel = std::move(other.m_cancel);
            other.m_cancel = nullptr;
        }
        return *this;
    }
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;

    void cancel() {
        if (auto c = std::move(m_cancel)) {
            m_cancel = nullptr;
            c();
        }
    }
    bool active() const { return static_cast<bool>(m_cancel); }

private:
    friend class Clock;
    explicit TimerHandle(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    std::function<void()> m_cancel;
};

class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time in milliseconds since the Unix epoch.
    virtual qint64 nowMs() const = 0;
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
    // The same in microseconds (log entries show them); a clock without a finer source
    // gives whole milliseconds.
    virtual qint64 nowUs() const { return nowMs() * 1000; }

    // Calls fn every intervalMs until the handle goes. A late tick is not made up.
    virtual TimerHandle periodic(int intervalMs, std::function<void()> fn) = 0;
    // Calls fn once after delayMs unless the handle goes first.
    virtual TimerHandle singleShot(int delayMs, std::function<void()> fn) = 0;

    // Resumes after delayMs on the calling thread.
    QCoro::Task<void> sleep(int delayMs);

    // The process-wide clock: the real one unless a test installed another.
    static Clock& instance();
    // Tests install a ManualClock; nullptr puts the real clock back.
    static void setInstance(Clock* clock);

protected:
    static TimerHandle makeHandle(std::function<void()> cancel) {
        return TimerHandle(std::move(cancel));
    }
};

// QTimer with Qt::PreciseTimer on the calling thread's event loop.
class RealClock final : public Clock {
public:
    qint64 nowMs() const override;
    qint64 nowUs() const override;
    TimerHandle periodic(int intervalMs, std::function<void()> fn) override;
    TimerHandle singleShot(int delayMs, std::function<void()> fn) override;
};

}  // namespace tamrivel
