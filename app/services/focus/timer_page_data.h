#pragma once

// What the timer page reads and writes: the settings table, the user's gardens,
// today's figures and the daily goal, with the change signals it reloads on. The app
// uses its stores and repositories; screen tests install a fake.

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include "models/garden.h"

namespace tamrivel::focus {

class TimerPageData : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<QMap<QString, QString>> loadSettings() = 0;
    // One write of every entry; the settings signal follows the commit.
    virtual QCoro::Task<void> saveSettings(QMap<QString, QString> values) = 0;
    // The current user's gardens in their sort order.
    virtual QCoro::Task<QList<Garden>> allGardens() = 0;
    // Completed sessions of the local day of `day`.
    virtual QCoro::Task<int> totalHoneyDrops(QDate day) = 0;
    virtual QCoro::Task<int> currentStreak() = 0;
    virtual int dailyGoal() const = 0;

    static TimerPageData& instance();
    // nullptr puts the app's own back.
    static void setInstance(TimerPageData* data);

signals:
    void settingsChanged();  // the settings change counter was raised
    void gardensChanged();   // the garden repository's change counter was raised
    void dailyGoalChanged();
};

}  // namespace tamrivel::focus
