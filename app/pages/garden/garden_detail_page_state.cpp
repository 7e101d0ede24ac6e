#include "pages/garden/garden_detail_page_state.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>
#include <utility>

#include "l10n/texts.h"
#include "pages/garden/flower_edit_page_state.h"
#include "pages/garden/garden_page_state.h"
#include "pages/garden/garden_page_support.h"
#include "pages/garden/harvest_assignment_sheet_state.h"
#include "pages/garden/plant_garden_page_state.h"
#include "pages/timer/focus_entry.h"
#include "services/analytics_service.h"
#include "services/garden/garden_formats.h"
#include "services/garden_repository.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutines: GCC 12 miscompiles string literals inside coroutine bodies.
QString pageType() { return QStringLiteral("GardenDetailPage"); }
QString source() { return QStringLiteral("garden_detail"); }
QString repairFailed() { return QStringLiteral("Ensure default garden failed: "); }

QStringList flowerRoles() {
    return {QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("done"), QStringLiteral("blooms"),
            QStringLiteral("today")};
}

QStringList sessionRoles() {
    return {QStringLiteral("id"), QStringLiteral("gardenName"), QStringLiteral("flowerTitle"), QStringLiteral("time"),
            QStringLiteral("minutes")};
}

}  // namespace

GardenDetailPageState::GardenDetailPageState(Garden garden, QObject* parent)
    : QObject(parent),
      m_garden(std::move(garden)),
      m_flowerModel(flowerRoles()),
      m_completedModel(sessionRoles()),
      m_spilledModel(sessionRoles()),
      m_shown(shown()) {
    connect(&Texts::instance(), &Texts::languageChanged, this, [this] {
        buildNames();
        publish();
        showSessions();
    });
    detached(load(), QStringLiteral("Loading the garden"));
}

bool GardenDetailPageState::useDragHandle() { return GardenPageState::useDragHandle(); }

GardenDetailPageState::Shown GardenDetailPageState::shown() const {
    return {title(),          flowersPlanted(),     totalNectar(),          menuShown(),          m_loading,
            hasMoreCompleted(), hasMoreSpilled(), loadingMoreCompleted(), loadingMoreSpilled()};
}

void GardenDetailPageState::publish() {
    const Shown now = shown();
    const Shown before = std::exchange(m_shown, now);
    if (now.title != before.title) emit titleChanged();
    if (now.flowersPlanted != before.flowersPlanted) emit flowersPlantedChanged();
    if (now.totalNectar != before.totalNectar) emit totalNectarChanged();
    if (now.menuShown != before.menuShown) emit menuShownChanged();
    if (now.loading != before.loading) emit loadingChanged();
    if (now.hasMoreCompleted != before.hasMoreCompleted) emit hasMoreCompletedChanged();
    if (now.hasMoreSpilled != before.hasMoreSpilled) emit hasMoreSpilledChanged();
    if (now.loadingMoreCompleted != before.loadingMoreCompleted) emit loadingMoreCompletedChanged();
    if (now.loadingMoreSpilled != before.loadingMoreSpilled) emit loadingMoreSpilledChanged();
}

QString GardenDetailPageState::title() const { return m_garden.displayName(Texts::instance().isZh()); }

QString GardenDetailPageState::flowersPlanted() const {
    return t(QStringLiteral("%1 Flowers Planted"), QStringLiteral("已种 %1 朵花")).arg(m_garden.flowers);
}

QString GardenDetailPageState::totalNectar() const {
    return t(QStringLiteral("%1 Total Nectar"), QStringLiteral("共 %1 花蜜")).arg(formatDuration(m_garden.nectarMinutes));
}

void GardenDetailPageState::buildNames() {
    const bool zh = Texts::instance().isZh();
    m_gardenNames.clear();
    for (const Garden& g : m_allGardens)
        if (g.id) m_gardenNames.insert(*g.id, g.displayName(zh));
}

void GardenDetailPageState::showFlowers() {
    const QDate today = garden::today();
    QList<QVariantMap> rows;
    rows.reserve(m_flowers.size());
    // The flower stored last is on top.
    for (auto it = m_flowers.crbegin(); it != m_flowers.crend(); ++it) {
        const Flower& f = *it;
        rows.append({{QStringLiteral("id"), f.id.value_or(QString())},
                     {QStringLiteral("title"), f.title},
                     {QStringLiteral("done"), f.isCompleted},
                     {QStringLiteral("blooms"), garden::blooms(f.completedPomodoros)},
                     {QStringLiteral("today"), f.isScheduledToday(today)}});
    }
    m_flowerModel.setRows(rows);
}

void GardenDetailPageState::showSessions() {
    const bool zh = Texts::instance().isZh();
    const QString fallback = zh ? QStringLiteral("专注会话") : QStringLiteral("Focus Session");
    const QString unit = zh ? QStringLiteral(" 分钟") : QStringLiteral(" min");
    const auto rowsOf = [&](const QList<FocusSession>& sessions) {
        QList<QVariantMap> rows;
        rows.reserve(sessions.size());
        for (const FocusSession& s : sessions) {
            // A flower of any garden is named; a deleted one is not.
            const QString flowerTitle = s.flowerId ? m_flowerTitles.value(*s.flowerId) : QString();
            rows.append({{QStringLiteral("id"), s.id.value_or(QString())},
                         {QStringLiteral("gardenName"), m_gardenNames.value(s.gardenId.value_or(QString()), fallback)},
                         {QStringLiteral("flowerTitle"), flowerTitle},
                         {QStringLiteral("time"), garden::harvestTime(s.completedAt)},
                         {QStringLiteral("minutes"), QString::number(s.durationMinutes) + unit}});
        }
        return rows;
    };
    m_completedModel.setRows(rowsOf(m_completed.rows));
    m_spilledModel.setRows(rowsOf(m_spilled.rows));
}

// ---- loads ----

QCoro::Task<void> GardenDetailPageState::load() {
    QPointer<GardenDetailPageState> self(this);
    const int generation = ++m_loadGeneration;
    const QString id = m_garden.id.value_or(QString());
    auto& repository = GardenRepository::instance();
    const QList<Flower> flowers = co_await repository.getFlowers(id);
    const QList<FocusSession> completed = co_await repository.getSessions(id, true, kPageSize + 1);
    const QList<FocusSession> spilled = co_await repository.getSessions(id, false, kPageSize + 1);
    const std::optional<Garden> stored = co_await repository.getGarden(id);
    const QList<Garden> allGardens = co_await repository.getAllGardens();
    // Titles only: the sheet that needs whole flowers reads them when it opens.
    const QHash<QString, QString> flowerTitles = co_await repository.getFlowerTitles();
    if (!stillShown(self) || generation != m_loadGeneration) co_return;
    m_flowers = flowers;
    m_completed = {completed.mid(0, kPageSize), completed.size() > kPageSize, false};
    m_spilled = {spilled.mid(0, kPageSize), spilled.size() > kPageSize, false};
    // A garden no longer stored keeps its last copy on screen.
    if (stored) m_garden = *stored;
    m_allGardens = allGardens;
    m_flowerTitles = flowerTitles;
    buildNames();
    m_loading = false;
    showFlowers();
    showSessions();
    publish();
}

void GardenDetailPageState::loadMore(bool spilled) {
    detached(loadMoreSessions(spilled), QStringLiteral("Loading more harvests"));
}

QCoro::Task<void> GardenDetailPageState::loadMoreSessions(bool spilled) {
    QPointer<GardenDetailPageState> self(this);
    SessionList& list = spilled ? m_spilled : m_completed;
    if (list.loadingMore || !list.hasMore || list.rows.isEmpty()) co_return;
    const int generation = m_loadGeneration;
    const FocusSession last = list.rows.last();
    list.loadingMore = true;
    publish();
    const auto current = [&] { return stillShown(self) && generation == m_loadGeneration; };
    QList<FocusSession> rows;
    try {
        rows = co_await GardenRepository::instance().getSessionsAfter(m_garden.id.value_or(QString()), !spilled,
                                                                       kPageSize + 1, last);
    } catch (...) {
        // A newer load has cleared the flag already and replaced the list.
        if (current()) {
            (spilled ? m_spilled : m_completed).loadingMore = false;
            publish();
        }
        throw;
    }
    if (!current()) co_return;
    SessionList& now = spilled ? m_spilled : m_completed;
    now.rows.append(rows.mid(0, kPageSize));
    now.hasMore = rows.size() > kPageSize;
    now.loadingMore = false;
    showSessions();
    publish();
}

// ---- the garden ----

void GardenDetailPageState::back() { Navigator::instance().close(this); }

void GardenDetailPageState::editGarden() {
    if (m_garden.isDefault || !m_oneAtATime.start()) return;
    detached(runEditGarden(), QStringLiteral("Editing the garden"));
}

QCoro::Task<void> GardenDetailPageState::runEditGarden() {
    QPointer<GardenDetailPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const std::optional<Garden> edited = co_await showPlantGardenPage(m_garden);
    if (!stillShown(self) || !edited) co_return;
    co_await GardenRepository::instance().updateGarden(*edited);
    if (!stillShown(self)) co_return;
    m_garden = *edited;
    publish();
}

void GardenDetailPageState::confirmDelete() {
    if (m_garden.isDefault || !m_oneAtATime.start()) return;
    detached(runDeleteGarden(), QStringLiteral("Deleting the garden"));
}

QCoro::Task<void> GardenDetailPageState::runDeleteGarden() {
    QPointer<GardenDetailPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const ConfirmRequest request = garden::deleteGardenRequest(m_garden.name);
    const std::optional<bool> yes = co_await Navigator::instance().confirm(request);
    if (!stillShown(self) || yes != true) co_return;
    auto& repository = GardenRepository::instance();
    co_await repository.deleteGarden(m_garden.id.value_or(QString()));
    // Right away, not at the next start: the garden's sessions go to the default
    // garden with their credit, and nothing more is recorded against the deleted one.
    try {
        co_await repository.flowerDefaultsIfEmpty();
    } catch (const std::exception& e) {
        qDebug().noquote() << repairFailed() + QString::fromUtf8(e.what());
    }
    if (!stillShown(self)) co_return;
    Navigator::instance().close(this);
}

// ---- flowers ----

void GardenDetailPageState::addFlower() {
    if (!m_oneAtATime.start()) return;
    detached(runAddFlower(), QStringLiteral("Adding a flower"));
}

QCoro::Task<void> GardenDetailPageState::runAddFlower() {
    QPointer<GardenDetailPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const QList<Garden> offered{m_garden};
    const std::optional<Flower> made = co_await showFlowerEditPage(offered);
    if (!made) co_return;
    const Flower stored = co_await GardenRepository::instance().insertFlower(*made);
    AnalyticsService::instance().logFlowerCreated(stored.estimatedPomodoros > 1, source());
    if (!stillShown(self)) co_return;
    m_flowers.append(stored);
    m_garden = m_garden.copyWith(m_garden.flowers + 1);
    showFlowers();
    publish();
}

void GardenDetailPageState::toggleFlower(const QString& flowerId) {
    const Flower* f = garden::findById(m_flowers, flowerId);
    if (!f) return;
    detachedWrite(runToggle(flowerId, !f->isCompleted), QStringLiteral("Ticking a flower"));
}

QCoro::Task<void> GardenDetailPageState::runToggle(QString id, bool completed) {
    QPointer<GardenDetailPageState> self(this);
    co_await GardenRepository::instance().setFlowerCompleted(id, completed);
    if (!stillShown(self)) co_return;
    for (Flower& f : m_flowers)
        if (f.id == id) f.isCompleted = completed;
    showFlowers();
}

void GardenDetailPageState::editFlower(const QString& flowerId) {
    const Flower* f = garden::findById(m_flowers, flowerId);
    if (!f || !m_oneAtATime.start()) return;
    detached(runEditFlower(*f), QStringLiteral("Editing a flower"));
}

QCoro::Task<void> GardenDetailPageState::runEditFlower(Flower flower) {
    QPointer<GardenDetailPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const QList<Garden> offered{m_garden};
    const std::optional<Flower> edited = co_await showFlowerEditPage(offered, flower);
    if (!edited) co_return;
    co_await GardenRepository::instance().updateFlower(*edited);
    if (!stillShown(self)) co_return;
    for (Flower& f : m_flowers) {
        if (f.id != edited->id) continue;
        // What the repository stores of an edit; the rest stays as it was.
        f.title = edited->title;
        f.estimatedPomodoros = edited->estimatedPomodoros;
        f.scheduledDate = edited->scheduledDate;
    }
    showFlowers();
}

void GardenDetailPageState::deleteFlower(const QString& flowerId) {
    const Flower* f = garden::findById(m_flowers, flowerId);
    if (!f || !m_oneAtATime.start()) return;
    detached(runDeleteFlower(*f), QStringLiteral("Deleting a flower"));
}

QCoro::Task<void> GardenDetailPageState::runDeleteFlower(Flower flower) {
    QPointer<GardenDetailPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const ConfirmRequest request = garden::deleteFlowerRequest(flower.title);
    const std::optional<bool> yes = co_await Navigator::instance().confirm(request);
    if (!stillShown(self) || yes != true) co_return;
    co_await GardenRepository::instance().deleteFlower(flower.id.value_or(QString()));
    if (!stillShown(self)) co_return;
    m_flowers.erase(std::remove_if(m_flowers.begin(), m_flowers.end(), [&](const Flower& f) { return f.id == flower.id; }),
                    m_flowers.end());
    m_garden = m_garden.copyWith(std::max(0, m_garden.flowers - 1));
    showFlowers();
    publish();
}

void GardenDetailPageState::startFocus(const QString& flowerId) {
    const Flower* f = garden::findById(m_flowers, flowerId);
    if (!f || !m_oneAtATime.start()) return;
    detached(runStartFocus(*f), QStringLiteral("A focus session from a flower"));
}

QCoro::Task<void> GardenDetailPageState::runStartFocus(Flower flower) {
    QPointer<GardenDetailPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    const QPointer<QObject> context(this);
    co_await focus::startFocusSession(context, flower.id, flower.gardenId);
    if (!stillShown(self)) co_return;
    co_await load();
}

void GardenDetailPageState::reorderFlowers(int oldIndex, int newIndex) {
    const int n = static_cast<int>(m_flowers.size());
    if (oldIndex == newIndex || oldIndex < 0 || newIndex < 0 || oldIndex >= n || newIndex >= n) return;
    QList<Flower> shownOrder(m_flowers.crbegin(), m_flowers.crend());
    shownOrder.move(oldIndex, newIndex);
    m_flowers = QList<Flower>(shownOrder.crbegin(), shownOrder.crend());
    showFlowers();
    // The flower on top gets the highest sort order.
    detachedWrite(GardenRepository::instance().reorderFlowers(m_flowers), QStringLiteral("Reordering the flowers"));
}

// ---- harvests ----

void GardenDetailPageState::editSession(const QString& sessionId, bool spilled) {
    if (sessionId.isEmpty()) return;
    const QList<FocusSession>& rows = spilled ? m_spilled.rows : m_completed.rows;
    const auto it = std::find_if(rows.cbegin(), rows.cend(), [&](const FocusSession& s) { return s.id == sessionId; });
    if (it == rows.cend() || !m_oneAtATime.start()) return;
    detached(runEditSession(*it), QStringLiteral("Linking a harvest"));
}

QCoro::Task<void> GardenDetailPageState::runEditSession(FocusSession session) {
    QPointer<GardenDetailPageState> self(this);
    const garden::OneAtATime::Scope scope(this, m_oneAtATime);
    // Every flower of the user, read as the sheet opens (five years of them would make
    // each reload of the page slow).
    const QList<Flower> allFlowers = co_await GardenRepository::instance().getAllFlowers();
    if (!stillShown(self)) co_return;
    const std::optional<HarvestAssignment> picked =
        co_await showHarvestAssignmentSheet(allFlowers, m_allGardens, session.flowerId, session.gardenId);
    if (!picked || !session.id) co_return;
    co_await GardenRepository::instance().assignSession(picked->flowerId, picked->gardenId, *session.id);
    if (!stillShown(self)) co_return;
    co_await load();
}

QCoro::Task<void> showGardenDetailPage(Garden garden) {
    co_await Navigator::instance().push(pageType(), new GardenDetailPageState(std::move(garden)));
}

}  // namespace tamrivel
