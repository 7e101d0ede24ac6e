#pragma once

// The sheet that links a recorded session (a harvest) to a garden and, optionally, to
// one of its flowers: choose the garden, then a flower, no flower, or plant a new one
// on the spot. It returns the choice and changes no link itself; the caller applies it:
//
//   const auto picked = co_await showHarvestAssignmentSheet(allFlowers, allGardens,
//                                                           session.flowerId, session.gardenId);
//   if (picked) co_await GardenRepository::instance().assignSession(picked->flowerId,
//                                                                   picked->gardenId, *session.id);
//
// `flowers`: every flower that may be linked (all of the user's, done ones too);
// `gardens`: all of the user's gardens in their display order; `flowerId`/`gardenId`:
// the session's current links (either may be none). A session without a garden opens
// on the first garden; one whose garden is gone shows it as the default garden. Every
// pick returns, also one that repeats the current links; a dismissed sheet returns
// none. Planting a flower stores it (even when the sheet has closed meanwhile) and
// returns it with its own garden.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "models/flower.h"
#include "models/garden.h"
#include "models/harvest_assignment.h"

namespace tamrivel {

class HarvestAssignmentSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showHarvestAssignmentSheet")
    // Each {id, name, icon, iconColor}.
    Q_PROPERTY(QVariantList gardens READ gardens NOTIFY gardensChanged)
    Q_PROPERTY(QString gardenId READ gardenId NOTIFY gardenIdChanged)
    // The chosen garden's flowers in the given order: {id, title, selected}.
    Q_PROPERTY(QVariantList flowerRows READ flowerRows NOTIFY flowerRowsChanged)
    // A flower is linked: the unlink row reads "Unlink" instead of "No Flower".
    Q_PROPERTY(bool linked READ linked NOTIFY linkedChanged)

public:
    HarvestAssignmentSheetState(QList<Flower> flowers, QList<Garden> gardens, std::optional<QString> flowerId,
                                std::optional<QString> gardenId, QObject* parent = nullptr);

    // Another garden: its flowers, none of them linked.
    Q_INVOKABLE void pickGarden(const QString& id);
    // Close with the chosen garden and no flower, or with one of its flowers.
    Q_INVOKABLE void unlink();
    Q_INVOKABLE void pickFlower(const QString& id);
    // The add row: the flower form, proposing the chosen garden.
    Q_INVOKABLE void addFlower();

    QVariantList gardens() const;
    QString gardenId() const { return m_gardenId; }
    QVariantList flowerRows() const;
    bool linked() const { return m_flowerId.has_value(); }

signals:
    void gardensChanged();
    void gardenIdChanged();
    void flowerRowsChanged();
    void linkedChanged();

private:
    QCoro::Task<void> createFlower();
    void finish(HarvestAssignment assignment);

    QList<Flower> m_flowers;
    QList<Garden> m_gardens;
    QString m_gardenId;
    std::optional<QString> m_flowerId;
    bool m_planting = false;
};

// Opens the sheet; the pick, or none when the sheet was dismissed.
QCoro::Task<std::optional<HarvestAssignment>> showHarvestAssignmentSheet(QList<Flower> flowers, QList<Garden> gardens,
                                                                         std::optional<QString> flowerId,
                                                                         std::optional<QString> gardenId);

}  // namespace tamrivel
