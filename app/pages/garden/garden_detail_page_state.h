#pragma once

// One garden: its flower count and nectar, its flowers (newest on top; reordered by
// dragging, ticked done, edited, deleted, or played, which starts a focus session and
// reloads the page when the session or its break ends), and its completed and
// interrupted sessions, 20 at a time, each opening the harvest assignment sheet. Any
// garden but the default one is edited or deleted from the bar's menu; deleting runs
// the default-garden repair right after, so its sessions are credited to the default
// garden at once.
//
//   co_await showGardenDetailPage(garden);   // returns when the page has closed
//
// "Load more" reads the page after the last row shown (completion time, then id), so
// a session recorded or downloaded meanwhile is neither shown twice nor skipped. Only
// the newest load is applied; a "Load more" that a newer load overtook drops its rows.
// A load names the harvests' flowers from their titles alone; the assignment sheet gets
// the user's whole flowers, read as it opens.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "models/flower.h"
#include "models/focus_session.h"
#include "models/garden.h"
#include "pages/garden/garden_page_support.h"
#include "utils/keyed_list_model.h"

namespace tamrivel {

class GardenDetailPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showGardenDetailPage")

    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The bar's menu (edit, delete): every garden but the default one.
    Q_PROPERTY(bool menuShown READ menuShown NOTIFY menuShownChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString flowersPlanted READ flowersPlanted NOTIFY flowersPlantedChanged)
    Q_PROPERTY(QString totalNectar READ totalNectar NOTIFY totalNectarChanged)
    // The flowers as shown, the one stored last on top: {id, title, done, blooms, today}.
    Q_PROPERTY(tamrivel::KeyedListModel* flowers READ flowerModel CONSTANT)
    // The harvests, newest first: {id, gardenName, flowerTitle, time, minutes}.
    Q_PROPERTY(tamrivel::KeyedListModel* completed READ completedModel CONSTANT)
    Q_PROPERTY(tamrivel::KeyedListModel* spilled READ spilledModel CONSTANT)
    Q_PROPERTY(bool hasMoreCompleted READ hasMoreCompleted NOTIFY hasMoreCompletedChanged)
    Q_PROPERTY(bool hasMoreSpilled READ hasMoreSpilled NOTIFY hasMoreSpilledChanged)
    Q_PROPERTY(bool loadingMoreCompleted READ loadingMoreCompleted NOTIFY loadingMoreCompletedChanged)
    Q_PROPERTY(bool loadingMoreSpilled READ loadingMoreSpilled NOTIFY loadingMoreSpilledChanged)
    Q_PROPERTY(bool useDragHandle READ useDragHandle CONSTANT)

public:
    static constexpr int kPageSize = 20;

    explicit GardenDetailPageState(Garden garden, QObject* parent = nullptr);

    Q_INVOKABLE void back();
    Q_INVOKABLE void editGarden();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void addFlower();
    // The check: the flower becomes done, or open again.
    Q_INVOKABLE void toggleFlower(const QString& flowerId);
    Q_INVOKABLE void editFlower(const QString& flowerId);
    Q_INVOKABLE void deleteFlower(const QString& flowerId);
    Q_INVOKABLE void startFocus(const QString& flowerId);
    // A drop, in the shown (newest on top) order.
    Q_INVOKABLE void reorderFlowers(int oldIndex, int newIndex);
    Q_INVOKABLE void editSession(const QString& sessionId, bool spilled);
    Q_INVOKABLE void loadMore(bool spilled);

    QString title() const;
    bool menuShown() const { return !m_garden.isDefault; }
    bool loading() const { return m_loading; }
    QString flowersPlanted() const;
    QString totalNectar() const;
    KeyedListModel* flowerModel() { return &m_flowerModel; }
    KeyedListModel* completedModel() { return &m_completedModel; }
    KeyedListModel* spilledModel() { return &m_spilledModel; }
    bool hasMoreCompleted() const { return m_completed.hasMore; }
    bool hasMoreSpilled() const { return m_spilled.hasMore; }
    bool loadingMoreCompleted() const { return m_completed.loadingMore; }
    bool loadingMoreSpilled() const { return m_spilled.loadingMore; }
    static bool useDragHandle();

    const Garden& garden() const { return m_garden; }
    // In stored order (the shown order reversed).
    const QList<Flower>& flowers() const { return m_flowers; }
    const QList<FocusSession>& completedSessions() const { return m_completed.rows; }
    const QList<FocusSession>& spilledSessions() const { return m_spilled.rows; }

    // Each completes when its result has been applied or dropped (tests).
    QCoro::Task<void> load();
    QCoro::Task<void> loadMoreSessions(bool spilled);

signals:
    void titleChanged();
    void menuShownChanged();
    void loadingChanged();
    void flowersPlantedChanged();
    void totalNectarChanged();
    void hasMoreCompletedChanged();
    void hasMoreSpilledChanged();
    void loadingMoreCompletedChanged();
    void loadingMoreSpilledChanged();

private:
    struct SessionList {
        QList<FocusSession> rows;
        bool hasMore = false;
        bool loadingMore = false;
    };
    struct Shown {
        QString title, flowersPlanted, totalNectar;
        bool menuShown, loading, hasMoreCompleted, hasMoreSpilled, loadingMoreCompleted, loadingMoreSpilled;
    };
    Shown shown() const;
    // Emits the change signal of every property that differs from what was shown, and
    // brings the three lists up to date.
    void publish();
    void showFlowers();
    void showSessions();
    // The shown names of the gardens by id, in the active language.
    void buildNames();
    QCoro::Task<void> runEditGarden();
    QCoro::Task<void> runDeleteGarden();
    QCoro::Task<void> runAddFlower();
    QCoro::Task<void> runToggle(QString id, bool completed);
    QCoro::Task<void> runEditFlower(Flower flower);
    QCoro::Task<void> runDeleteFlower(Flower flower);
    QCoro::Task<void> runStartFocus(Flower flower);
    QCoro::Task<void> runEditSession(FocusSession session);

    Garden m_garden;
    bool m_loading = true;
    int m_loadGeneration = 0;
    QList<Flower> m_flowers;
    SessionList m_completed;
    SessionList m_spilled;
    QList<Garden> m_allGardens;
    QHash<QString, QString> m_flowerTitles;
    QHash<QString, QString> m_gardenNames;
    garden::OneAtATime m_oneAtATime;
    KeyedListModel m_flowerModel;
    KeyedListModel m_completedModel;
    KeyedListModel m_spilledModel;
    Shown m_shown;
};

// Pushes the garden's detail page; completes when it has closed.
QCoro::Task<void> showGardenDetailPage(Garden garden);

}  // namespace tamrivel
