#include "pages/profile/profile_settings_switch_row_state.h"

#include "services/log/app_log.h"
#include "utils/detached.h"
#include "utils/error_text.h"

namespace tamrivel {

ProfileSettingsSwitchRowState::ProfileSettingsSwitchRowState(Loader loader, ChangeHandler onChanged, QObject* parent)
    : QObject(parent), m_loader(std::move(loader)), m_onChanged(std::move(onChanged)) {}

ProfileSettingsSwitchRowState::~ProfileSettingsSwitchRowState() {
    // A read still on its way finds the row gone.
    ++m_loadGeneration;
    for (const auto& connection : m_reloads) disconnect(connection);
}

void ProfileSettingsSwitchRowState::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<void> ProfileSettingsSwitchRowState::load() {
    QPointer<ProfileSettingsSwitchRowState> self(this);
    const int generation = ++m_loadGeneration;
    bool value = false;
    try {
        auto reading = m_loader();
        value = co_await std::move(reading);
    } catch (...) {
        appLog(QStringLiteral("Reading a switch's value failed: ") + errorText(std::current_exception()));
        co_return;
    }
    if (!self || generation != m_loadGeneration) co_return;
    if (m_value == value) co_return;
    m_value = value;
    emit checkedChanged();
}

void ProfileSettingsSwitchRowState::startLoad() { detached(load(), QStringLiteral("Reading a switch's value")); }

void ProfileSettingsSwitchRowState::flip(bool on) {
    if (m_busy) return;
    // A read started before the flip is older than it: it would put back what the user
    // just changed.
    ++m_loadGeneration;
    // The new position shows before anything is stored.
    if (m_value != on) {
        m_value = on;
        emit checkedChanged();
    }
    if (m_onChanged) m_onChanged(on);
}

}  // namespace tamrivel
