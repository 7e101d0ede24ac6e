#include "pages/storage/storage_page_state.h"

#include <QGuiApplication>
#include <QPointer>

#include <numeric>
#include <utility>

#include "l10n/texts.h"
#include "pages/garden/harvest_assignment_sheet_state.h"
#include "pages/storage/weekly_report_page_state.h"
#include "services/garden_repository.h"
#include "services/local_days.h"
#include "services/stats_repository.h"
#include "services/storage/storage_formats.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutines: GCC 12 miscompiles string literals inside coroutine bodies.
QString loadWhat() { return QStringLiteral("Loading the Storage tab"); }

QDate localToday() { return Clock::instance().now().toLocalTime().date(); }

const QStringList kHarvestRoles{QStringLiteral("key"),        QStringLiteral("sessionId"),
                                QStringLiteral("time"),       QStringLiteral("gardenName"),
                                QStringLiteral("flowerTitle"), QStringLiteral("drops"),
                                QStringLiteral("isLast")};

// A session's row key: its id, or its place for one without (it cannot be edited).
QString keyOf(const FocusSession& session, int index) {
    return session.id ? *session.id : QStringLiteral("#%1").arg(index);
}
}  // namespace

StoragePageState::StoragePageState(QObject* parent)
    : QObject(parent),
      m_selectedDay(localToday()),
      m_today(m_selectedDay),
      m_harvests(kHarvestRoles, QStringLiteral("key")),
      m_shown(shown()) {}

StoragePageState::~StoragePageState() {
    // In the order the page let them go: the lifecycle, the rollover, the counter.
    for (const auto& connection : std::as_const(m_connections)) disconnect(connection);
    m_dayRolloverTimer.cancel();
}

void StoragePageState::componentComplete() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_connections << connect(app, &QGuiApplication::applicationStateChanged, this,
                                 [this](Qt::ApplicationState state) {
                                     if (state == Qt::ApplicationActive) syncToday();
                                 });
    }
    scheduleDayRollover();
    m_connections << connect(&GardenRepository::instance().changeCounter(), &ChangeCounter::changed, this,
                             &StoragePageState::onDataChanged);
    m_connections << connect(&Texts::instance(), &Texts::languageChanged, this, &StoragePageState::publish);
    startLoad();
}

StoragePageState::Shown StoragePageState::shown() const {
    return {m_loading,      nextWeekEnabled(),  hasPeak(),      monthTitle(),     focusLabel(),
            flowersLabel(), peakPeriod(),       peakRange(),    days(),           m_dayFocusMinutes,
            m_flowersPlanted, m_totalHoney,     m_gardensVisited, m_spilledNectar, highlightIndex(),
            weekTotalMinutes(), weekMinutes()};
}

void StoragePageState::publish() {
    m_harvests.setRows(harvestRows());
    const Shown now = shown();
    const Shown before = std::exchange(m_shown, now);
    if (now.loading != before.loading) emit loadingChanged();
    if (now.nextWeekEnabled != before.nextWeekEnabled) emit nextWeekEnabledChanged();
    if (now.hasPeak != before.hasPeak) emit hasPeakChanged();
    if (now.monthTitle != before.monthTitle) emit monthTitleChanged();
    if (now.focusLabel != before.focusLabel) emit focusLabelChanged();
    if (now.flowersLabel != before.flowersLabel) emit flowersLabelChanged();
    if (now.peakPeriod != before.peakPeriod) emit peakPeriodChanged();
    if (now.peakRange != before.peakRange) emit peakRangeChanged();
    if (now.days != before.days) emit daysChanged();
    if (now.dayFocusMinutes != before.dayFocusMinutes) emit dayFocusMinutesChanged();
    if (now.flowersPlanted != before.flowersPlanted) emit flowersPlantedChanged();
    if (now.totalHoney != before.totalHoney) emit totalHoneyChanged();
    if (now.gardensVisited != before.gardensVisited) emit gardensVisitedChanged();
    if (now.spilledNectar != before.spilledNectar) emit spilledNectarChanged();
    if (now.highlightIndex != before.highlightIndex) emit highlightIndexChanged();
    if (now.weekTotalMinutes != before.weekTotalMinutes) emit weekTotalMinutesChanged();
    if (now.weekMinutes != before.weekMinutes) emit weekMinutesChanged();
}

QDate StoragePageState::weekStart() const { return localdays::mondayOf(m_selectedDay); }

bool StoragePageState::isCurrentWeek() const { return weekStart() == localdays::mondayOf(m_today); }

QString StoragePageState::monthTitle() const { return storage::monthTitle(m_selectedDay, Texts::instance().isZh()); }

QVariantList StoragePageState::days() const {
    const bool zh = Texts::instance().isZh();
    const QDate monday = weekStart();
    QVariantList out;
    for (int i = 0; i < 7; ++i) {
        const QDate day = monday.addDays(i);
        out.append(QVariantMap{{QStringLiteral("label"), storage::weekdayLabel(i + 1, zh)},
                               {QStringLiteral("day"), day.day()},
                               {QStringLiteral("selected"), day == m_selectedDay},
                               {QStringLiteral("enabled"), day <= m_today}});
    }
    return out;
}

QString StoragePageState::focusLabel() const {
    return storage::focusLabel(m_selectedDay, m_today, Texts::instance().isZh());
}

QString StoragePageState::flowersLabel() const {
    return storage::flowersLabel(m_selectedDay, m_today, Texts::instance().isZh());
}

QString StoragePageState::peakPeriod() const {
    return m_peakHour ? storage::dayPeriod(*m_peakHour, Texts::instance().isZh()) : QString();
}

QString StoragePageState::peakRange() const {
    return m_peakHour ? storage::hourRange(*m_peakHour, Texts::instance().isZh()) : QString();
}

int StoragePageState::weekTotalMinutes() const {
    return std::accumulate(m_weekMinutes.begin(), m_weekMinutes.end(), 0);
}

QList<QVariantMap> StoragePageState::harvestRows() const {
    const bool zh = Texts::instance().isZh();
    QHash<QString, QString> gardenNames;
    for (const Garden& g : m_gardens) {
        if (g.id) gardenNames.insert(*g.id, g.displayName(zh));
    }
    QList<QVariantMap> rows;
    for (int i = 0; i < m_recentSessions.size(); ++i) {
        const FocusSession& s = m_recentSessions[i];
        const auto garden = gardenNames.constFind(s.gardenId.value_or(QString()));
        const auto flower = s.flowerId ? m_flowerTitles.constFind(*s.flowerId) : m_flowerTitles.cend();
        rows.append(QVariantMap{
            {QStringLiteral("key"), keyOf(s, i)},
            {QStringLiteral("sessionId"), s.id.value_or(QString())},
            {QStringLiteral("time"), storage::harvestTime(s.completedAt, m_today, zh)},
            {QStringLiteral("gardenName"), garden != gardenNames.cend()
                                               ? *garden
                                               : (zh ? QStringLiteral("专注会话") : QStringLiteral("Focus Session"))},
            {QStringLiteral("flowerTitle"), flower != m_flowerTitles.cend() ? *flower : QString()},
            {QStringLiteral("drops"), 1},
            {QStringLiteral("isLast"), i == m_recentSessions.size() - 1}});
    }
    return rows;
}

void StoragePageState::startLoad() { detached(load(), loadWhat()); }

QCoro::Task<void> StoragePageState::load() {
    QPointer<StoragePageState> self(this);
    const int generation = ++m_loadGeneration;
    const QDate day = m_selectedDay;
    StatsRepository& stats = StatsRepository::instance();
    GardenRepository& gardens = GardenRepository::instance();
    // All reads start at once, on the database's readers; the awaits take them in order.
    // Of the flowers only the titles the harvests show are read (the assignment sheet
    // reads every flower when it opens): the whole list is most of a load's time.
    auto honeyRead = stats.totalHoneyDrops(day);
    auto visitedRead = stats.gardensVisited(day);
    auto peakRead = stats.peakFocusHour(day);
    auto recentRead = stats.recentSessions(day);
    auto weekRead = stats.weekFocusMinutes(localdays::mondayOf(day));
    auto gardensRead = gardens.getAllGardens();
    auto minutesRead = stats.dayFocusMinutes(day);
    auto plantedRead = stats.flowersPlantedOnDay(day);
    auto spilledRead = stats.interruptedSessions(day);
    const int honey = co_await std::move(honeyRead);
    const int visited = co_await std::move(visitedRead);
    const std::optional<int> peak = co_await std::move(peakRead);
    QList<FocusSession> recent = co_await std::move(recentRead);
    QStringList flowerIds;
    for (const FocusSession& s : std::as_const(recent)) {
        if (s.flowerId) flowerIds << *s.flowerId;
    }
    auto titlesRead = stats.flowerTitles(flowerIds);
    const std::array<int, 7> week = co_await std::move(weekRead);
    QList<Garden> allGardens = co_await std::move(gardensRead);
    QHash<QString, QString> titles = co_await std::move(titlesRead);
    const int minutes = co_await std::move(minutesRead);
    const int planted = co_await std::move(plantedRead);
    const int spilled = co_await std::move(spilledRead);
    if (!self || generation != self->m_loadGeneration) co_return;
    m_totalHoney = honey;
    m_gardensVisited = visited;
    m_peakHour = peak;
    m_recentSessions = std::move(recent);
    m_weekMinutes = week;
    m_gardens = std::move(allGardens);
    m_flowerTitles = std::move(titles);
    m_dayFocusMinutes = minutes;
    m_flowersPlanted = planted;
    m_spilledNectar = spilled;
    m_loading = false;
    publish();
}

bool StoragePageState::syncToday() {
    const QDate today = localToday();
    if (today == m_today) return false;
    if (m_selectedDay == m_today) m_selectedDay = today;
    m_today = today;
    publish();
    startLoad();
    return true;
}

void StoragePageState::scheduleDayRollover() {
    m_dayRolloverTimer.cancel();
    const QDateTime now = Clock::instance().now();
    const qint64 delay = qMax<qint64>(0, now.msecsTo(storage::nextRollover(now)));
    m_dayRolloverTimer = Clock::instance().singleShot(static_cast<int>(delay), [this] {
        syncToday();
        scheduleDayRollover();
    });
}

void StoragePageState::onDataChanged() {
    if (!syncToday()) startLoad();
}

void StoragePageState::selectDay(int index) {
    if (index < 0 || index > 6) return;
    const QDate day = weekStart().addDays(index);
    if (day > m_today) return;
    m_selectedDay = day;
    publish();
    startLoad();
}

void StoragePageState::shiftWeek(int days) {
    m_selectedDay = m_selectedDay.addDays(days);
    publish();
    startLoad();
}

void StoragePageState::previousWeek() { shiftWeek(-7); }

void StoragePageState::nextWeek() {
    if (isCurrentWeek()) return;
    shiftWeek(7);
}

void StoragePageState::editHarvest(const QString& key) {
    // One sheet at a time: a second tap while the flowers are read opens no second one.
    if (m_editing) return;
    for (int i = 0; i < m_recentSessions.size(); ++i) {
        const FocusSession& s = m_recentSessions[i];
        if (keyOf(s, i) != key) continue;
        if (!s.id) return;
        m_editing = true;
        detached(reassign(s), QStringLiteral("Linking a harvest"));
        return;
    }
}

QCoro::Task<std::optional<HarvestAssignment>> StoragePageState::pickAssignment(FocusSession session) {
    QPointer<StoragePageState> self(this);
    const QList<Garden> gardens = m_gardens;
    std::optional<HarvestAssignment> picked;
    try {
        const QList<Flower> flowers = co_await GardenRepository::instance().getAllFlowers();
        if (stillShown(self)) {
            picked = co_await showHarvestAssignmentSheet(flowers, gardens, session.flowerId, session.gardenId);
        }
    } catch (...) {
        if (self) self->m_editing = false;
        throw;
    }
    if (self) self->m_editing = false;
    co_return picked;
}

QCoro::Task<void> StoragePageState::reassign(FocusSession session) {
    QPointer<StoragePageState> self(this);
    const std::optional<HarvestAssignment> picked = co_await pickAssignment(session);
    if (!picked) co_return;
    co_await GardenRepository::instance().assignSession(picked->flowerId, picked->gardenId, *session.id);
    if (!stillShown(self)) co_return;
    co_await self->load();
}

void StoragePageState::openWeeklyReport() {
    if (m_reportOpening) return;
    m_reportOpening = true;
    detached(showReport(), QStringLiteral("The weekly report"));
}

QCoro::Task<void> StoragePageState::showReport() {
    QPointer<StoragePageState> self(this);
    try {
        co_await showWeeklyReportPage();
    } catch (...) {
        if (self) self->m_reportOpening = false;
        throw;
    }
    if (self) self->m_reportOpening = false;
}

}  // namespace tamrivel
