#pragma once

// The running focus session: the work countdown, the two-minute pause allowance, recording
// the session when the countdown ends or an interrupted one when the user leaves or
// a pause runs out, and the choice of break. The countdown counts ticks of a
// one-second timer (a late or missed tick is not made up); start, pauses, the
// allowance and the recorded times are read from the clock.
//
// (The stored row of a finished session is the model FocusSession.) The session's
// screen owns it; destroying it is the screen's disposal. Work that
// must finish after the screen went (recording, clearing the saved session) keeps
// going; what changes the screen happens only while the session still exists.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "models/active_focus_session.h"
#include "services/focus/focus_environment.h"
#include "services/settings/settings_values.h"
#include "platform/clock/clock.h"

namespace tamrivel::focus {

struct FocusSessionParams {
    int workMinutes = settings::kDefaultWorkMinutes;
    int shortBreakMinutes = settings::kDefaultShortBreakMinutes;
    int longBreakMinutes = settings::kDefaultLongBreakMinutes;
    int longBreakAfter = settings::kDefaultLongBreakAfter;
    bool autoBreak = false;
    std::optional<QString> gardenId;
    std::optional<QString> flowerId;
    // Set only for a session reopened after a restart.
    std::optional<QDateTime> startedAt;
    int pausedSeconds = 0;
    std::optional<QDateTime> pausedAt;

    // A new session with the intervals as given (no range check).
    static FocusSessionParams newSession(const settings::TimerIntervals& intervals,
                                         std::optional<QString> flowerId,
                                         std::optional<QString> gardenId);
    // A saved session reopened, with the break settings of `intervals`.
    static FocusSessionParams reopened(const ActiveFocusSession& saved,
                                       const settings::TimerIntervals& intervals);
};

// "MM:SS" of the countdown: 1500 gives 25:00, 3600 gives 60:00.
QString formatCountdown(int seconds);
// "M:SS" of the pause allowance: 120 gives 2:00.
QString formatPauseRemaining(int seconds);
// Whole seconds from `from` to `to`, truncated.
qint64 wholeSecondsBetween(const QDateTime& from, const QDateTime& to);

class RunningFocusSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    Q_PROPERTY(bool awaitingBreak READ awaitingBreak NOTIFY awaitingBreakChanged)
    Q_PROPERTY(bool pauseCountdownVisible READ pauseCountdownVisible NOTIFY pauseCountdownVisibleChanged)
    Q_PROPERTY(bool soundsOff READ soundsOff NOTIFY soundsOffChanged)
    Q_PROPERTY(bool mascotWorking READ mascotWorking NOTIFY mascotWorkingChanged)
    Q_PROPERTY(QString display READ display NOTIFY displayChanged)
    Q_PROPERTY(QString pauseRemainingDisplay READ pauseRemainingDisplay NOTIFY pauseRemainingDisplayChanged)
    Q_PROPERTY(bool exited READ exited NOTIFY exitedChanged)

public:
    static constexpr int kPauseAllowanceSeconds = 120;

    RunningFocusSession(FocusSessionParams params, FocusEnvironment& environment,
                 QObject* parent = nullptr);
    ~RunningFocusSession() override;

    // Opening: starts the countdown (or stays paused for a reopened paused session)
    // and loads the sound choice.
    void open();
    // Called once the screen's first frame is shown: a reopened paused session starts
    // its allowance from the saved pause start.
    void firstFrameShown();

    Q_INVOKABLE void pauseOrResume();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void startBreak();
    Q_INVOKABLE void exitSession();
    // The sound sheet's report: applied, saved (not awaited) and played.
    void applySoundChoice(const SoundChoice& choice);
    // The app entering (true) or leaving (false) the foreground.
    void setAppActive(bool active);

    const FocusSessionParams& params() const { return m_params; }
    bool running() const { return m_running; }
    bool completed() const { return m_completed; }
    bool awaitingBreak() const { return m_awaitingBreak; }
    bool pauseCountdownVisible() const { return !m_running && m_pausedAt.has_value(); }
    bool soundsOff() const { return !m_sound.alertEnabled && !m_sound.whiteNoiseEnabled; }
    bool mascotWorking() const { return m_running && m_flapPhase == 0; }
    QString display() const { return formatCountdown(m_remainingSeconds); }
    QString pauseRemainingDisplay() const { return formatPauseRemaining(m_pauseRemainingSeconds); }
    bool exited() const { return m_exited; }
    int remainingSeconds() const { return m_remainingSeconds; }
    int pauseRemainingSeconds() const { return m_pauseRemainingSeconds; }
    int pausedSeconds() const { return m_pausedSeconds; }
    std::optional<QDateTime> startedAt() const { return m_startedAt; }
    SoundChoice soundChoice() const { return m_sound; }
    bool nextBreakIsLong() const { return m_nextBreakIsLong; }

signals:
    void runningChanged();
    void completedChanged();
    void awaitingBreakChanged();
    void pauseCountdownVisibleChanged();
    void soundsOffChanged();
    void mascotWorkingChanged();
    void displayChanged();
    void pauseRemainingDisplayChanged();
    void exitedChanged();
    // The screen closes itself; a non-empty notice is shown on the screen below.
    void closeRequested(const QString& notice);
    // The screen replaces itself with the break.
    void breakRequested(bool isLong, int minutes);
    // The sound choice changed (loaded or reported by the sheet).
    void soundChoiceChanged();

private:
    // What the screen shows, to tell which of it changed.
    struct Shown {
        bool running, completed, awaitingBreak, pauseCountdownVisible, soundsOff, mascotWorking, exited;
        QString display, pauseRemainingDisplay;
    };
    Shown shown() const;
    // Emits the change signal of everything shown that differs from the last time.
    void publish();
    bool isNewSession() const { return !m_params.startedAt.has_value(); }
    int computeRemainingSeconds() const;
    int pauseRemaining() const;
    void startTimer();
    void tick();
    void startPauseCountdown();
    void pauseTick();
    void saveActiveSession();
    void scheduleNotification();
    void acquireWakeLock();
    void releaseWakeLock();
    void startNoiseIfRunning();
    void stopNoise();
    void enterBreak();
    QCoro::Task<void> loadSoundSettings();
    QCoro::Task<void> onWorkComplete();
    QCoro::Task<void> abandonByPauseTimeout();
    QCoro::Task<void> leave();

    const FocusSessionParams m_params;
    FocusEnvironment& m_env;

    int m_remainingSeconds = 0;
    bool m_running = false;
    std::optional<QDateTime> m_startedAt;
    int m_pausedSeconds = 0;
    std::optional<QDateTime> m_pausedAt;
    TimerHandle m_ticker;
    TimerHandle m_pauseCountdown;
    int m_pauseRemainingSeconds = 0;
    bool m_exited = false;
    bool m_startLogged = false;
    bool m_completed = false;
    bool m_enteredBreak = false;
    bool m_nextBreakIsLong = false;
    bool m_awaitingBreak = false;
    bool m_notificationScheduled = false;
    bool m_appActive = true;
    int m_flapPhase = 0;  // the mascot's frame: 0 working, 1 resting; flips each tick
    SoundChoice m_sound;
    bool m_opened = false;
    Shown m_shown;
};

}  // namespace tamrivel::focus
