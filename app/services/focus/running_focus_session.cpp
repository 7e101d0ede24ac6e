#include "services/focus/running_focus_session.h"


#include <climits>
#include <exception>
#include <utility>

#include "l10n/texts.h"
#include "services/focus/first_harvest_prompt.h"
#include "services/log/app_file_logger.h"
#include "utils/detached.h"

namespace tamrivel::focus {

namespace {

QString pickText(const char* en, const char* zh) { return t(QString::fromUtf8(en), QString::fromUtf8(zh)); }

QString pad2(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QDateTime now() { return Clock::instance().now(); }

// A device that fails must not stop the session: the failure goes to the log.
template <typename Fn>
void deviceCall(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        appFileLogger().warning(QStringLiteral("Focus session: %1 failed").arg(QLatin1String(what)),
                                QString::fromUtf8(e.what()));
    } catch (...) {
        appFileLogger().warning(QStringLiteral("Focus session: %1 failed").arg(QLatin1String(what)),
                                QStringLiteral("unknown error"));
    }
}

int flag(bool b) { return b ? 1 : 0; }

// On the ways out of a session: a failure is logged and the screen still closes,
// so that the user is never held on a session that has ended.
QCoro::Task<void> clearSavedSession(FocusEnvironment& env) {
    try {
        co_await env.clearActiveSession();
    } catch (const std::exception& e) {
        appFileLogger().warning(QStringLiteral("Focus session: clearing the saved session failed"),
                                QString::fromUtf8(e.what()));
    }
}

}  // namespace

FocusSessionParams FocusSessionParams::newSession(const settings::TimerIntervals& iv,
                                                  std::optional<QString> flowerId,
                                                  std::optional<QString> gardenId) {
    FocusSessionParams p;
    p.workMinutes = iv.workMinutes;
    p.shortBreakMinutes = iv.shortBreakMinutes;
    p.longBreakMinutes = iv.longBreakMinutes;
    p.longBreakAfter = iv.longBreakAfter;
    p.autoBreak = iv.autoBreak;
    p.flowerId = std::move(flowerId);
    p.gardenId = std::move(gardenId);
    return p;
}

FocusSessionParams FocusSessionParams::reopened(const ActiveFocusSession& saved,
                                                const settings::TimerIntervals& iv) {
    FocusSessionParams p = newSession(iv, saved.flowerId, saved.gardenId);
    p.workMinutes = saved.workMinutes;
    p.startedAt = saved.startedAt;
    p.pausedSeconds = saved.pausedSeconds;
    p.pausedAt = saved.pausedAt;
    return p;
}

QString formatCountdown(int seconds) {
    const int s = qMax(0, seconds);
    return pad2(s / 60) + QLatin1Char(':') + pad2(s % 60);
}

QString formatPauseRemaining(int seconds) {
    const int s = qMax(0, seconds);
    return QString::number(s / 60) + QLatin1Char(':') + pad2(s % 60);
}

qint64 wholeSecondsBetween(const QDateTime& from, const QDateTime& to) {
    return (to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000;
}

RunningFocusSession::RunningFocusSession(FocusSessionParams params, FocusEnvironment& environment, QObject* parent)
    : QObject(parent),
      m_params(std::move(params)),
      m_env(environment),
      m_startedAt(m_params.startedAt),
      m_pausedSeconds(m_params.pausedSeconds),
      m_pausedAt(m_params.pausedAt) {
    m_remainingSeconds = computeRemainingSeconds();
    m_shown = shown();
}

RunningFocusSession::Shown RunningFocusSession::shown() const {
    return {running(), completed(), awaitingBreak(), pauseCountdownVisible(), soundsOff(), mascotWorking(),
            exited(), display(), pauseRemainingDisplay()};
}

void RunningFocusSession::publish() {
    const Shown now = shown();
    const Shown before = std::exchange(m_shown, now);
    if (now.running != before.running) emit runningChanged();
    if (now.completed != before.completed) emit completedChanged();
    if (now.awaitingBreak != before.awaitingBreak) emit awaitingBreakChanged();
    if (now.pauseCountdownVisible != before.pauseCountdownVisible) emit pauseCountdownVisibleChanged();
    if (now.soundsOff != before.soundsOff) emit soundsOffChanged();
    if (now.mascotWorking != before.mascotWorking) emit mascotWorkingChanged();
    if (now.exited != before.exited) emit exitedChanged();
    if (now.display != before.display) emit displayChanged();
    if (now.pauseRemainingDisplay != before.pauseRemainingDisplay) emit pauseRemainingDisplayChanged();
}

RunningFocusSession::~RunningFocusSession() {
    m_ticker.cancel();
    m_pauseCountdown.cancel();
    stopNoise();
    releaseWakeLock();
}

int RunningFocusSession::computeRemainingSeconds() const {
    const qint64 work = static_cast<qint64>(m_params.workMinutes) * 60;
    if (!m_startedAt) return static_cast<int>(qBound<qint64>(0, work, qint64(INT_MAX)));
    const QDateTime t = now();
    qint64 elapsed = wholeSecondsBetween(*m_startedAt, t) - m_pausedSeconds;
    if (m_pausedAt) elapsed -= wholeSecondsBetween(*m_pausedAt, t);
    const qint64 left = work - elapsed;
    return left < 1 ? 0 : static_cast<int>(qMin<qint64>(left, INT_MAX));
}

void RunningFocusSession::open() {
    if (m_opened) return;
    m_opened = true;
    detached(loadSoundSettings(), QStringLiteral("Loading the sound settings"));
    if (!m_pausedAt) startTimer();
    // The dependencies of the screen are there from the start.
    if (m_startedAt && m_running && !m_notificationScheduled) {
        m_notificationScheduled = true;
        scheduleNotification();
    }
}

void RunningFocusSession::firstFrameShown() {
    if (m_pausedAt && !m_exited && !m_completed && !m_running) startPauseCountdown();
}

void RunningFocusSession::startTimer() {
    if (m_running) return;
    if (!m_startedAt) m_startedAt = now();
    if (!m_startLogged && isNewSession()) {
        m_startLogged = true;
        m_env.logEvent(QStringLiteral("focus_start"),
                       {{QStringLiteral("work_minutes"), m_params.workMinutes},
                        {QStringLiteral("auto_break"), flag(m_params.autoBreak)},
                        {QStringLiteral("from_garden"), flag(m_params.gardenId.has_value())},
                        {QStringLiteral("from_flower"), flag(m_params.flowerId.has_value())}});
    }
    m_running = true;
    m_pausedAt.reset();
    m_flapPhase = 0;
    publish();
    acquireWakeLock();
    saveActiveSession();
    startNoiseIfRunning();
    m_ticker = Clock::instance().periodic(1000, [this] { tick(); });
}

void RunningFocusSession::tick() {
    if (m_remainingSeconds >= 2) {
        --m_remainingSeconds;
        m_flapPhase = 1 - m_flapPhase;
        publish();
        return;
    }
    m_ticker.cancel();
    stopNoise();
    m_remainingSeconds = 0;
    m_running = false;
    publish();
    // The completion starts before the alert within the same tick, so the session is
    // counted and recorded whatever the sound does (and the completion may already
    // have closed this page when the alert is asked for).
    FocusEnvironment& env = m_env;
    const std::optional<QString> alert = m_sound.alertEnabled ? std::optional<QString>(m_sound.alertSound) : std::nullopt;
    detachedWrite(onWorkComplete(), QStringLiteral("Recording the focus session"));
    if (alert) deviceCall("the alert sound", [&] { env.playAlert(*alert); });
}

QCoro::Task<void> RunningFocusSession::onWorkComplete() {
    QPointer<RunningFocusSession> self(this);
    FocusEnvironment& env = m_env;
    const FocusSessionParams p = m_params;
    const QDateTime startedAt = m_startedAt.value_or(now());
    const int pausedSeconds = m_pausedSeconds;

    m_completed = true;
    releaseWakeLock();
    publish();

    const qint64 count = co_await env.raiseFocusCount(startedAt);
    co_await env.recordSession(now(), p.workMinutes, p.flowerId, p.gardenId, startedAt);
    env.logEvent(QStringLiteral("focus_complete"),
                 {{QStringLiteral("work_minutes"), p.workMinutes},
                  {QStringLiteral("auto_break"), flag(p.autoBreak)},
                  {QStringLiteral("pause_seconds"), pausedSeconds},
                  {QStringLiteral("has_flower"), flag(p.flowerId.has_value())}});
    co_await env.clearActiveSession();

    // A stored interval below 1 is never a divisor: it counts as 1.
    const qint64 divisor = p.longBreakAfter < 1 ? 1 : p.longBreakAfter;
    const bool isLong = ((count % divisor) + divisor) % divisor == 0;
    if (!self || self->m_exited) co_return;
    self->m_nextBreakIsLong = isLong;
    if (p.autoBreak) {
        self->enterBreak();
    } else {
        self->m_awaitingBreak = true;
        self->publish();
        detached(FirstHarvestPrompt::instance().maybeShow(QPointer<QObject>(self.data())),
                 QStringLiteral("The first-harvest prompt"));
    }
}

void RunningFocusSession::pauseOrResume() {
    if (m_running)
        pause();
    else
        resume();
}

void RunningFocusSession::pause() {
    if (!m_running || m_exited || m_completed) return;
    m_ticker.cancel();
    stopNoise();
    releaseWakeLock();
    m_running = false;
    m_pausedAt = now();
    publish();
    saveActiveSession();
    m_notificationScheduled = false;
    startPauseCountdown();
}

int RunningFocusSession::pauseRemaining() const {
    if (!m_pausedAt) return kPauseAllowanceSeconds;
    const qint64 left = kPauseAllowanceSeconds - wholeSecondsBetween(*m_pausedAt, now());
    return left > 0 ? static_cast<int>(left) : 0;
}

void RunningFocusSession::startPauseCountdown() {
    m_pauseCountdown.cancel();
    m_pauseRemainingSeconds = pauseRemaining();
    publish();
    if (m_pauseRemainingSeconds > 0) {
        m_pauseCountdown = Clock::instance().periodic(1000, [this] { pauseTick(); });
    } else {
        detachedWrite(abandonByPauseTimeout(), QStringLiteral("Abandoning the paused session"));
    }
}

void RunningFocusSession::pauseTick() {
    const int left = pauseRemaining();
    if (left > 0) {
        m_pauseRemainingSeconds = left;
        publish();
        return;
    }
    m_pauseCountdown.cancel();
    m_pauseRemainingSeconds = 0;
    publish();
    detachedWrite(abandonByPauseTimeout(), QStringLiteral("Abandoning the paused session"));
}

void RunningFocusSession::resume() {
    if (m_running || m_completed || m_exited) return;
    m_pauseCountdown.cancel();
    m_pauseRemainingSeconds = 0;
    if (m_pausedAt) m_pausedSeconds += static_cast<int>(wholeSecondsBetween(*m_pausedAt, now()));
    m_pausedAt.reset();
    publish();
    startTimer();
    if (!m_notificationScheduled) {
        m_notificationScheduled = true;
        scheduleNotification();
    }
}

QCoro::Task<void> RunningFocusSession::abandonByPauseTimeout() {
    if (m_exited || m_completed) co_return;
    QPointer<RunningFocusSession> self(this);
    FocusEnvironment& env = m_env;
    const FocusSessionParams p = m_params;
    const QDateTime startedAt = m_startedAt.value_or(now());
    const int elapsed = p.workMinutes * 60 - m_remainingSeconds;

    m_exited = true;
    m_ticker.cancel();
    m_pauseCountdown.cancel();
    stopNoise();
    releaseWakeLock();
    publish();

    const QString notice = pickText("Paused for over 2 minutes — this session was abandoned.",
                                    "暂停超过 2 分钟，本次采蜜已放弃。");
    try {
        co_await env.recordAbortedSession(p.flowerId, p.gardenId, startedAt);
        env.logEvent(QStringLiteral("focus_abandon"),
                     {{QStringLiteral("reason"), QStringLiteral("pause_timeout")},
                      {QStringLiteral("work_minutes"), p.workMinutes},
                      {QStringLiteral("elapsed_seconds"), elapsed}});
    } catch (const std::exception& e) {
        // The page still closes; the saved session goes too, so that a later start
        // does not count this session as completed.
        appFileLogger().warning(QStringLiteral("Focus session: recording the interrupted session failed"),
                                QString::fromUtf8(e.what()));
    }
    co_await clearSavedSession(env);
    if (self) emit self->closeRequested(notice);
}

void RunningFocusSession::exitSession() {
    if (m_exited) return;
    detachedWrite(leave(), QStringLiteral("Leaving the focus session"));
}

QCoro::Task<void> RunningFocusSession::leave() {
    QPointer<RunningFocusSession> self(this);
    FocusEnvironment& env = m_env;
    const FocusSessionParams p = m_params;
    const QDateTime startedAt = m_startedAt.value_or(now());
    const int elapsed = p.workMinutes * 60 - m_remainingSeconds;
    const bool wasCompleted = m_completed;

    m_exited = true;
    m_ticker.cancel();
    m_pauseCountdown.cancel();
    releaseWakeLock();
    publish();

    if (!wasCompleted) {
        try {
            co_await env.recordAbortedSession(p.flowerId, p.gardenId, startedAt);
            env.logEvent(QStringLiteral("focus_abandon"),
                         {{QStringLiteral("reason"), QStringLiteral("user_exit")},
                          {QStringLiteral("work_minutes"), p.workMinutes},
                          {QStringLiteral("elapsed_seconds"), elapsed}});
        } catch (const std::exception& e) {
            appFileLogger().warning(
                QStringLiteral("Focus session: recording the interrupted session failed"),
                QString::fromUtf8(e.what()));
        }
    }
    co_await clearSavedSession(env);
    if (self) emit self->closeRequested(QString());
}

void RunningFocusSession::startBreak() {
    if (!m_awaitingBreak || m_exited) return;
    enterBreak();
}

void RunningFocusSession::enterBreak() {
    if (m_enteredBreak) return;
    m_enteredBreak = true;
    m_awaitingBreak = false;
    emit breakRequested(m_nextBreakIsLong,
                        m_nextBreakIsLong ? m_params.longBreakMinutes : m_params.shortBreakMinutes);
}

void RunningFocusSession::saveActiveSession() {
    if (!m_startedAt) return;
    ActiveFocusSession s;
    s.startedAt = *m_startedAt;
    s.workMinutes = m_params.workMinutes;
    s.gardenId = m_params.gardenId;
    s.flowerId = m_params.flowerId;
    s.pausedSeconds = m_pausedSeconds;
    s.pausedAt = m_pausedAt;
    detachedWrite(m_env.saveActiveSession(s), QStringLiteral("Saving the running session"));
}

void RunningFocusSession::scheduleNotification() {
    // Notifications are never permitted on this platform; scheduling does nothing.
    try {
        m_env.logEvent(QStringLiteral("notification_permission"),
                       {{QStringLiteral("result"), QStringLiteral("denied")},
                        {QStringLiteral("source"), QStringLiteral("focus_start")}});
    } catch (...) {
    }
}

void RunningFocusSession::acquireWakeLock() {
    if (!m_running || !m_appActive) return;
    deviceCall("taking the wake lock", [&] { m_env.acquireWakeLock(this); });
}

void RunningFocusSession::releaseWakeLock() {
    deviceCall("releasing the wake lock", [&] { m_env.releaseWakeLock(this); });
}

void RunningFocusSession::startNoiseIfRunning() {
    if (!m_sound.whiteNoiseEnabled || !m_running) return;
    const QString name = m_sound.whiteNoise;
    deviceCall("the white noise", [&] { m_env.startNoise(name); });
}

void RunningFocusSession::stopNoise() {
    deviceCall("stopping the white noise", [&] { m_env.stopNoise(); });
}

void RunningFocusSession::setAppActive(bool active) {
    if (m_appActive == active) return;
    m_appActive = active;
    if (!active)
        releaseWakeLock();
    else
        acquireWakeLock();
}

QCoro::Task<void> RunningFocusSession::loadSoundSettings() {
    QPointer<RunningFocusSession> self(this);
    const SoundChoice choice = co_await m_env.loadSoundChoice();
    if (!self) co_return;
    m_sound = choice;
    publish();
    emit soundChoiceChanged();
    startNoiseIfRunning();
}

void RunningFocusSession::applySoundChoice(const SoundChoice& choice) {
    m_sound = choice;
    publish();
    emit soundChoiceChanged();
    detachedWrite(m_env.saveSoundChoice(m_sound), QStringLiteral("Saving the sound settings"));
    if (m_sound.whiteNoiseEnabled && m_running)
        startNoiseIfRunning();
    else
        stopNoise();
}

}  // namespace tamrivel::focus
