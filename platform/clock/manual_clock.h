#pragma once

// A clock for tests: time moves only when the test says so, and due timers fire in
// order of their due time (then of creation).

#include <map>
#include <memory>

#include "platform/clock/clock.h"

namespace tamrivel {

class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 startMs = 1'767'225'600'000);  // 2026-01-01T00:00:00Z
    ~ManualClock() override;

    qint64 nowMs() const override { return m_wallMs; }
    TimerHandle periodic(int intervalMs, std::function<void()> fn) override;
    TimerHandle singleShot(int delayMs, std::function<void()> fn) override;

    // Moves wall and timer time forward, firing every due timer in order; a periodic
    // timer fires once for each interval that passed.
    void advance(qint64 ms);
    // Moves wall time only (a suspend or a clock change): no timer fires.
    void jumpWall(qint64 ms);
    // Moves both forward as if the event loop was blocked: each periodic timer fires at
    // most once, then continues from the new time; due one-shot timers fire once.
    void stall(qint64 ms);
    // Timers that are still armed.
    int liveTimerCount() const;

private:
    struct Timer {
        qint64 dueMono;
        int intervalMs;  // 0 for a one-shot timer
        std::function<void()> fn;
    };
    using Key = std::pair<qint64, quint64>;  // (due, sequence)

    TimerHandle add(int delayMs, int intervalMs, std::function<void()> fn);
    void fireDue(qint64 untilMono, bool coalesce);

    qint64 m_wallMs;
    qint64 m_monoMs = 0;
    quint64 m_nextId = 1;
    std::map<quint64, Timer> m_timers;  // by id (creation order)
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tamrivel
