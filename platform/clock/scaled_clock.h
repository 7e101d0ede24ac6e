#pragma once

// A clock that runs faster than real time, for end-to-end tests only: with
// TAMRIVEL_TEST_TIME_SCALE=N every timer fires N times sooner and the wall clock
// advances N times faster from the moment the clock was made. Never set in normal use.

#include <optional>

#include "platform/clock/clock.h"

namespace tamrivel {

class ScaledClock final : public Clock {
public:
    explicit ScaledClock(double scale);

    qint64 nowMs() const override;
    TimerHandle periodic(int intervalMs, std::function<void()> fn) override;
    TimerHandle singleShot(int delayMs, std::function<void()> fn) override;

    // The scale from TAMRIVEL_TEST_TIME_SCALE; none when unset, not a number or not above 1.
    static std::optional<double> scaleFromEnvironment();

private:
    int scaled(int ms) const;

    double m_scale;
    qint64 m_originMs;
    RealClock m_real;
};

}  // namespace tamrivel
