#pragma once

// The break after a completed focus session: a countdown of ticks of a one-second
// timer (missed ticks are not made up) that closes itself at the end. Nothing is
// recorded, saved, logged or played.

#include <QObject>
#include <QString>

#include "services/focus/focus_environment.h"
#include "platform/clock/clock.h"

namespace tamrivel::focus {

class BreakSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLong READ isLong CONSTANT)
    Q_PROPERTY(QString display READ display NOTIFY displayChanged)
    Q_PROPERTY(QString illustration READ illustration CONSTANT)
    Q_PROPERTY(bool closed READ closed NOTIFY closedChanged)

public:
    BreakSession(bool isLong, int minutes, FocusEnvironment& environment, QObject* parent = nullptr);
    ~BreakSession() override;

    // Opening: takes the wake lock and starts the countdown.
    void open();
    // The close button. Acts once, also when it races the last tick.
    Q_INVOKABLE void close();
    void setAppActive(bool active);

    bool isLong() const { return m_isLong; }
    int remainingSeconds() const { return m_remainingSeconds; }
    QString display() const;
    // Under the asset folder's "assets/" (assetPath): "icons/long_break.svg" or
    // "icons/short_break.svg".
    QString illustration() const;
    bool closed() const { return m_closed; }

signals:
    void displayChanged();
    void closedChanged();
    // The screen goes one step back; emitted once.
    void closeRequested();

private:
    void tick();
    void finish();

    const bool m_isLong;
    const int m_breakSeconds;
    FocusEnvironment& m_env;
    int m_remainingSeconds;
    TimerHandle m_ticker;
    bool m_appActive = true;
    bool m_closed = false;
    bool m_opened = false;
};

}  // namespace tamrivel::focus
