#pragma once

// The Storage tab: the figures of one selected day (today unless the user picks
// another) and of the Monday-to-Sunday week that holds it, the day's harvests (each
// can be linked to another garden or flower) and the entry to the weekly report.
//
// A load reads everything anew; loads may overlap (counter raises, taps on days and
// arrows) and only the newest one's results are shown. The page moves to the new day
// one second after local midnight, and when the app comes back to the foreground on a
// day other than the one it last took for today. The shell builds one per user.

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <array>
#include <optional>

#include "models/focus_session.h"
#include "models/garden.h"
#include "models/harvest_assignment.h"
#include "platform/clock/clock.h"
#include "utils/keyed_list_model.h"

namespace tamrivel {

class StoragePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // No load has been applied yet.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The selected day's month and year: "March 2026" / "三月 2026".
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthTitleChanged)
    // False in the current week.
    Q_PROPERTY(bool nextWeekEnabled READ nextWeekEnabled NOTIFY nextWeekEnabledChanged)
    // The seven days from the week's Monday: {label, day, selected, enabled}.
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
    Q_PROPERTY(QString focusLabel READ focusLabel NOTIFY focusLabelChanged)
    Q_PROPERTY(int dayFocusMinutes READ dayFocusMinutes NOTIFY dayFocusMinutesChanged)
    Q_PROPERTY(QString flowersLabel READ flowersLabel NOTIFY flowersLabelChanged)
    Q_PROPERTY(int flowersPlanted READ flowersPlanted NOTIFY flowersPlantedChanged)
    Q_PROPERTY(int totalHoney READ totalHoney NOTIFY totalHoneyChanged)
    Q_PROPERTY(int gardensVisited READ gardensVisited NOTIFY gardensVisitedChanged)
    Q_PROPERTY(int spilledNectar READ spilledNectar NOTIFY spilledNectarChanged)
    Q_PROPERTY(bool hasPeak READ hasPeak NOTIFY hasPeakChanged)
    // The peak hour's part of the day and its hour range; empty without a peak.
    Q_PROPERTY(QString peakPeriod READ peakPeriod NOTIFY peakPeriodChanged)
    Q_PROPERTY(QString peakRange READ peakRange NOTIFY peakRangeChanged)
    // The day's harvests, newest first: {key, sessionId, time, gardenName, flowerTitle,
    // drops, isLast} (flowerTitle empty when there is none to show).
    Q_PROPERTY(tamrivel::KeyedListModel* harvests READ harvests CONSTANT)
    // Focus minutes of each day of the week, Monday first.
    Q_PROPERTY(QList<int> weekMinutes READ weekMinutes NOTIFY weekMinutesChanged)
    // The selected day's place in the week (0 Monday .. 6 Sunday).
    Q_PROPERTY(int highlightIndex READ highlightIndex NOTIFY highlightIndexChanged)
    Q_PROPERTY(int weekTotalMinutes READ weekTotalMinutes NOTIFY weekTotalMinutesChanged)

public:
    explicit StoragePageState(QObject* parent = nullptr);
    ~StoragePageState() override;

    void classBegin() override {}
    void componentComplete() override;

    // A day of the strip (0 = the week's Monday); a day after today does nothing.
    Q_INVOKABLE void selectDay(int index);
    Q_INVOKABLE void previousWeek();
    // Does nothing in the current week.
    Q_INVOKABLE void nextWeek();
    // A harvest row: the assignment sheet, then the new links stored and a reload.
    Q_INVOKABLE void editHarvest(const QString& key);
    Q_INVOKABLE void openWeeklyReport();

    bool loading() const { return m_loading; }
    QString monthTitle() const;
    bool nextWeekEnabled() const { return !isCurrentWeek(); }
    QVariantList days() const;
    QString focusLabel() const;
    int dayFocusMinutes() const { return m_dayFocusMinutes; }
    QString flowersLabel() const;
    int flowersPlanted() const { return m_flowersPlanted; }
    int totalHoney() const { return m_totalHoney; }
    int gardensVisited() const { return m_gardensVisited; }
    int spilledNectar() const { return m_spilledNectar; }
    bool hasPeak() const { return m_peakHour.has_value(); }
    QString peakPeriod() const;
    QString peakRange() const;
    KeyedListModel* harvests() { return &m_harvests; }
    QList<int> weekMinutes() const { return {m_weekMinutes.begin(), m_weekMinutes.end()}; }
    int highlightIndex() const { return m_selectedDay.dayOfWeek() - 1; }
    int weekTotalMinutes() const;

    QDate selectedDay() const { return m_selectedDay; }
    QDate today() const { return m_today; }
    QDate weekStart() const;
    // Reads everything for the selected day and applies it unless a newer load has
    // started meanwhile. Runs to its end (tests await it).
    QCoro::Task<void> load();

signals:
    void loadingChanged();
    void monthTitleChanged();
    void nextWeekEnabledChanged();
    void daysChanged();
    void focusLabelChanged();
    void dayFocusMinutesChanged();
    void flowersLabelChanged();
    void flowersPlantedChanged();
    void totalHoneyChanged();
    void gardensVisitedChanged();
    void spilledNectarChanged();
    void hasPeakChanged();
    void peakPeriodChanged();
    void peakRangeChanged();
    void weekMinutesChanged();
    void highlightIndexChanged();
    void weekTotalMinutesChanged();

private:
    struct Shown {
        bool loading, nextWeekEnabled, hasPeak;
        QString monthTitle, focusLabel, flowersLabel, peakPeriod, peakRange;
        QVariantList days;
        int dayFocusMinutes, flowersPlanted, totalHoney, gardensVisited, spilledNectar, highlightIndex,
            weekTotalMinutes;
        QList<int> weekMinutes;
    };
    Shown shown() const;
    // Emits the change signal of every property that differs from what was shown, and
    // brings the harvest rows up to date.
    void publish();
    QList<QVariantMap> harvestRows() const;
    bool isCurrentWeek() const;
    void startLoad();
    // Takes the new local day; true (and a load started) when it changed.
    bool syncToday();
    void scheduleDayRollover();
    void onDataChanged();
    void shiftWeek(int days);
    QCoro::Task<void> reassign(FocusSession session);
    // Every flower read anew, then the sheet; the pick, or none.
    QCoro::Task<std::optional<HarvestAssignment>> pickAssignment(FocusSession session);
    QCoro::Task<void> showReport();

    QDate m_selectedDay;
    QDate m_today;
    TimerHandle m_dayRolloverTimer;
    int m_loadGeneration = 0;
    bool m_loading = true;
    int m_totalHoney = 0;
    int m_gardensVisited = 0;
    std::optional<int> m_peakHour;
    QList<FocusSession> m_recentSessions;
    QList<Garden> m_gardens;
    QHash<QString, QString> m_flowerTitles;
    std::array<int, 7> m_weekMinutes{};
    int m_dayFocusMinutes = 0;
    int m_flowersPlanted = 0;
    int m_spilledNectar = 0;
    bool m_reportOpening = false;
    bool m_editing = false;
    KeyedListModel m_harvests;
    Shown m_shown;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace tamrivel
