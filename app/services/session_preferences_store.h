#pragma once

// The backend client's signed-in session, kept in the key-value preferences file
// (mode 0600) under "sb-<project>-auth-token", where <project> is the first label
// of the backend's host name.

#include <QString>

#include "platform/backend/session_store.h"

namespace tamrivel {

namespace desktop {
class Preferences;
}

class SessionPreferencesStore : public backend::SessionStore {
public:
    // `preferences` must outlive the store.
    SessionPreferencesStore(desktop::Preferences& preferences, QString key);

    // "sb-" + the first label of the URL's host + "-auth-token".
    static QString storageKey(const QString& backendUrl);

    QString key() const { return m_key; }

    // Empty when nothing (or something that is no text) is stored.
    QByteArray load() override;
    void save(const QByteArray& blob) override;
    void clear() override;

private:
    desktop::Preferences& m_preferences;
    QString m_key;
};

}  // namespace tamrivel
