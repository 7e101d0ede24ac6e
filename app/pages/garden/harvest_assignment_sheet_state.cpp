#include "pages/garden/harvest_assignment_sheet_state.h"

#include <QPointer>
#include <QVariantMap>

#include "l10n/texts.h"
#include "pages/garden/flower_edit_page_state.h"
#include "services/analytics_service.h"
#include "services/garden/garden_formats.h"
#include "services/garden_repository.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutines (GCC 12: see services/app_db.h).
QString sheetType() { return QStringLiteral("HarvestAssignmentSheet"); }
QString source() { return QStringLiteral("harvest_assign"); }
}  // namespace

HarvestAssignmentSheetState::HarvestAssignmentSheetState(QList<Flower> flowers, QList<Garden> gardens,
                                                         std::optional<QString> flowerId,
                                                         std::optional<QString> gardenId, QObject* parent)
    : QObject(parent), m_flowers(std::move(flowers)), m_gardens(std::move(gardens)), m_flowerId(std::move(flowerId)) {
    if (gardenId)
        m_gardenId = *gardenId;
    else if (!m_gardens.isEmpty())
        m_gardenId = m_gardens.first().id.value_or(QString());
    connect(&Texts::instance(), &Texts::languageChanged, this, &HarvestAssignmentSheetState::gardensChanged);
}

QVariantList HarvestAssignmentSheetState::gardens() const {
    return garden::gardenChoices(m_gardens, m_gardenId, Texts::instance().isZh());
}

QVariantList HarvestAssignmentSheetState::flowerRows() const {
    QVariantList rows;
    for (const Flower& f : m_flowers) {
        if (f.gardenId != m_gardenId || !f.id) continue;
        rows.append(QVariantMap{{QStringLiteral("id"), *f.id},
                                {QStringLiteral("title"), f.title},
                                {QStringLiteral("selected"), f.id == m_flowerId}});
    }
    return rows;
}

void HarvestAssignmentSheetState::pickGarden(const QString& id) {
    if (id == m_gardenId) return;
    const bool wasLinked = linked();
    m_gardenId = id;
    m_flowerId.reset();
    emit gardenIdChanged();
    emit flowerRowsChanged();
    if (wasLinked) emit linkedChanged();
}

void HarvestAssignmentSheetState::finish(HarvestAssignment assignment) {
    Navigator::instance().close(this, QVariant::fromValue(assignment));
}

void HarvestAssignmentSheetState::unlink() { finish({m_gardenId, std::nullopt}); }

void HarvestAssignmentSheetState::pickFlower(const QString& id) { finish({m_gardenId, id}); }

void HarvestAssignmentSheetState::addFlower() {
    if (m_planting) return;
    m_planting = true;
    detached(createFlower(), QStringLiteral("Planting a flower from the harvest sheet"));
}

QCoro::Task<void> HarvestAssignmentSheetState::createFlower() {
    QPointer<HarvestAssignmentSheetState> self(this);
    // The chosen garden first, so the form proposes it; the others after it.
    QList<Garden> offered;
    for (const Garden& g : m_gardens)
        if (g.id == m_gardenId) offered.append(g);
    for (const Garden& g : m_gardens)
        if (g.id != m_gardenId) offered.append(g);
    std::optional<Flower> made;
    try {
        made = co_await showFlowerEditPage(offered);
    } catch (...) {
        if (self) self->m_planting = false;
        throw;
    }
    if (self) self->m_planting = false;
    if (!made) co_return;
    // Stored whether or not the sheet is still there.
    const Flower stored = co_await GardenRepository::instance().insertFlower(*made);
    AnalyticsService::instance().logFlowerCreated(stored.estimatedPomodoros > 1, source());
    if (!stillShown(self)) co_return;
    self->finish({stored.gardenId, stored.id});
}

QCoro::Task<std::optional<HarvestAssignment>> showHarvestAssignmentSheet(QList<Flower> flowers, QList<Garden> gardens,
                                                                         std::optional<QString> flowerId,
                                                                         std::optional<QString> gardenId) {
    auto* state = new HarvestAssignmentSheetState(std::move(flowers), std::move(gardens), std::move(flowerId),
                                                  std::move(gardenId));
    const std::optional<QVariant> picked = co_await Navigator::instance().showSheet(sheetType(), state);
    if (!picked || !picked->canConvert<HarvestAssignment>()) co_return std::nullopt;
    co_return picked->value<HarvestAssignment>();
}

}  // namespace tamrivel
