#pragma once

// The account for the account screens: password sign-in, registration with a display
// name, sign-in by an e-mailed code, password recovery by code, password and name
// changes, sign-out and account deletion, over the backend client. After every
// successful sign-in the device's signed-out rows are handed to the account.
//
// The session lives in the backend client (kept in the preferences file), the
// effective user id in UserStore; this class keeps neither. Backend errors reach
// the caller unchanged and are not logged here. UI thread only.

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
class SessionPreferencesStore;
class Texts;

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

    // Start-up: creates the backend client from the configuration's backend URL and
    // publishable key, with the session kept in the app's preferences. Never fails:
    // a failure is printed as "Supabase initialize failed: <error>" and the app runs
    // without account, sync and analytics.
    QCoro::Task<void> initialize();
    // The same with explicit options and preferences file (which must outlive the
    // service). Returns whether the client exists afterwards.
    bool initializeWith(const backend::ClientOptions& options, desktop::Preferences& preferences);
    // Client options for a configuration; throws std::runtime_error without a
    // backend URL or key.
    static backend::ClientOptions clientOptions(const desktop::AppConfig& config);

    // The backend client exists.
    bool isAvailable() const { return m_client != nullptr; }
    // The backend client exists and holds a session.
    bool isSignedIn() const;
    // Null until initialize() created it.
    backend::BackendClient* client() const { return m_client.get(); }

    std::optional<backend::User> currentUser() const;
    std::optional<QString> email() const;
    // "display_name" of the user data, trimmed; none when it is no text or blank.
    std::optional<QString> displayName() const;

    std::optional<QString> currentUserId() const override;

    QCoro::Task<void> signIn(QString email, QString password);
    // True when the backend signed the user in; false while the address awaits
    // confirmation (nothing else happens then).
    QCoro::Task<bool> signUp(QString name, QString email, QString password);
    QCoro::Task<void> sendLoginCode(QString email);
    QCoro::Task<void> verifyLoginCode(QString email, QString code);
    QCoro::Task<void> sendPasswordResetCode(QString email);
    QCoro::Task<void> verifyRecoveryCode(QString email, QString code);
    QCoro::Task<void> updatePassword(QString password);
    QCoro::Task<void> updateDisplayName(QString name);
    // Forgets the local session first (the logout request is best effort), then
    // returns the effective id to the device id and repairs its default garden,
    // whatever became of the request.
    QCoro::Task<void> signOut();
    // The backend procedure "delete_account"; errors reach the caller.
    QCoro::Task<void> deleteAccount();

    // A code sign-in of an account created less than ten whole minutes from now
    // (either way) counts as a registration.
    static bool isNewAccount(const QString& createdAt, qint64 nowMs);

private:
    backend::AuthClient& requireAuth() const;
    QCoro::Task<void> activateAccount();
    void onAuthEvent(backend::AuthClient::Event event);

    UserStore& m_users;
    AnalyticsService& m_analytics;
    LocalDataSteps m_steps;
    std::unique_ptr<SessionPreferencesStore> m_store;
    std::unique_ptr<backend::BackendClient> m_client;
};

// A message for a failed account action in both languages.
struct AccountErrorText {
    QString english;
    QString chinese;
    QString in(bool chinese) const { return chinese ? this->chinese : english; }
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
