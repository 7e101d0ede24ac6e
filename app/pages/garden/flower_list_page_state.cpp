#include "pages/garden/flower_list_page_state.h"

#include <QVariantMap>

#include <algorithm>

#include "l10n/texts.h"
#include "pages/garden/flower_edit_page_state.h"
#include "pages/garden/garden_page_support.h"
#include "pages/timer/focus_entry.h"
#include "services/analytics_service.h"
#include "services/garden_repository.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutines: GCC 12 miscompiles string literals inside coroutine bodies.
QString pageType() { return QStringLiteral("FlowerListPage"); }
QString source() { return QStringLiteral("flower_list"); }

}  // namespace

FlowerListPageState::FlowerListPageState(bool today, QObject* parent)
    : QObject(parent),
      m_today(today),
      m_model({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("detail")}) {
    connect(&Texts::instance(), &Texts::languageChanged, this, &FlowerListPageState::showRows);
    detached(load(), QStringLiteral("Loading the flower list"));
}

QString FlowerListPageState::gardenNameOf(const Flower& flower) const {
    const bool zh = Texts::instance().isZh();
    for (const Garden& g : m_gardens)
        if (g.id == flower.gardenId) return g.displayName(zh);
    return Garden::defaultName(zh);
}

void FlowerListPageState::showRows() {
    const QString unit = t(QStringLiteral(" pomodoros"), QStringLiteral(" 个番茄"));
    QList<QVariantMap> rows;
    rows.reserve(m_flowers.size());
    for (const Flower& f : m_flowers) {
        const QString detail = gardenNameOf(f) + QStringLiteral(" · ") + QString::number(f.completedPomodoros) +
                               QStringLiteral("/") + QString::number(f.estimatedPomodoros) + unit;
        rows.append({{QStringLiteral("id"), f.id.value_or(QString())},
                     {QStringLiteral("title"), f.title},
                     {QStringLiteral("detail"), detail}});
    }
    m_model.setRows(rows);
}

QCoro::Task<void> FlowerListPageState::load() {
    QPointer<FlowerListPageState> self(this);
    const int generation = ++m_loadGeneration;
    auto& repository = GardenRepository::instance();
    QList<Flower> flowers;
    if (m_today)
        flowers = co_await repository.getTodayFlowers();
    else
        flowers = co_await repository.getScheduledFlowers();
    const QList<Garden> gardens = co_await repository.getAllGardens();
    if (!stillShown(self) || generation != m_loadGeneration) co_return;
    const bool addBefore = addEnabled();
    m_flowers = flowers;
    m_gardens = gardens;
    showRows();
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
    if (addEnabled() != addBefore) emit addEnabledChanged();
}

QCoro::Task<void> FlowerListPageState::reloadIfShown(QPointer<FlowerListPageState> self) {
    if (!stillShown(self)) co_return;
    co_await self->load();
}

void FlowerListPageState::back() { Navigator::instance().close(this); }

void FlowerListPageState::addFlower() {
    if (!addEnabled() || !m_oneAtATime.start()) return;
    detached(runAdd(), QStringLiteral("Adding a flower"));
}

QCoro::Task<void> FlowerListPageState::runAdd() {
    QPointer<FlowerListPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const std::optional<Flower> made = co_await showFlowerEditPage(m_gardens);
    if (!made) co_return;
    // Stored and logged whether or not the page is still there.
    const Flower stored = co_await GardenRepository::instance().insertFlower(*made);
    AnalyticsService::instance().logFlowerCreated(stored.estimatedPomodoros > 1, source());
    co_await reloadIfShown(self);
}

void FlowerListPageState::startFocus(const QString& flowerId) {
    const Flower* f = garden::findById(m_flowers, flowerId);
    if (!f || !m_oneAtATime.start()) return;
    detached(runStartFocus(*f), QStringLiteral("A focus session from a flower"));
}

QCoro::Task<void> FlowerListPageState::runStartFocus(Flower flower) {
    QPointer<FlowerListPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const QPointer<QObject> context(this);
    co_await focus::startFocusSession(context, flower.id, flower.gardenId);
    co_await reloadIfShown(self);
}

void FlowerListPageState::editFlower(const QString& flowerId) {
    const Flower* f = garden::findById(m_flowers, flowerId);
    if (!f || !m_oneAtATime.start()) return;
    detached(runEdit(*f), QStringLiteral("Editing a flower"));
}

QCoro::Task<void> FlowerListPageState::runEdit(Flower flower) {
    QPointer<FlowerListPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const std::optional<Flower> edited = co_await showFlowerEditPage(m_gardens, flower);
    if (!edited) co_return;
    co_await GardenRepository::instance().updateFlower(*edited);
    co_await reloadIfShown(self);
}

void FlowerListPageState::toggleDone(const QString& flowerId) {
    const Flower* f = garden::findById(m_flowers, flowerId);
    if (!f || !f->id) return;
    detachedWrite(runToggle(*f), QStringLiteral("Completing a flower"));
}

QCoro::Task<void> FlowerListPageState::runToggle(Flower flower) {
    QPointer<FlowerListPageState> self(this);
    co_await GardenRepository::instance().setFlowerCompleted(*flower.id, !flower.isCompleted);
    co_await reloadIfShown(self);
}

void FlowerListPageState::deleteFlower(const QString& flowerId) {
    const Flower* f = garden::findById(m_flowers, flowerId);
    if (!f || !f->id || !m_oneAtATime.start()) return;
    detached(runDelete(*f), QStringLiteral("Deleting a flower"));
}

QCoro::Task<void> FlowerListPageState::runDelete(Flower flower) {
    QPointer<FlowerListPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const ConfirmRequest request = garden::deleteFlowerRequest(flower.title);
    const std::optional<bool> yes = co_await Navigator::instance().confirm(request);
    if (yes != true) co_return;
    co_await GardenRepository::instance().deleteFlower(*flower.id);
    co_await reloadIfShown(self);
}

void FlowerListPageState::reorder(int oldIndex, int newIndex) {
    const int n = static_cast<int>(m_flowers.size());
    if (oldIndex == newIndex || oldIndex < 0 || newIndex < 0 || oldIndex >= n || newIndex >= n) return;
    m_flowers.move(oldIndex, newIndex);
    showRows();
    // The listed flowers are numbered 0, 1, 2, ... whatever their gardens; no reload.
    detachedWrite(GardenRepository::instance().reorderFlowers(m_flowers), QStringLiteral("Reordering the flowers"));
}

QCoro::Task<void> showFlowerListPage(bool today) {
    co_await Navigator::instance().push(pageType(), new FlowerListPageState(today));
}

}  // namespace tamrivel
