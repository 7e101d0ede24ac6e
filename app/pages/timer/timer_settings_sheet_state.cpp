#include "pages/timer/timer_settings_sheet_state.h"

#include <QColor>
#include <QVariantMap>

#include <cmath>

#include "l10n/texts.h"
#include "services/focus/timer_settings_rules.h"

namespace tamrivel {

namespace {
const focus::TimerSetting* settingAt(int index) {
    const auto& table = focus::timerSettings();
    return index >= 0 && index < static_cast<int>(table.size()) ? &table[static_cast<size_t>(index)] : nullptr;
}
int rounded(const focus::TimerSetting& s, double value) {
    return qBound(s.min, static_cast<int>(std::lround(value)), s.max);
}
}  // namespace

TimerSettingsSheetState::TimerSettingsSheetState(std::array<int, 4> values, QList<Garden> gardens,
                                                 QString selectedGardenId, bool autoBreak, QObject* parent)
    : QObject(parent),
      m_gardens(std::move(gardens)),
      m_values(values.begin(), values.end()),
      m_selectedGardenId(std::move(selectedGardenId)),
      m_autoBreak(autoBreak) {
    connect(&Texts::instance(), &Texts::languageChanged, this, [this] {
        emit settingsChanged();
        emit gardensChanged();
        emit valueTextsChanged();
    });
}

QVariantList TimerSettingsSheetState::settings() const {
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

QVariantList TimerSettingsSheetState::gardens() const {
    const bool zh = Texts::instance().isZh();
    QVariantList out;
    for (const auto& g : m_gardens)
        out.append(QVariantMap{{QStringLiteral("id"), g.id.value_or(QString())},
                               {QStringLiteral("name"), g.displayName(zh)},
                               {QStringLiteral("icon"), g.iconKey},
                               {QStringLiteral("iconColor"), QColor::fromRgba(g.iconColor)}});
    return out;
}

QStringList TimerSettingsSheetState::valueTexts() const {
    const bool zh = Texts::instance().isZh();
    QStringList out;
    for (int i = 0; i < m_values.size(); ++i)
        out << focus::formatOf(QString::fromLatin1(settingAt(i)->key), m_values[i], zh);
    return out;
}

void TimerSettingsSheetState::setValues(const QList<int>& values) {
    if (values == m_values) return;
    m_values = values;
    emit valuesChanged();
    emit valueTextsChanged();
}

void TimerSettingsSheetState::dragValue(int index, double value) {
    const auto* s = settingAt(index);
    if (!s) return;
    QList<int> values = m_values;
    values[index] = rounded(*s, value);
    setValues(values);
}

void TimerSettingsSheetState::commitValue(int index, double value) {
    const auto* s = settingAt(index);
    if (!s) return;
    QList<int> values = m_values;
    values[index] = rounded(*s, value);
    setValues(values);
    emit valuesChosen(m_values);
}

void TimerSettingsSheetState::restoreDefaults() {
    const auto defaults = focus::defaultValues();
    setValues(QList<int>(defaults.begin(), defaults.end()));
    emit valuesChosen(m_values);
}

void TimerSettingsSheetState::pickGarden(const QString& gardenId) {
    if (gardenId.isEmpty()) return;
    for (const Garden& g : m_gardens) {
        if (g.id != gardenId) continue;
        if (m_selectedGardenId != gardenId) {
            m_selectedGardenId = gardenId;
            emit selectedGardenIdChanged();
        }
        emit gardenChosen(g);
        return;
    }
}

void TimerSettingsSheetState::setAutoBreak(bool on) {
    if (m_autoBreak != on) {
        m_autoBreak = on;
        emit autoBreakChanged();
    }
    emit autoBreakChosen(on);
}

}  // namespace tamrivel
