#include "pages/garden/garden_page_state.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

#include "l10n/texts.h"
#include "pages/garden/flower_list_page_state.h"
#include "pages/garden/garden_detail_page_state.h"
#include "pages/garden/plant_garden_page_state.h"
#include "services/analytics_service.h"
#include "services/garden_repository.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {

QStringList gardenRoles() {
    return {QStringLiteral("id"),        QStringLiteral("name"),           QStringLiteral("isDefault"),
            QStringLiteral("accent"),    QStringLiteral("iconKey"),        QStringLiteral("iconColor"),
            QStringLiteral("iconBackground"), QStringLiteral("nectar"), QStringLiteral("flowers")};
}

QVariantMap gardenRow(const Garden& g, bool zh) {
    const QString nectar = l10n::formatDuration(zh ? Language::Zh : Language::En, g.nectarMinutes) +
                           (zh ? QStringLiteral(" 花蜜") : QStringLiteral(" Nectar"));
    const QString flowers = QString::number(g.flowers) + (zh ? QStringLiteral(" 花朵") : QStringLiteral(" Flowers"));
    return {{QStringLiteral("id"), g.id.value_or(QString())},
            {QStringLiteral("name"), g.displayName(zh)},
            {QStringLiteral("isDefault"), g.isDefault},
            {QStringLiteral("accent"), QColor::fromRgba(g.accentColor)},
            {QStringLiteral("iconKey"), g.iconKey},
            {QStringLiteral("iconColor"), QColor::fromRgba(g.iconColor)},
            {QStringLiteral("iconBackground"), QColor::fromRgba(g.iconBackground)},
            {QStringLiteral("nectar"), nectar},
            {QStringLiteral("flowers"), flowers}};
}

}  // namespace

GardenPageState::GardenPageState(QObject* parent) : QObject(parent), m_model(gardenRoles()) {}

GardenPageState::~GardenPageState() = default;

bool GardenPageState::useDragHandle() {
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN) || defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}

void GardenPageState::componentComplete() {
    // Every change of garden data reloads the page, also while another tab is shown.
    connect(&GardenRepository::instance().changeCounter(), &ChangeCounter::changed, this,
            [this] { detached(load(), QStringLiteral("Loading the gardens")); });
    connect(&Texts::instance(), &Texts::languageChanged, this, &GardenPageState::showRows);
    detached(load(), QStringLiteral("Loading the gardens"));
}

QCoro::Task<void> GardenPageState::load() {
    QPointer<GardenPageState> self(this);
    const int generation = ++m_loadGeneration;
    auto& repository = GardenRepository::instance();
    const QList<Garden> gardens = co_await repository.getAllGardens();
    const QList<Flower> today = co_await repository.getTodayFlowers();
    const QList<Flower> scheduled = co_await repository.getScheduledFlowers();
    // A load that a newer one overtook shows nothing: the newest result stands.
    if (!self || generation != m_loadGeneration) co_return;
    const int todayBefore = todayCount(), scheduledBefore = scheduledCount();
    m_gardens = gardens;
    m_todayFlowers = today;
    m_scheduledFlowers = scheduled;
    showRows();
    if (todayCount() != todayBefore) emit todayCountChanged();
    if (scheduledCount() != scheduledBefore) emit scheduledCountChanged();
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
}

void GardenPageState::showRows() {
    const bool zh = Texts::instance().isZh();
    QList<QVariantMap> rows;
    rows.reserve(m_gardens.size());
    for (const Garden& g : m_gardens) rows.append(gardenRow(g, zh));
    m_model.setRows(rows);
}

void GardenPageState::reorder(int oldIndex, int newIndex) {
    if (oldIndex == newIndex || oldIndex < 0 || newIndex < 0 || oldIndex >= m_gardens.size() ||
        newIndex >= m_gardens.size())
        return;
    m_gardens.move(oldIndex, newIndex);
    showRows();
    // Not awaited: the raise that follows the write reloads the stored order.
    detachedWrite(GardenRepository::instance().reorderGardens(m_gardens), QStringLiteral("Reordering the gardens"));
}

void GardenPageState::openPlantGarden() {
    if (m_opening) return;
    m_opening = true;
    detached(plantGarden(), QStringLiteral("Planting a garden"));
}

QCoro::Task<void> GardenPageState::plantGarden() {
    QPointer<GardenPageState> self(this);
    std::optional<Garden> made;
    try {
        made = co_await showPlantGardenPage(std::nullopt);
    } catch (...) {
        if (self) self->m_opening = false;
        throw;
    }
    if (self) self->m_opening = false;
    if (!made) co_return;
    const Garden stored = co_await GardenRepository::instance().insertGarden(*made);
    AnalyticsService::instance().logGardenCreated();
    if (!stillShown(self)) co_return;
    // The insert's raise may have brought it in already.
    const bool listed = std::any_of(m_gardens.cbegin(), m_gardens.cend(), [&](const Garden& g) { return g.id == stored.id; });
    if (listed) co_return;
    m_gardens.append(stored);
    showRows();
}

void GardenPageState::openDetail(const QString& gardenId) {
    if (m_opening) return;
    const auto it = std::find_if(m_gardens.cbegin(), m_gardens.cend(), [&](const Garden& g) { return g.id == gardenId; });
    if (it == m_gardens.cend()) return;
    m_opening = true;
    detached(reloadAfter(showGardenDetailPage(*it)), QStringLiteral("The garden's detail page"));
}

void GardenPageState::openFlowerList(bool today) {
    if (m_opening) return;
    m_opening = true;
    detached(reloadAfter(showFlowerListPage(today)), QStringLiteral("The flower list"));
}

QCoro::Task<void> GardenPageState::reloadAfter(QCoro::Task<void> page) {
    QPointer<GardenPageState> self(this);
    try {
        co_await std::move(page);
    } catch (...) {
        if (self) self->m_opening = false;
        throw;
    }
    if (!stillShown(self)) co_return;
    m_opening = false;
    co_await load();
}

}  // namespace tamrivel
