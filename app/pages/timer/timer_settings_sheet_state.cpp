#include "pages/timer/timer_settings_sheet_state.h"

#include <QMetaObject>

#include <cmath>

#include "l10n/texts.h"
#include "services/focus/timer_settings_rules.h"

namespace tamrivel {

TimerSettingsSheetState::TimerSettingsSheetState(QObject* parent) : QObject(parent) {}

void TimerSettingsSheetState::componentComplete() {
    const auto defaults = focus::defaultValues();
    m_values.clear();
    for (size_t i = 0; i < defaults.size(); ++i) {
        const int idx = static_cast<int>(i);
        m_values.append(idx < m_initValues.size() ? m_initValues[idx].toInt() : defaults[i]);
    }
    m_selectedGardenId = m_initGardenId;
    m_autoBreak = m_initAutoBreak;
    emit changed();
}

namespace {
int rounded(int index, double value) {
    const auto& s = focus::timerSettings()[static_cast<size_t>(index)];
    return qBound(s.min, static_cast<int>(std::lround(value)), s.max);
}
bool validIndex(int index) { return index >= 0 && index < static_cast<int>(focus::timerSettings().size()); }
}  // namespace

void TimerSettingsSheetState::dragValue(int index, double value) {
    if (!validIndex(index)) return;
    m_values[index] = rounded(index, value);
    emit changed();
}

void TimerSettingsSheetState::commitValue(int index, double value) {
    if (!validIndex(index)) return;
    m_values[index] = rounded(index, value);
    emit changed();
    report();
}

void TimerSettingsSheetState::restoreDefaults() {
    const auto defaults = focus::defaultValues();
    for (size_t i = 0; i < defaults.size(); ++i) m_values[static_cast<int>(i)] = defaults[i];
    emit changed();
    report();
}

void TimerSettingsSheetState::pickGarden(const QString& gardenId) {
    if (gardenId.isEmpty()) return;
    m_selectedGardenId = gardenId;
    emit changed();
    if (m_page) QMetaObject::invokeMethod(m_page, "gardenChanged", Q_ARG(QString, gardenId));
}

void TimerSettingsSheetState::setAutoBreak(bool on) {
    m_autoBreak = on;
    emit changed();
    if (m_page) QMetaObject::invokeMethod(m_page, "autoBreakChanged", Q_ARG(bool, on));
}

QString TimerSettingsSheetState::valueText(int index) const {
    if (!validIndex(index)) return {};
    return focus::formatOf(QString::fromLatin1(focus::timerSettings()[static_cast<size_t>(index)].key),
                           m_values[index], Texts::instance().isZh());
}

void TimerSettingsSheetState::report() {
    if (m_page) QMetaObject::invokeMethod(m_page, "valuesChanged", Q_ARG(QList<int>, m_values));
}

}  // namespace tamrivel
