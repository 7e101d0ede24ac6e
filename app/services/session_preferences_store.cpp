#include "services/session_preferences_store.h"

#include <QUrl>

#include "platform/desktop/preferences.h"

namespace tamrivel {

SessionPreferencesStore::SessionPreferencesStore(desktop::Preferences& preferences, QString key)
    : m_preferences(preferences), m_key(std::move(key)) {}

QString SessionPreferencesStore::storageKey(const QString& backendUrl) {
    const QString host = QUrl(backendUrl.trimmed()).host();
    return QStringLiteral("sb-") + host.section(QLatin1Char('.'), 0, 0) +
           QStringLiteral("-auth-token");
}

QByteArray SessionPreferencesStore::load() {
    try {
        return m_preferences.getString(m_key).value_or(QString()).toUtf8();
    } catch (const desktop::PreferencesError&) {
        // Another type under the key: no usable session; the next sign-in replaces it.
        return {};
    }
}

void SessionPreferencesStore::save(const QByteArray& blob) {
    m_preferences.setString(m_key, QString::fromUtf8(blob));
}

void SessionPreferencesStore::clear() {
    m_preferences.remove(m_key);
}

}  // namespace tamrivel
