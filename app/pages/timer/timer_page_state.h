#pragma once

// The timer tab: the stored intervals (clamped to their ranges), the active garden,
// today's figures with their roll-over one second after local midnight, the settings
// sheet's three callbacks and the start button.

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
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

    Q_PROPERTY(QList<int> values READ values NOTIFY changed)
    Q_PROPERTY(bool autoBreak READ autoBreak NOTIFY changed)
    Q_PROPERTY(QString gardenLabel READ gardenLabel NOTIFY changed)
    Q_PROPERTY(QString gardenIcon READ gardenIcon NOTIFY changed)
    Q_PROPERTY(QString activeGardenId READ activeGardenId NOTIFY changed)
    Q_PROPERTY(QString workDisplay READ workDisplay NOTIFY changed)
    Q_PROPERTY(bool dailyLoaded READ dailyLoaded NOTIFY changed)
    Q_PROPERTY(int todayDrops READ todayDrops NOTIFY changed)
    Q_PROPERTY(int streak READ streak NOTIFY changed)
    Q_PROPERTY(int dailyGoal READ dailyGoal NOTIFY changed)
    // Each entry {id, name, icon, iconColor}; the default garden named in the active language.
    Q_PROPERTY(QVariantList gardens READ gardens NOTIFY changed)
    // Each entry {key, defaultValue, min, max, label}.
    Q_PROPERTY(QVariantList settings READ settings CONSTANT)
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
    // The settings sheet's callbacks.
    Q_INVOKABLE void gardenChanged(const QString& gardenId);
    Q_INVOKABLE void valuesChanged(const QList<int>& values);
    Q_INVOKABLE void autoBreakChanged(bool on);
    Q_INVOKABLE QString formatOf(const QString& key, int value) const;

    QList<int> values() const { return {m_values.begin(), m_values.end()}; }
    bool autoBreak() const { return m_autoBreak; }
    QString gardenLabel() const;
    QString gardenIcon() const;
    QString activeGardenId() const { return m_activeGarden && m_activeGarden->id ? *m_activeGarden->id : QString(); }
    QString workDisplay() const;
    bool dailyLoaded() const { return m_dailyLoaded; }
    int todayDrops() const { return m_todayDrops; }
    int streak() const { return m_streak; }
    int dailyGoal() const;
    QVariantList gardens() const;
    QVariantList settings() const;
    QUrl illustration() const;

    // Runs when the loads have settled (tests).
    QCoro::Task<void> load();
    QCoro::Task<void> loadDaily();

signals:
    void changed();

private:
    void scheduleDayRollover();
    QCoro::Task<void> showSettings(QString type);
    QCoro::Task<void> openFocusSession(QString type, QVariantMap properties);
    QVariantMap sheetProperties();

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
};

}  // namespace tamrivel
