#pragma once

// What the daily goal card shows for today's drops, the goal and the streak.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class DailyGoalCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int todayDrops MEMBER m_todayDrops NOTIFY changed)
    Q_PROPERTY(int goal MEMBER m_goal NOTIFY changed)
    Q_PROPERTY(int streak MEMBER m_streak NOTIFY changed)
    Q_PROPERTY(bool reached READ reached NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)

public:
    explicit DailyGoalCardState(QObject* parent = nullptr) : QObject(parent) {}

    bool reached() const { return m_todayDrops >= m_goal; }
    // 0..1; drops beyond the goal keep the bar full.
    double progress() const {
        if (m_goal <= 0) return 0;
        return qBound(0.0, double(m_todayDrops) / double(m_goal), 1.0);
    }

signals:
    void changed();

private:
    int m_todayDrops = 0;
    int m_goal = 3;
    int m_streak = 0;
};

}  // namespace tamrivel
