#pragma once

// The garden tab: the user's gardens as cards in their stored order (reordered by
// dragging), headed by the Today and Scheduled tiles with their counts. A card opens
// the garden's detail page, a tile its flower list, the add button the garden editor;
// the page reloads after each of them and on every raise of the garden repository's
// change counter, also while the tab is hidden. Only the newest load is applied.

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "models/flower.h"
#include "models/garden.h"
#include "utils/keyed_list_model.h"

namespace tamrivel {

class GardenPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int todayCount READ todayCount NOTIFY todayCountChanged)
    Q_PROPERTY(int scheduledCount READ scheduledCount NOTIFY scheduledCountChanged)
    // Each {id, name, isDefault, accent, iconKey, iconColor, iconBackground, nectar, flowers}:
    // the shown name and the two metric texts in the active language.
    Q_PROPERTY(tamrivel::KeyedListModel* gardens READ gardenModel CONSTANT)
    Q_PROPERTY(bool useDragHandle READ useDragHandle CONSTANT)

public:
    explicit GardenPageState(QObject* parent = nullptr);
    ~GardenPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    // The add button: the garden editor, then the garden it returns is planted.
    Q_INVOKABLE void openPlantGarden();
    Q_INVOKABLE void openDetail(const QString& gardenId);
    Q_INVOKABLE void openFlowerList(bool today);
    // A drop: the garden at `oldIndex` now stands at `newIndex`. Shown at once, stored
    // without waiting.
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);

    bool loading() const { return m_loading; }
    int todayCount() const { return static_cast<int>(m_todayFlowers.size()); }
    int scheduledCount() const { return static_cast<int>(m_scheduledFlowers.size()); }
    KeyedListModel* gardenModel() { return &m_model; }
    static bool useDragHandle();
    const QList<Garden>& gardens() const { return m_gardens; }

    // Completes when the load has been applied or dropped (tests).
    QCoro::Task<void> load();

signals:
    void loadingChanged();
    void todayCountChanged();
    void scheduledCountChanged();

private:
    QCoro::Task<void> plantGarden();
    // Waits until the page that `page` shows has closed, then reloads.
    QCoro::Task<void> reloadAfter(QCoro::Task<void> page);
    void showRows();

    QList<Garden> m_gardens;
    QList<Flower> m_todayFlowers;
    QList<Flower> m_scheduledFlowers;
    bool m_loading = true;
    int m_loadGeneration = 0;
    bool m_opening = false;
    KeyedListModel m_model;
};

}  // namespace tamrivel
