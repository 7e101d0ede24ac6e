#pragma once

// The timer tab: the stored intervals (clamped to their ranges), the active garden,
// today's figures with their roll-over one second after local midnight, the settings
// sheet (whose choices it stores) and the start button. A change of the gardens
// reloads today's figures and the gardens, so a deleted active garden gives way to the
// default one before a session is credited to it.

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <array>
#include <optional>

#include "models/garden.h"
#include "platform/clock/clock.h"

namespace tamrivel {

class TimerPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QList<int> values READ values NOTIFY valuesChanged)
    Q_PROPERTY(bool autoBreak READ autoBreak NOTIFY autoBreakChanged)
    Q_PROPERTY(QString gardenLabel READ gardenLabel NOTIFY gardenLabelChanged)
    Q_PROPERTY(QString gardenIcon READ gardenIcon NOTIFY gardenIconChanged)
    Q_PROPERTY(QString workDisplay READ workDisplay NOTIFY workDisplayChanged)
    Q_PROPERTY(bool dailyLoaded READ dailyLoaded NOTIFY dailyLoadedChanged)
    Q_PROPERTY(int todayDrops READ todayDrops NOTIFY todayDropsChanged)
    Q_PROPERTY(int streak READ streak NOTIFY streakChanged)
    Q_PROPERTY(int dailyGoal READ dailyGoal NOTIFY dailyGoalChanged)
    Q_PROPERTY(QUrl illustration READ illustration CONSTANT)

public:
    explicit TimerPageState(QObject* parent = nullptr);
    ~TimerPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    // The start button; a second press while the session is being opened does nothing.
    Q_INVOKABLE void startSession();
    // The pill: re-reads the gardens, then opens the settings sheet.
    Q_INVOKABLE void openSettings();

    // What the settings sheet reports: shown at once, then stored (not awaited).
    void applyGarden(const Garden& garden);
    void applyValues(const QList<int>& values);
    void applyAutoBreak(bool on);

    QList<int> values() const { return {m_values.begin(), m_values.end()}; }
    bool autoBreak() const { return m_autoBreak; }
    QString gardenLabel() const;
    QString gardenIcon() const;
    std::optional<QString> activeGardenId() const { return m_activeGarden ? m_activeGarden->id : std::nullopt; }
    QString workDisplay() const;
    bool dailyLoaded() const { return m_dailyLoaded; }
    int todayDrops() const { return m_todayDrops; }
    int streak() const { return m_streak; }
    int dailyGoal() const;
    QUrl illustration() const;

    // Runs when the loads have settled (tests).
    QCoro::Task<void> load();
    QCoro::Task<void> loadDaily();
    QCoro::Task<void> reloadGardens();

signals:
    void valuesChanged();
    void autoBreakChanged();
    void gardenLabelChanged();
    void gardenIconChanged();
    void workDisplayChanged();
    void dailyLoadedChanged();
    void todayDropsChanged();
    void streakChanged();
    void dailyGoalChanged();

private:
    struct Shown {
        QList<int> values;
        bool autoBreak, dailyLoaded;
        QString gardenLabel, gardenIcon, workDisplay;
        int todayDrops, streak, dailyGoal;
    };
    Shown shown() const;
    // Emits the change signal of every property that differs from what was shown.
    void publish();
    void scheduleDayRollover();
    QCoro::Task<void> showSettings();
    QCoro::Task<void> openFocusSession();

    std::array<int, 4> m_values;
    QList<Garden> m_gardens;
    std::optional<Garden> m_activeGarden;
    bool m_autoBreak = false;
    int m_todayDrops = 0;
    int m_streak = 0;
    bool m_dailyLoaded = false;
    TimerHandle m_dayRolloverTimer;
    bool m_opening = false;
    bool m_sheetOpen = false;
    Shown m_shown;
};

}  // namespace tamrivel
