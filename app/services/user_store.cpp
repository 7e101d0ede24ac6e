#include "services/user_store.h"

#include "models/uuid.h"
#include "platform/desktop/preferences.h"
#include "services/app_environment.h"

namespace tamrivel {

namespace {
const QString kDeviceIdKey = QStringLiteral("device_id");
const QString kLegacyUserIdKey = QStringLiteral("user_id");
}  // namespace

UserStore& UserStore::instance() {
    static UserStore* store = new UserStore;  // lives until the process ends
    return *store;
}

UserStore::UserStore(desktop::Preferences* preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences) {}

void UserStore::load() {
    desktop::Preferences& prefs =
        m_preferences ? *m_preferences : AppEnvironment::instance().preferences();
    QString id = prefs.getString(kDeviceIdKey).value_or(QString());
    if (id.isEmpty()) {
        id = prefs.getString(kLegacyUserIdKey).value_or(QString());
        if (id.isEmpty()) id = newUuid();
        prefs.setString(kDeviceIdKey, id);
    }
    if (id != m_deviceId) {
        m_deviceId = id;
        emit deviceIdChanged(m_deviceId);
    }
    syncWithAuth();
}

void UserStore::syncWithAuth() {
    // An empty id counts as signed out.
    QString account;
    if (m_source) account = m_source->currentUserId().value_or(QString());

    const bool hasAccount = !account.isEmpty();
    const QString userId = hasAccount ? account : m_deviceId;
    if (hasAccount != m_hasAccount) {
        m_hasAccount = hasAccount;
        emit hasAccountChanged(m_hasAccount);
    }
    if (userId != m_userId) {
        m_userId = userId;
        emit userIdChanged(m_userId);
    }
}

void UserStore::setAccountSource(AccountSource* source) {
    if (m_sourceConnection) disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection =
            connect(source, &AccountSource::accountChanged, this, &UserStore::syncWithAuth);
}

}  // namespace tamrivel
