#pragma once

// Which user id is in effect: the signed-in account's id, otherwise the device's own
// id. The device id is made once (a UUID) and kept in the preferences as "device_id".

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace tamrivel {

namespace desktop {
class Preferences;
}

// The signed-in account as the account service sees it. It emits accountChanged()
// after every sign-in and sign-out, including a session the backend refused to
// refresh, so that the effective id follows each of them.
class AccountSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The signed-in user's id; none (or empty) when signed out.
    virtual std::optional<QString> currentUserId() const = 0;

signals:
    void accountChanged();
};

class UserStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY hasAccountChanged)

public:
    // The process-wide store over AppEnvironment's preferences.
    static UserStore& instance();

    // A store over `preferences` (null: AppEnvironment's, fetched at load()).
    explicit UserStore(desktop::Preferences* preferences = nullptr, QObject* parent = nullptr);

    // Reads "device_id"; when it is missing or empty takes the "user_id" that earlier
    // versions kept, else makes a new UUID, and stores the result as "device_id".
    // Then runs syncWithAuth(). Preference errors reach the caller.
    void load();

    // Sets hasAccount and userId from the account source (signed out without one)
    // and emits userIdChanged only when the id actually changes.
    void syncWithAuth();

    // Follows `source` from now on (syncWithAuth on each of its changes); null
    // detaches. Does not sync by itself.
    void setAccountSource(AccountSource* source);

    QString deviceId() const { return m_deviceId; }
    QString userId() const { return m_userId; }
    bool hasAccount() const { return m_hasAccount; }

signals:
    void userIdChanged(const QString& userId);
    void deviceIdChanged(const QString& deviceId);
    void hasAccountChanged(bool hasAccount);

private:
    desktop::Preferences* m_preferences;
    QPointer<AccountSource> m_source;
    QMetaObject::Connection m_sourceConnection;
    QString m_deviceId;
    QString m_userId;
    bool m_hasAccount = false;
};

}  // namespace tamrivel
