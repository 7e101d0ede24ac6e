#include "platform/clock/clock.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>

namespace tamrivel {

namespace {
Clock* installedClock = nullptr;

TimerHandle startTimer(bool repeat, int ms, std::function<void()> fn,
                       TimerHandle (*wrap)(std::function<void()>)) {
    auto* timer = new QTimer();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, fn = std::move(fn)] {
        if (!repeat) timer->deleteLater();
        fn();
    });
    timer->start();
    QPointer<QTimer> guard(timer);
    return wrap([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}
}  // namespace

Clock& Clock::instance() {
    if (installedClock) return *installedClock;
    static RealClock real;
    return real;
}

void Clock::setInstance(Clock* clock) { installedClock = clock; }

namespace {
struct SleepAwaiter {
    Clock& clock;
    int delayMs;
    TimerHandle* handle;
    bool await_ready() const noexcept { return delayMs <= 0; }
    void await_suspend(std::coroutine_handle<> waiting) {
        *handle = clock.singleShot(delayMs, [waiting] { waiting.resume(); });
    }
    void await_resume() noexcept {}
};
}  // namespace

// A named awaiter (GCC 12: see platform/syncdb/worker.h).
QCoro::Task<void> Clock::sleep(int delayMs) {
    TimerHandle handle;
    SleepAwaiter awaiter{*this, delayMs, &handle};
    co_await awaiter;
}

qint64 RealClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 RealClock::nowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TimerHandle RealClock::periodic(int intervalMs, std::function<void()> fn) {
    return startTimer(true, intervalMs, std::move(fn), &Clock::makeHandle);
}

TimerHandle RealClock::singleShot(int delayMs, std::function<void()> fn) {
    return startTimer(false, delayMs, std::move(fn), &Clock::makeHandle);
}

}  // namespace tamrivel
