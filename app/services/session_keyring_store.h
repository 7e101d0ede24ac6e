#pragma once

// Where the backend client keeps the signed-in session between runs. Its refresh token
// is a secret, so the session lives in the desktop keyring (the Secret Service) under
// the app's name and the storage key. Only where no Secret Service answers (a headless
// machine) does it stay in the preferences file (mode 0600), which is logged once.
//
// open() decides at start:
//  - no Secret Service runs, or it does not answer the read: the preferences file;
//  - the keyring holds the session: the keyring (a stale copy in the file is removed);
//  - the keyring holds none but the file does: the session moves into the keyring and
//    leaves the file; if the keyring cannot take it, the file keeps it for this run;
//  - the keyring refuses the read (a dismissed unlock prompt): a session in the file is
//    used from there; otherwise the keyring stays the place and nothing is read.
// Afterwards every change is written to the keyring in order, without waiting; a write
// the keyring cannot do (no answer, a failure) moves the session into the file for the
// rest of the run, a refused one keeps it in memory only. Both are logged, never the
// session itself. The quit sequence waits for the writes (they are data writes).

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <memory>

#include "platform/backend/session_store.h"
#include "services/session_preferences_store.h"

namespace tamrivel {

namespace desktop {
class Preferences;
}

class SessionKeyringStore : public backend::SessionStore {
public:
    enum class Place { Keyring, PreferencesFile };

    // `preferences` must outlive the store; `key` is the storage key ("sb-…-auth-token"),
    // `serviceName` the name the keyring keeps it under.
    static QCoro::Task<std::unique_ptr<SessionKeyringStore>> open(desktop::Preferences& preferences, QString key,
                                                                  QString serviceName);

    ~SessionKeyringStore() override;

    Place place() const;
    QString key() const;

    QByteArray load() override;
    void save(const QByteArray& blob) override;
    void clear() override;

    // Resumes once every change handed to the keyring so far has been written.
    QCoro::Task<void> settled();

    struct State;

private:
    explicit SessionKeyringStore(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

}  // namespace tamrivel
