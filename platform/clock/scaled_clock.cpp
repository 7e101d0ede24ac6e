#include "platform/clock/scaled_clock.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace tamrivel {

ScaledClock::ScaledClock(double scale) : m_scale(scale), m_originMs(QDateTime::currentMSecsSinceEpoch()) {}

qint64 ScaledClock::nowMs() const {
    const qint64 real = QDateTime::currentMSecsSinceEpoch();
    return m_originMs + static_cast<qint64>(std::llround(static_cast<double>(real - m_originMs) * m_scale));
}

int ScaledClock::scaled(int ms) const {
    if (ms <= 0) return ms;
    return std::max(1, static_cast<int>(std::lround(ms / m_scale)));
}

TimerHandle ScaledClock::periodic(int intervalMs, std::function<void()> fn) {
    return m_real.periodic(scaled(intervalMs), std::move(fn));
}

TimerHandle ScaledClock::singleShot(int delayMs, std::function<void()> fn) {
    return m_real.singleShot(scaled(delayMs), std::move(fn));
}

std::optional<double> ScaledClock::scaleFromEnvironment() {
    bool ok = false;
    const double scale = qEnvironmentVariable("TAMRIVEL_TEST_TIME_SCALE").toDouble(&ok);
    if (!ok || !(scale > 1.0) || !std::isfinite(scale)) return std::nullopt;
    return scale;
}

}  // namespace tamrivel
