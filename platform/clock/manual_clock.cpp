#include "platform/clock/manual_clock.h"

#include <limits>

namespace tamrivel {

ManualClock::ManualClock(qint64 startMs) : m_wallMs(startMs) {}

ManualClock::~ManualClock() { *m_alive = false; }

TimerHandle ManualClock::periodic(int intervalMs, std::function<void()> fn) {
    return add(intervalMs, qMax(1, intervalMs), std::move(fn));
}

TimerHandle ManualClock::singleShot(int delayMs, std::function<void()> fn) {
    return add(qMax(0, delayMs), 0, std::move(fn));
}

TimerHandle ManualClock::add(int delayMs, int intervalMs, std::function<void()> fn) {
    const quint64 id = m_nextId++;
    m_timers.emplace(id, Timer{m_monoMs + qMax(intervalMs ? 1 : 0, delayMs), intervalMs, std::move(fn)});
    std::weak_ptr<bool> alive = m_alive;
    return makeHandle([this, id, alive] {
        if (auto a = alive.lock(); a && *a) m_timers.erase(id);
    });
}

void ManualClock::fireDue(qint64 untilMono, bool coalesce) {
    for (;;) {
        // The earliest due timer, ties broken by creation order.
        quint64 bestId = 0;
        qint64 bestDue = std::numeric_limits<qint64>::max();
        for (const auto& [id, t] : m_timers) {
            if (t.dueMono <= untilMono && t.dueMono < bestDue) {
                bestDue = t.dueMono;
                bestId = id;
            }
        }
        if (bestId == 0) break;
        auto it = m_timers.find(bestId);
        // Time moves to the tick being delivered, as it would for a real loop.
        const qint64 step = qMax<qint64>(0, bestDue - m_monoMs);
        if (!coalesce) {
            m_monoMs += step;
            m_wallMs += step;
        }
        std::function<void()> fn = it->second.fn;
        if (it->second.intervalMs == 0) {
            m_timers.erase(it);
        } else if (coalesce) {
            it->second.dueMono = untilMono + it->second.intervalMs;
        } else {
            it->second.dueMono += it->second.intervalMs;
        }
        fn();
    }
}

void ManualClock::advance(qint64 ms) {
    const qint64 target = m_monoMs + qMax<qint64>(0, ms);
    fireDue(target, false);
    m_wallMs += target - m_monoMs;
    m_monoMs = target;
}

void ManualClock::jumpWall(qint64 ms) { m_wallMs += ms; }

void ManualClock::stall(qint64 ms) {
    m_monoMs += qMax<qint64>(0, ms);
    m_wallMs += qMax<qint64>(0, ms);
    fireDue(m_monoMs, true);
}

int ManualClock::liveTimerCount() const { return static_cast<int>(m_timers.size()); }

}  // namespace tamrivel
