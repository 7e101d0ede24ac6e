#include "pages/timer/timer_page_state.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>

#include "l10n/texts.h"
#include "services/focus/asset_url.h"
#include "services/focus/focus_entry.h"
#include "services/focus/timer_page_data.h"
#include "services/focus/timer_settings_rules.h"
#include "services/settings/settings_values.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

using focus::TimerPageData;

TimerPageState::TimerPageState(QObject* parent) : QObject(parent), m_values(focus::defaultValues()) {}

TimerPageState::~TimerPageState() = default;

void TimerPageState::componentComplete() {
    auto& data = TimerPageData::instance();
    connect(&data, &TimerPageData::settingsChanged, this,
            [this] { detached(load(), QStringLiteral("Loading the timer settings")); });
    connect(&data, &TimerPageData::gardensChanged, this,
            [this] { detached(loadDaily(), QStringLiteral("Loading today's figures")); });
    connect(&data, &TimerPageData::dailyGoalChanged, this, &TimerPageState::changed);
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
    emit changed();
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
    emit changed();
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

QUrl TimerPageState::illustration() const {
    return focus::assetUrl(QStringLiteral("assets/icons/pomodo_default.svg"));
}

int TimerPageState::dailyGoal() const { return TimerPageData::instance().dailyGoal(); }

QString TimerPageState::gardenLabel() const {
    const bool zh = Texts::instance().isZh();
    if (!m_activeGarden || m_activeGarden->isDefault) return zh ? QStringLiteral("万花园") : QStringLiteral("My Garden");
    return m_activeGarden->name;
}

QString TimerPageState::gardenIcon() const {
    return m_activeGarden ? m_activeGarden->iconKey : QStringLiteral("yard");
}

QString TimerPageState::workDisplay() const {
    return focus::workDisplay(focus::valueOf(m_values, QString::fromLatin1(settings::kWorkMinutes)));
}

QVariantList TimerPageState::gardens() const {
    const bool zh = Texts::instance().isZh();
    QVariantList out;
    for (const auto& g : m_gardens)
        out.append(QVariantMap{{QStringLiteral("id"), g.id.value_or(QString())},
                               {QStringLiteral("name"), g.displayName(zh)},
                               {QStringLiteral("icon"), g.iconKey},
                               {QStringLiteral("iconColor"), QColor::fromRgba(g.iconColor)}});
    return out;
}

QVariantList TimerPageState::settings() const {
    const bool zh = Texts::instance().isZh();
    QVariantList out;
    for (const auto& s : focus::timerSettings())
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(s.key)},
                               {QStringLiteral("defaultValue"), s.defaultValue},
                               {QStringLiteral("min"), s.min},
                               {QStringLiteral("max"), s.max},
                               {QStringLiteral("label"), focus::labelOf(QString::fromLatin1(s.key), zh)}});
    return out;
}

QString TimerPageState::formatOf(const QString& key, int value) const {
    return focus::formatOf(key, value, Texts::instance().isZh());
}

void TimerPageState::startSession() {
    if (m_opening) return;
    focus::FocusSessionParams p;
    p.workMinutes = focus::valueOf(m_values, QString::fromLatin1(settings::kWorkMinutes));
    p.shortBreakMinutes = focus::valueOf(m_values, QString::fromLatin1(settings::kShortBreakMinutes));
    p.longBreakMinutes = focus::valueOf(m_values, QString::fromLatin1(settings::kLongBreakMinutes));
    p.longBreakAfter = focus::valueOf(m_values, QString::fromLatin1(settings::kLongBreakAfter));
    p.autoBreak = m_autoBreak;
    if (m_activeGarden) p.gardenId = m_activeGarden->id;
    m_opening = true;
    detached(openFocusSession(QStringLiteral("FocusSessionPage"), focus::focusPageProperties(p)),
             QStringLiteral("Opening the focus session"));
}

QCoro::Task<void> TimerPageState::openFocusSession(QString type, QVariantMap properties) {
    QPointer<TimerPageState> self(this);
    try {
        co_await Navigator::instance().push(type, properties, PageTransition::Rise);
    } catch (...) {
        if (self) self->m_opening = false;
        throw;
    }
    if (self) self->m_opening = false;
}

void TimerPageState::openSettings() {
    if (m_sheetOpen) return;
    m_sheetOpen = true;
    detached(showSettings(QStringLiteral("TimerSettingsSheet")), QStringLiteral("The timer settings"));
}

QVariantMap TimerPageState::sheetProperties() {
    QVariantList values;
    for (int v : m_values) values.append(v);
    return {{QStringLiteral("page"), QVariant::fromValue(static_cast<QObject*>(this))},
            {QStringLiteral("initialValues"), values},
            {QStringLiteral("initialGardenId"), activeGardenId()},
            {QStringLiteral("initialAutoBreak"), m_autoBreak}};
}

QCoro::Task<void> TimerPageState::showSettings(QString type) {
    QPointer<TimerPageState> self(this);
    try {
        const auto gardens = co_await TimerPageData::instance().allGardens();
        if (!self) co_return;
        m_gardens = gardens;
        m_activeGarden = focus::findActiveGarden(m_gardens, m_activeGarden ? m_activeGarden->id : std::nullopt);
        emit changed();
        co_await Navigator::instance().showSheet(type, sheetProperties());
    } catch (...) {
        if (self) self->m_sheetOpen = false;
        throw;
    }
    if (self) self->m_sheetOpen = false;
}

void TimerPageState::gardenChanged(const QString& gardenId) {
    for (const auto& g : m_gardens) {
        if (g.id == gardenId) {
            m_activeGarden = g;
            emit changed();
            detachedWrite(TimerPageData::instance().saveSettings({{QString::fromLatin1(settings::kActiveGardenId), gardenId}}),
                     QStringLiteral("Saving the active garden"));
            return;
        }
    }
}

void TimerPageState::valuesChanged(const QList<int>& values) {
    if (values.size() != static_cast<int>(m_values.size())) return;
    QMap<QString, QString> save;
    for (size_t i = 0; i < m_values.size(); ++i) {
        m_values[i] = values[static_cast<int>(i)];
        save.insert(QString::fromLatin1(focus::timerSettings()[i].key), QString::number(m_values[i]));
    }
    emit changed();
    detachedWrite(TimerPageData::instance().saveSettings(save), QStringLiteral("Saving the intervals"));
}

void TimerPageState::autoBreakChanged(bool on) {
    m_autoBreak = on;
    emit changed();
    detachedWrite(TimerPageData::instance().saveSettings(
                 {{QString::fromLatin1(settings::kAutoBreak), on ? QStringLiteral("1") : QStringLiteral("0")}}),
             QStringLiteral("Saving the automatic break"));
}

}  // namespace tamrivel
