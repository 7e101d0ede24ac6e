#include "pages/garden/flower_edit_page_state.h"

#include <QPointer>

#include <algorithm>

#include "l10n/texts.h"
#include "pages/garden/date_choices_sheet_state.h"
#include "services/garden/garden_formats.h"
#include "utils/detached.h"
#include "utils/navigator.h"
#include "widgets/date_picker_state.h"

namespace tamrivel {

namespace {
constexpr int kMinEstimate = 1;
constexpr int kMaxEstimate = 7;

// Outside the coroutines (GCC 12: see services/app_db.h).
QString choicesSheetType() { return QStringLiteral("DateChoicesSheet"); }
QString pageType() { return QStringLiteral("FlowerEditPage"); }
QString keyToday() { return QStringLiteral("today"); }
QString keyTomorrow() { return QStringLiteral("tomorrow"); }
QString keyNone() { return QStringLiteral("none"); }
QString keyCustom() { return QStringLiteral("custom"); }
}  // namespace

FlowerEditPageState::FlowerEditPageState(QList<Garden> gardens, std::optional<Flower> flower, QObject* parent)
    : QObject(parent), m_gardens(std::move(gardens)), m_flower(std::move(flower)) {
    if (m_flower) {
        m_titleText = m_flower->title;
        m_gardenId = m_flower->gardenId;
        m_estimate = m_flower->estimatedPomodoros;
        m_scheduled = m_flower->scheduledDate;
    } else if (!m_gardens.isEmpty()) {
        m_gardenId = m_gardens.first().id.value_or(QString());
    }
    if (!m_scheduled) m_scheduled = garden::dayStart(garden::today());
    connect(&Texts::instance(), &Texts::languageChanged, this, [this] {
        emit gardensChanged();
        emit dateLabelChanged();
    });
}

QVariantList FlowerEditPageState::gardens() const {
    return garden::gardenChoices(m_gardens, m_gardenId, Texts::instance().isZh());
}

QString FlowerEditPageState::dateLabel() const { return garden::dateLabel(m_scheduled, garden::today()); }

QList<int> FlowerEditPageState::estimates() const {
    QList<int> out;
    for (int n = kMinEstimate; n <= kMaxEstimate; ++n) out << n;
    // A stored estimate outside the range stays choosable, so saving keeps it.
    if (!out.contains(m_estimate)) {
        out << m_estimate;
        std::sort(out.begin(), out.end());
    }
    return out;
}

void FlowerEditPageState::setTitleText(const QString& text) {
    if (text == m_titleText) return;
    m_titleText = text;
    emit titleTextChanged();
}

void FlowerEditPageState::pickGarden(const QString& id) {
    if (!gardenChoiceEnabled() || id == m_gardenId) return;
    const bool offered = std::any_of(m_gardens.cbegin(), m_gardens.cend(), [&](const Garden& g) { return g.id == id; });
    if (!offered) return;
    m_gardenId = id;
    emit gardenIdChanged();
}

void FlowerEditPageState::pickEstimate(int estimate) {
    if (estimate == m_estimate || !estimates().contains(estimate)) return;
    m_estimate = estimate;
    emit estimateChanged();
}

void FlowerEditPageState::setScheduled(std::optional<QDateTime> scheduled) {
    m_scheduled = std::move(scheduled);
    emit dateLabelChanged();
}

void FlowerEditPageState::pickDate() {
    if (m_choosingDate) return;
    m_choosingDate = true;
    detached(chooseDate(), QStringLiteral("Choosing the flower's day"));
}

QCoro::Task<void> FlowerEditPageState::chooseDate() {
    QPointer<FlowerEditPageState> self(this);
    // Both days are taken once, as the sheet opens: its rows show and set these.
    const QDate today = garden::today();
    const QDate tomorrow = today.addDays(1);
    std::optional<QVariant> key;
    try {
        key = co_await Navigator::instance().showSheet(choicesSheetType(), new DateChoicesSheetState(today, tomorrow));
    } catch (...) {
        if (self) self->m_choosingDate = false;
        throw;
    }
    if (!stillShown(self)) co_return;
    m_choosingDate = false;
    if (!key) co_return;
    const QString chosen = key->toString();
    if (chosen == keyToday()) {
        setScheduled(garden::dayStart(today));
    } else if (chosen == keyTomorrow()) {
        setScheduled(garden::dayStart(tomorrow));
    } else if (chosen == keyNone()) {
        setScheduled(std::nullopt);
    } else if (chosen == keyCustom()) {
        const QDate last(today.year() + 1, 12, 31);
        // A day before today (or none) opens the calendar on today.
        QDate initial = m_scheduled ? m_scheduled->toLocalTime().date() : today;
        if (initial < today) initial = today;
        const std::optional<QDate> picked = co_await showDatePicker(today, last, initial);
        if (!stillShown(self) || !picked) co_return;
        setScheduled(garden::dayStart(*picked));
    }
}

Flower FlowerEditPageState::result() const {
    Flower f;
    f.id = m_flower ? m_flower->id : std::nullopt;
    f.gardenId = m_gardenId;
    f.title = m_titleText.trimmed();
    f.estimatedPomodoros = m_estimate;
    f.completedPomodoros = m_flower ? m_flower->completedPomodoros : 0;
    f.isCompleted = m_flower ? m_flower->isCompleted : false;
    f.scheduledDate = m_scheduled;
    f.sortOrder = 0;
    f.createdAt = m_flower ? m_flower->createdAt : std::nullopt;
    return f;
}

void FlowerEditPageState::submit() {
    if (m_titleText.trimmed().isEmpty()) return;
    Navigator::instance().close(this, QVariant::fromValue(result()));
}

void FlowerEditPageState::back() { Navigator::instance().close(this); }

QCoro::Task<std::optional<Flower>> showFlowerEditPage(QList<Garden> gardens, std::optional<Flower> flower) {
    auto* state = new FlowerEditPageState(std::move(gardens), std::move(flower));
    const std::optional<QVariant> saved = co_await Navigator::instance().push(pageType(), state);
    if (!saved || !saved->canConvert<Flower>()) co_return std::nullopt;
    co_return saved->value<Flower>();
}

}  // namespace tamrivel
