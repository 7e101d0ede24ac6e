#pragma once

// The account for the account screens: password sign-in, registration with a display
// name, sign-in by an e-mailed code, password recovery by code, password and name
// changes, sign-out and account deletion, over the backend client. After every
// successful sign-in the device's signed-out rows are handed to the account.
//
// The session lives in the backend client (kept in the desktop keyring, or where
// there is none in the preferences file: SessionKeyringStore), the effective user id
// in UserStore; this class keeps neither. Backend errors reach the caller unchanged
// and are not logged here.
//
// A sign-in whose backend step succeeded counts as succeeded even when moving the
// device's rows to the account fails afterwards: the failure is logged, the outcome
// says so (the screens tell the user), the rows stay under the device id and the move
// is tried again at the next start while that account is signed in
// (retryDeferredClaim). UI thread only.

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "platform/backend/auth_client.h"
#include "platform/backend/client_options.h"
#include "platform/backend/session.h"
#include "platform/backend/session_store.h"
#include "services/user_store.h"

namespace tamrivel {

namespace backend {
class BackendClient;
}
namespace desktop {
class Preferences;
struct AppConfig;
}  // namespace desktop

class AnalyticsService;
class SessionKeyringStore;
class Texts;

// How a sign-in ended once the backend had signed the user in.
struct SignInOutcome {
    // The device's rows could not be moved to the account yet (see above).
    bool claimDeferred = false;
};

struct SignUpOutcome {
    // False while the address awaits confirmation (nothing else happened then).
    bool signedIn = false;
    bool claimDeferred = false;
};

// What a sign-in and a sign-out do to the local data (the garden repository's
// operations in the app).
struct LocalDataSteps {
    // Moves the rows of one user id to another; returns how many moved.
    std::function<QCoro::Task<int>(QString fromUserId, QString toUserId)> claimLocalData;
    // Gives the effective user exactly one default garden.
    std::function<QCoro::Task<void>()> flowerDefaultsIfEmpty;
};

// The steps over GardenRepository::instance().
LocalDataSteps gardenRepositorySteps();

class AuthService : public AccountSource {
    Q_OBJECT
public:
    // Over UserStore::instance(), AnalyticsService::instance() and the garden
    // repository; the user store follows it as its account source.
    static AuthService& instance();

    // `users` and `analytics` must outlive the service; `users` takes the service as
    // its account source.
    AuthService(UserStore& users, AnalyticsService& analytics, LocalDataSteps steps,
                QObject* parent = nullptr);
    ~AuthService() override;

    void setLocalDataSteps(LocalDataSteps steps) { m_steps = std::move(steps); }

    // Start-up: reads the kept session (keyring or preferences file) and creates the
    // backend client from the configuration's backend URL and publishable key. Never
    // fails: a failure is printed as "Supabase initialize failed: <error>" and the app
    // runs without account, sync and analytics.
    QCoro::Task<void> initialize();
    // The same with explicit options and session store. Returns whether the client
    // exists afterwards.
    bool initializeWith(const backend::ClientOptions& options, std::unique_ptr<backend::SessionStore> store);
    // Client options for a configuration; throws std::runtime_error without a
    // backend URL or key.
    static backend::ClientOptions clientOptions(const desktop::AppConfig& config);

    // The backend client exists.
    bool isAvailable() const { return m_client != nullptr; }
    // The backend client exists and holds a session.
    bool isSignedIn() const;
    // Null until initialize() created it.
    backend::BackendClient* client() const { return m_client.get(); }
    // Where the session is kept; null until initialize() created the client.
    backend::SessionStore* sessionStore() const { return m_store.get(); }

    std::optional<backend::User> currentUser() const;
    std::optional<QString> email() const;
    // "display_name" of the user data, trimmed; none when it is no text or blank.
    std::optional<QString> displayName() const;

    std::optional<QString> currentUserId() const override;

    QCoro::Task<SignInOutcome> signIn(QString email, QString password);
    QCoro::Task<SignUpOutcome> signUp(QString name, QString email, QString password);
    QCoro::Task<void> sendLoginCode(QString email);
    QCoro::Task<SignInOutcome> verifyLoginCode(QString email, QString code);
    QCoro::Task<void> sendPasswordResetCode(QString email);
    QCoro::Task<SignInOutcome> verifyRecoveryCode(QString email, QString code);
    QCoro::Task<void> updatePassword(QString password);
    QCoro::Task<void> updateDisplayName(QString name);
    // Forgets the local session first (the logout request is best effort), then
    // returns the effective id to the device id and repairs its default garden,
    // whatever became of the request.
    QCoro::Task<void> signOut();
    // The backend procedure "delete_account"; errors reach the caller.
    QCoro::Task<void> deleteAccount();

    // Start-up, once the database is open: moves the device's rows to the signed-in
    // account when an earlier sign-in could not. Failures are logged (the move is tried
    // again at the next start); a deferred move of an account that is no longer signed
    // in is dropped (its next sign-in moves the rows).
    QCoro::Task<void> retryDeferredClaim();

    // A code sign-in of an account created less than ten whole minutes from now
    // (either way) counts as a registration.
    static bool isNewAccount(const QString& createdAt, qint64 nowMs);

private:
    backend::AuthClient& requireAuth() const;
    // Hands the device's rows to the signed-in account and switches the effective id;
    // false when the rows could not be moved (logged, tried again at the next start).
    QCoro::Task<bool> activateAccount();
    void onAuthEvent(backend::AuthClient::Event event);

    UserStore& m_users;
    AnalyticsService& m_analytics;
    LocalDataSteps m_steps;
    std::unique_ptr<backend::SessionStore> m_store;
    std::unique_ptr<backend::BackendClient> m_client;
};

// A message for a failed account action in both languages.
struct AccountErrorText {
    QString english;
    QString chinese;
    QString in(bool chinese) const { return chinese ? this->chinese : english; }

    bool operator==(const AccountErrorText&) const = default;
};

// The words for a failed sign-in, registration, code or password action: fixed texts
// for the known codes of the authentication service, the error's own message for any
// other authentication error (a network failure included), and a fixed text for
// everything that is no authentication error.
AccountErrorText authErrorText(std::exception_ptr error);
QString authErrorMessage(std::exception_ptr error, bool chinese);
// In the language of `texts` (Chinese exactly when it is Chinese).
QString authErrorMessage(std::exception_ptr error, const Texts& texts);
// The words for a failed account deletion.
AccountErrorText deleteAccountErrorText(std::exception_ptr error);
QString deleteAccountErrorMessage(std::exception_ptr error, bool chinese);
QString deleteAccountErrorMessage(std::exception_ptr error, const Texts& texts);

}  // namespace tamrivel
