#pragma once

// The desktop's keyring through the freedesktop Secret Service (gnome-keyring, KWallet),
// spoken by qtkeychain: one secret per key under a service name.
//
// A keyring counts as present only while a Secret Service owns its name on the session
// bus. One that is merely activatable is left alone: starting it would ask the user to
// create a keyring in a dialog (or fail without a display) at a moment nobody expects it.
//
// Every operation waits at most kAnswerTimeoutMs of real time (a locked keyring may ask
// for its password first); no answer in time is a SecretServiceError whose kind is
// NoAnswer. No secret is ever put into an error text. UI thread only.

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace tamrivel::desktop {

class SecretServiceError : public std::runtime_error {
public:
    enum class Kind {
        NoAnswer,  // no Secret Service, or it did not answer in time
        Refused,   // it answered: access denied (a dismissed unlock prompt, a policy)
        Failed,    // any other failure it reported
    };
    SecretServiceError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class SecretService {
public:
    static constexpr int kAnswerTimeoutMs = 25000;
    static constexpr const char* kBusName = "org.freedesktop.secrets";

    // `serviceName`: the name the secrets are kept under (the app's name).
    explicit SecretService(QString serviceName);

    QString serviceName() const { return m_service; }

    // Whether a Secret Service runs on the session bus that DBUS_SESSION_BUS_ADDRESS
    // names right now; when not, `why` says what is missing.
    static bool isRunning(QString* why = nullptr);

    // The secret under `key`; none when there is none.
    QCoro::Task<std::optional<QByteArray>> read(QString key);
    QCoro::Task<void> write(QString key, QByteArray secret);
    // Removing a key that holds nothing succeeds.
    QCoro::Task<void> remove(QString key);

private:
    QString m_service;
};

}  // namespace tamrivel::desktop
