#include "pages/timer/timer_page_state.h"

#include <QPointer>

#include <utility>

#include "l10n/texts.h"
#include "pages/timer/focus_entry.h"
#include "pages/timer/timer_settings_sheet_state.h"
#include "services/device/assets.h"
#include "services/focus/timer_page_data.h"
#include "services/focus/timer_settings_rules.h"
#include "services/settings/settings_values.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

using focus::TimerPageData;

namespace {
// Outside the coroutines (GCC 12: see services/app_db.h).
QString settingsSheetType() { return QStringLiteral("TimerSettingsSheet"); }
}  // namespace

TimerPageState::TimerPageState(QObject* parent)
    : QObject(parent), m_values(focus::defaultValues()), m_shown(shown()) {}

TimerPageState::~TimerPageState() = default;

TimerPageState::Shown TimerPageState::shown() const {
    return {values(), m_autoBreak, m_dailyLoaded, gardenLabel(), gardenIcon(), workDisplay(),
            m_todayDrops, m_streak, dailyGoal()};
}

void TimerPageState::publish() {
    const Shown now = shown();
    const Shown before = std::exchange(m_shown, now);
    if (now.values != before.values) emit valuesChanged();
    if (now.autoBreak != before.autoBreak) emit autoBreakChanged();
    if (now.dailyLoaded != before.dailyLoaded) emit dailyLoadedChanged();
    if (now.gardenLabel != before.gardenLabel) emit gardenLabelChanged();
    if (now.gardenIcon != before.gardenIcon) emit gardenIconChanged();
    if (now.workDisplay != before.workDisplay) emit workDisplayChanged();
    if (now.todayDrops != before.todayDrops) emit todayDropsChanged();
    if (now.streak != before.streak) emit streakChanged();
    if (now.dailyGoal != before.dailyGoal) emit dailyGoalChanged();
}

void TimerPageState::componentComplete() {
    auto& data = TimerPageData::instance();
    connect(&data, &TimerPageData::settingsChanged, this,
            [this] { detached(load(), QStringLiteral("Loading the timer settings")); });
    connect(&data, &TimerPageData::gardensChanged, this, [this] {
        detached(loadDaily(), QStringLiteral("Loading today's figures"));
        detached(reloadGardens(), QStringLiteral("Loading the gardens"));
    });
    connect(&data, &TimerPageData::dailyGoalChanged, this, &TimerPageState::publish);
    connect(&Texts::instance(), &Texts::languageChanged, this, &TimerPageState::publish);
    detached(load(), QStringLiteral("Loading the timer settings"));
    detached(loadDaily(), QStringLiteral("Loading today's figures"));
    scheduleDayRollover();
}

QCoro::Task<void> TimerPageState::load() {
    QPointer<TimerPageState> self(this);
    auto& data = TimerPageData::instance();
    const auto stored = co_await data.loadSettings();
    const auto gardens = co_await data.allGardens();
    if (!self) co_return;
    m_values = focus::valuesFromSettings(stored);
    m_gardens = gardens;
    m_autoBreak = settings::parseFlag(settings::value(stored, settings::kAutoBreak));
    m_activeGarden =
        focus::findActiveGarden(m_gardens, settings::parseActiveGardenId(settings::value(stored, settings::kActiveGardenId)));
    publish();
}

QCoro::Task<void> TimerPageState::reloadGardens() {
    QPointer<TimerPageState> self(this);
    const auto gardens = co_await TimerPageData::instance().allGardens();
    if (!self) co_return;
    m_gardens = gardens;
    m_activeGarden = focus::findActiveGarden(m_gardens, activeGardenId());
    publish();
}

QCoro::Task<void> TimerPageState::loadDaily() {
    QPointer<TimerPageState> self(this);
    auto& data = TimerPageData::instance();
    const int drops = co_await data.totalHoneyDrops(Clock::instance().now().toLocalTime().date());
    const int streak = co_await data.currentStreak();
    if (!self) co_return;
    m_todayDrops = drops;
    m_streak = streak;
    m_dailyLoaded = true;
    publish();
}

void TimerPageState::scheduleDayRollover() {
    m_dayRolloverTimer.cancel();
    const QDateTime now = Clock::instance().now();
    const qint64 delay = now.msecsTo(focus::nextRollover(now));
    m_dayRolloverTimer = Clock::instance().singleShot(static_cast<int>(qMax<qint64>(0, delay)), [this] {
        detached(loadDaily(), QStringLiteral("Loading today's figures"));
        scheduleDayRollover();
    });
}

QUrl TimerPageState::illustration() const { return Assets::instance().url(QStringLiteral("icons/pomodo_default.svg")); }

int TimerPageState::dailyGoal() const { return TimerPageData::instance().dailyGoal(); }

QString TimerPageState::gardenLabel() const {
    const bool zh = Texts::instance().isZh();
    return m_activeGarden ? m_activeGarden->displayName(zh) : Garden::defaultName(zh);
}

QString TimerPageState::gardenIcon() const {
    return m_activeGarden ? m_activeGarden->iconKey : QStringLiteral("yard");
}

QString TimerPageState::workDisplay() const {
    return focus::workDisplay(focus::valueOf(m_values, QString::fromLatin1(settings::kWorkMinutes)));
}

void TimerPageState::startSession() {
    if (m_opening) return;
    m_opening = true;
    detached(openFocusSession(), QStringLiteral("Opening the focus session"));
}

QCoro::Task<void> TimerPageState::openFocusSession() {
    QPointer<TimerPageState> self(this);
    focus::FocusSessionParams p;
    p.workMinutes = focus::valueOf(m_values, QString::fromLatin1(settings::kWorkMinutes));
    p.shortBreakMinutes = focus::valueOf(m_values, QString::fromLatin1(settings::kShortBreakMinutes));
    p.longBreakMinutes = focus::valueOf(m_values, QString::fromLatin1(settings::kLongBreakMinutes));
    p.longBreakAfter = focus::valueOf(m_values, QString::fromLatin1(settings::kLongBreakAfter));
    p.autoBreak = m_autoBreak;
    p.gardenId = activeGardenId();
    try {
        co_await focus::openFocusSessionPage(p, PageTransition::Rise);
    } catch (...) {
        if (self) self->m_opening = false;
        throw;
    }
    if (self) self->m_opening = false;
}

void TimerPageState::openSettings() {
    if (m_sheetOpen) return;
    m_sheetOpen = true;
    detached(showSettings(), QStringLiteral("The timer settings"));
}

QCoro::Task<void> TimerPageState::showSettings() {
    QPointer<TimerPageState> self(this);
    try {
        const auto gardens = co_await TimerPageData::instance().allGardens();
        if (!stillShown(self)) {
            if (self) self->m_sheetOpen = false;
            co_return;
        }
        m_gardens = gardens;
        m_activeGarden = focus::findActiveGarden(m_gardens, activeGardenId());
        publish();
        auto* sheet = new TimerSettingsSheetState(m_values, m_gardens, activeGardenId().value_or(QString()),
                                                  m_autoBreak);
        connect(sheet, &TimerSettingsSheetState::gardenChosen, this, &TimerPageState::applyGarden);
        connect(sheet, &TimerSettingsSheetState::valuesChosen, this, &TimerPageState::applyValues);
        connect(sheet, &TimerSettingsSheetState::autoBreakChosen, this, &TimerPageState::applyAutoBreak);
        co_await Navigator::instance().showSheet(settingsSheetType(), sheet);
    } catch (...) {
        if (self) self->m_sheetOpen = false;
        throw;
    }
    if (self) self->m_sheetOpen = false;
}

void TimerPageState::applyGarden(const Garden& garden) {
    m_activeGarden = garden;
    publish();
    detachedWrite(TimerPageData::instance().saveSettings(
                      {{QString::fromLatin1(settings::kActiveGardenId), garden.id.value_or(QString())}}),
                  QStringLiteral("Saving the active garden"));
}

void TimerPageState::applyValues(const QList<int>& values) {
    if (values.size() != static_cast<int>(m_values.size())) return;
    QMap<QString, QString> save;
    for (size_t i = 0; i < m_values.size(); ++i) {
        m_values[i] = values[static_cast<int>(i)];
        save.insert(QString::fromLatin1(focus::timerSettings()[i].key), QString::number(m_values[i]));
    }
    publish();
    detachedWrite(TimerPageData::instance().saveSettings(save), QStringLiteral("Saving the intervals"));
}

void TimerPageState::applyAutoBreak(bool on) {
    m_autoBreak = on;
    publish();
    detachedWrite(TimerPageData::instance().saveSettings(
                      {{QString::fromLatin1(settings::kAutoBreak), on ? QStringLiteral("1") : QStringLiteral("0")}}),
                  QStringLiteral("Saving the automatic break"));
}

}  // namespace tamrivel
