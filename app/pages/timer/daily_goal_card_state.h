#pragma once

// What the daily goal card shows for today's drops, the goal and the streak.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class DailyGoalCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int todayDrops READ todayDrops WRITE setTodayDrops NOTIFY todayDropsChanged)
    Q_PROPERTY(int goal READ goal WRITE setGoal NOTIFY goalChanged)
    Q_PROPERTY(int streak READ streak WRITE setStreak NOTIFY streakChanged)
    Q_PROPERTY(bool reached READ reached NOTIFY reachedChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    explicit DailyGoalCardState(QObject* parent = nullptr) : QObject(parent) {}

    int todayDrops() const { return m_todayDrops; }
    int goal() const { return m_goal; }
    int streak() const { return m_streak; }
    bool reached() const { return m_todayDrops >= m_goal; }
    // 0..1; drops beyond the goal keep the bar full.
    double progress() const {
        if (m_goal <= 0) return 0;
        return qBound(0.0, double(m_todayDrops) / double(m_goal), 1.0);
    }

    void setTodayDrops(int drops) { change(m_todayDrops, drops, &DailyGoalCardState::todayDropsChanged); }
    void setGoal(int goal) { change(m_goal, goal, &DailyGoalCardState::goalChanged); }
    void setStreak(int streak) {
        if (streak == m_streak) return;
        m_streak = streak;
        emit streakChanged();
    }

signals:
    void todayDropsChanged();
    void goalChanged();
    void streakChanged();
    void reachedChanged();
    void progressChanged();

private:
    // A figure that the reached state and the progress derive from.
    void change(int& field, int value, void (DailyGoalCardState::*signal)()) {
        if (field == value) return;
        const bool wasReached = reached();
        const double wasProgress = progress();
        field = value;
        emit(this->*signal)();
        if (reached() != wasReached) emit reachedChanged();
        if (progress() != wasProgress) emit progressChanged();
    }

    int m_todayDrops = 0;
    int m_goal = 3;
    int m_streak = 0;
};

}  // namespace tamrivel
