#include "services/focus/break_session.h"

#include <exception>

#include "services/focus/running_focus_session.h"
#include "services/log/app_file_logger.h"

namespace tamrivel::focus {

namespace {
template <typename Fn>
void wakeLockCall(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        appFileLogger().warning(QStringLiteral("Break: the wake lock failed"), QString::fromUtf8(e.what()));
    } catch (...) {
        appFileLogger().warning(QStringLiteral("Break: the wake lock failed"));
    }
}
}  // namespace

BreakSession::BreakSession(bool isLong, int minutes, FocusEnvironment& environment, QObject* parent)
    : QObject(parent),
      m_isLong(isLong),
      m_breakSeconds(qMax(0, minutes) * 60),
      m_env(environment),
      m_remainingSeconds(m_breakSeconds) {}

BreakSession::~BreakSession() {
    m_ticker.cancel();
    wakeLockCall([&] { m_env.releaseWakeLock(this); });
}

void BreakSession::open() {
    if (m_opened) return;
    m_opened = true;
    if (m_appActive) wakeLockCall([&] { m_env.acquireWakeLock(this); });
    m_ticker = Clock::instance().periodic(1000, [this] { tick(); });
}

QString BreakSession::display() const { return formatCountdown(m_remainingSeconds); }

QString BreakSession::illustration() const {
    return m_isLong ? QStringLiteral("icons/long_break.svg") : QStringLiteral("icons/short_break.svg");
}

void BreakSession::tick() {
    if (m_remainingSeconds >= 2) {
        --m_remainingSeconds;
        emit displayChanged();
        return;
    }
    m_ticker.cancel();
    m_remainingSeconds = 0;
    emit displayChanged();
    wakeLockCall([&] { m_env.releaseWakeLock(this); });
    finish();
}

void BreakSession::close() {
    m_ticker.cancel();
    finish();
}

void BreakSession::finish() {
    if (m_closed) return;
    m_closed = true;
    emit closedChanged();
    emit closeRequested();
}

void BreakSession::setAppActive(bool active) {
    if (m_appActive == active) return;
    m_appActive = active;
    if (!active)
        wakeLockCall([&] { m_env.releaseWakeLock(this); });
    else if (m_remainingSeconds > 0 && !m_closed)
        wakeLockCall([&] { m_env.acquireWakeLock(this); });
}

}  // namespace tamrivel::focus
