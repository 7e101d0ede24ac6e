#pragma once

// The Today list (open flowers scheduled for today's local day) or the Scheduled list
// (open flowers with any scheduled day), across all of the user's gardens. Rows are
// added, played (a focus session; the list reloads when it or its break ends), edited,
// completed (the flower leaves the list), deleted with a confirmation and reordered by
// dragging. Each action reloads the list while it is shown; a reorder is shown at once
// and stored without a reload. Only the newest load is applied.
//
//   co_await showFlowerListPage(true);   // returns when the page has closed

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include "models/flower.h"
#include "models/garden.h"
#include "pages/garden/garden_page_support.h"
#include "utils/keyed_list_model.h"

namespace tamrivel {

class FlowerListPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showFlowerListPage")

    Q_PROPERTY(bool today READ today CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The add button: only once the gardens are in, so a new flower always has one.
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY addEnabledChanged)
    // {id, title, detail}: the detail is the garden's name and the pomodoros.
    Q_PROPERTY(tamrivel::KeyedListModel* flowers READ flowerModel CONSTANT)

public:
    explicit FlowerListPageState(bool today, QObject* parent = nullptr);

    Q_INVOKABLE void back();
    Q_INVOKABLE void addFlower();
    Q_INVOKABLE void startFocus(const QString& flowerId);
    Q_INVOKABLE void editFlower(const QString& flowerId);
    Q_INVOKABLE void toggleDone(const QString& flowerId);
    Q_INVOKABLE void deleteFlower(const QString& flowerId);
    // A drop: the row at `oldIndex` now stands at `newIndex`.
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);

    bool today() const { return m_today; }
    bool loading() const { return m_loading; }
    bool addEnabled() const { return !m_loading && !m_gardens.isEmpty(); }
    KeyedListModel* flowerModel() { return &m_model; }
    const QList<Flower>& flowers() const { return m_flowers; }

    // The row's garden: the default garden's shown name for it and for a garden that
    // is gone (its flowers go to the default garden), else the stored name.
    QString gardenNameOf(const Flower& flower) const;

    // Completes when the load has been applied or dropped (tests).
    QCoro::Task<void> load();

signals:
    void loadingChanged();
    void addEnabledChanged();

private:
    void showRows();
    QCoro::Task<void> runAdd();
    QCoro::Task<void> runStartFocus(Flower flower);
    QCoro::Task<void> runEdit(Flower flower);
    QCoro::Task<void> runToggle(Flower flower);
    QCoro::Task<void> runDelete(Flower flower);
    // After an action: a reload, while the page is shown.
    QCoro::Task<void> reloadIfShown(QPointer<FlowerListPageState> self);

    bool m_today;
    QList<Flower> m_flowers;
    QList<Garden> m_gardens;
    bool m_loading = true;
    int m_loadGeneration = 0;
    garden::OneAtATime m_oneAtATime;
    KeyedListModel m_model;
};

// Pushes the Today list (`today`) or the Scheduled list; completes when it has closed.
QCoro::Task<void> showFlowerListPage(bool today);

}  // namespace tamrivel
