#include "services/session_keyring_store.h"

#include <coroutine>
#include <optional>
#include <vector>

#include "platform/desktop/preferences.h"
#include "platform/desktop/secret_service.h"
#include "services/log/app_file_logger.h"
#include "utils/detached.h"

namespace tamrivel {

namespace {

using desktop::SecretServiceError;
using Place = SessionKeyringStore::Place;

QString fallbackMessage() {
    return QStringLiteral("No Secret Service answers: the signed-in session is kept in the preferences file "
                          "(mode 0600)");
}

}  // namespace

struct SessionKeyringStore::State {
    State(desktop::Preferences& preferences, QString storageKey, QString serviceName)
        : file(preferences, storageKey), secrets(std::move(serviceName)), key(std::move(storageKey)) {}

    SessionPreferencesStore file;
    desktop::SecretService secrets;
    QString key;
    Place place = Place::PreferencesFile;
    QByteArray blob;

    // What the keyring should hold next (none: nothing), and whether it differs from
    // what was last handed to it.
    std::optional<QByteArray> wanted;
    bool dirty = false;
    bool writing = false;
    bool memoryOnly = false;  // the keyring refused a write: kept for this run only
    std::vector<std::coroutine_handle<>> idleWaiters;

    void useFile(const QByteArray& stored, const QString& reason) {
        place = Place::PreferencesFile;
        blob = stored;
        appFileLogger().warning(fallbackMessage(), reason);
    }

    void writeFailed(const SecretServiceError& e) {
        const QString reason = QString::fromUtf8(e.what());
        if (e.kind() == SecretServiceError::Kind::Refused) {
            if (!memoryOnly)
                appFileLogger().warning(
                    QStringLiteral("The desktop keyring refused the signed-in session: it is kept until the app "
                                   "quits"),
                    reason);
            memoryOnly = true;
            return;
        }
        appFileLogger().warning(fallbackMessage(), reason);
        place = Place::PreferencesFile;
        try {
            if (blob.isEmpty())
                file.clear();
            else
                file.save(blob);
        } catch (const std::exception& failure) {
            appFileLogger().error(QStringLiteral("Keeping the signed-in session failed"),
                                  QString::fromUtf8(failure.what()));
        }
    }

    void wakeIdleWaiters() {
        std::vector<std::coroutine_handle<>> waiting;
        waiting.swap(idleWaiters);
        for (std::coroutine_handle<> h : waiting) h.resume();
    }
};

namespace {

// Hands the newest wanted state to the keyring until nothing is left to write.
QCoro::Task<void> drain(std::shared_ptr<SessionKeyringStore::State> s) {
    while (s->dirty && s->place == Place::Keyring) {
        s->dirty = false;
        const std::optional<QByteArray> wanted = s->wanted;
        try {
            if (wanted)
                co_await s->secrets.write(s->key, *wanted);
            else
                co_await s->secrets.remove(s->key);
        } catch (const SecretServiceError& e) {
            s->writeFailed(e);
        }
    }
    s->writing = false;
    s->wakeIdleWaiters();
}

struct IdleAwaiter {
    SessionKeyringStore::State* state;
    bool await_ready() const noexcept { return !state->writing; }
    void await_suspend(std::coroutine_handle<> waiting) { state->idleWaiters.push_back(waiting); }
    void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<std::unique_ptr<SessionKeyringStore>> SessionKeyringStore::open(desktop::Preferences& preferences,
                                                                            QString key, QString serviceName) {
    auto s = std::make_shared<State>(preferences, key, serviceName);
    std::unique_ptr<SessionKeyringStore> store(new SessionKeyringStore(s));
    const QByteArray inFile = s->file.load();

    QString why;
    if (!desktop::SecretService::isRunning(&why)) {
        s->useFile(inFile, why);
        co_return store;
    }

    std::optional<QByteArray> inKeyring;
    std::optional<SecretServiceError> readError;
    try {
        inKeyring = co_await s->secrets.read(key);
    } catch (const SecretServiceError& e) {
        readError = e;
    }
    if (readError) {
        const QString reason = QString::fromUtf8(readError->what());
        if (readError->kind() != SecretServiceError::Kind::Refused || !inFile.isEmpty()) {
            s->useFile(inFile, reason);
        } else {
            s->place = Place::Keyring;
            appFileLogger().warning(QStringLiteral("The desktop keyring refused to give the signed-in session"),
                                    reason);
        }
        co_return store;
    }

    s->place = Place::Keyring;
    if (inKeyring && !inKeyring->isEmpty()) {
        s->blob = *inKeyring;
        // No copy of the secret stays in the clear.
        if (!inFile.isEmpty()) s->file.clear();
        co_return store;
    }
    if (inFile.isEmpty()) co_return store;

    std::optional<SecretServiceError> moveError;
    try {
        co_await s->secrets.write(key, inFile);
    } catch (const SecretServiceError& e) {
        moveError = e;
    }
    if (moveError) {
        s->useFile(inFile, QString::fromUtf8(moveError->what()));
        co_return store;
    }
    s->file.clear();
    s->blob = inFile;
    appFileLogger().info(QStringLiteral("Moved the signed-in session from the preferences file into the desktop "
                                        "keyring"));
    co_return store;
}

SessionKeyringStore::SessionKeyringStore(std::shared_ptr<State> state) : m_state(std::move(state)) {}

SessionKeyringStore::~SessionKeyringStore() = default;

SessionKeyringStore::Place SessionKeyringStore::place() const { return m_state->place; }

QString SessionKeyringStore::key() const { return m_state->key; }

QByteArray SessionKeyringStore::load() { return m_state->blob; }

void SessionKeyringStore::save(const QByteArray& blob) {
    State& s = *m_state;
    s.blob = blob;
    if (s.place == Place::PreferencesFile) {
        s.file.save(blob);
        return;
    }
    s.wanted = blob;
    s.dirty = true;
    if (s.memoryOnly || s.writing) return;
    s.writing = true;
    detachedWrite(drain(m_state), QStringLiteral("Keeping the signed-in session in the keyring"));
}

void SessionKeyringStore::clear() {
    State& s = *m_state;
    s.blob.clear();
    if (s.place == Place::PreferencesFile) {
        s.file.clear();
        return;
    }
    s.wanted.reset();
    s.dirty = true;
    if (s.writing) return;
    s.writing = true;
    detachedWrite(drain(m_state), QStringLiteral("Removing the signed-in session from the keyring"));
}

QCoro::Task<void> SessionKeyringStore::settled() {
    std::shared_ptr<State> s = m_state;
    IdleAwaiter awaiter{s.get()};
    co_await awaiter;
}

}  // namespace tamrivel
