#pragma once

// Time and timers for the client, injectable so that session expiry and the
// refresh timer can be driven from tests.

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

namespace tamrivel::backend {

// A running timer; destroying it cancels it.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time, milliseconds since the epoch (token expiry is wall time).
    virtual qint64 nowMs() const = 0;
    // Calls `callback` on the UI thread after `interval`, once or every interval.
    virtual std::unique_ptr<TimerHandle> startTimer(std::chrono::milliseconds interval, bool repeat,
                                                    std::function<void()> callback) = 0;
};

// QDateTime and QTimer.
class SystemClock : public Clock {
public:
    qint64 nowMs() const override;
    std::unique_ptr<TimerHandle> startTimer(std::chrono::milliseconds interval, bool repeat,
                                            std::function<void()> callback) override;
    // A process-wide instance for callers that inject nothing.
    static SystemClock* instance();
};

}  // namespace tamrivel::backend
