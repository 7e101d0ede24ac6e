#include "platform/backend/clock.h"

#include <QDateTime>
#include <QTimer>

namespace tamrivel::backend {

namespace {

class QtTimerHandle : public TimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds interval, bool repeat, std::function<void()> callback) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(!repeat);
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(callback));
        m_timer.start();
    }

private:
    QTimer m_timer;
};

}  // namespace

qint64 SystemClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

std::unique_ptr<TimerHandle> SystemClock::startTimer(std::chrono::milliseconds interval,
                                                     bool repeat, std::function<void()> callback) {
    return std::make_unique<QtTimerHandle>(interval, repeat, std::move(callback));
}

SystemClock* SystemClock::instance() {
    static SystemClock clock;
    return &clock;
}

}  // namespace tamrivel::backend
