#pragma once

// Client of the hosted authentication service (/auth/v1): sign-up, password
// sign-in, e-mail codes, recovery, user update, sign-out, and the session it
// keeps, persists and refreshes before the access token runs out.
//
// UI thread only. Errors are thrown as AuthError (AuthNetworkError and
// AuthTimeoutError when no answer came).

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

#include "platform/backend/client_options.h"
#include "platform/backend/http_transport.h"
#include "platform/backend/session.h"
#include "platform/clock/clock.h"

class QNetworkAccessManager;

namespace tamrivel::backend {

namespace detail {
class RefreshFlight;
}
class SessionStore;

struct SignUpResult {
    // Present when the service signed the user in at once; absent while the
    // address awaits confirmation.
    std::optional<Session> session;
    std::optional<User> user;
};

struct UserUpdate {
    std::optional<QString> password;
    // Merged into the user data key by key; a key set to null is removed.
    std::optional<QJsonObject> data;
};

class AuthClient : public QObject {
    Q_OBJECT
public:
    enum class Event { SignedIn, SignedOut, TokenRefreshed, UserUpdated, PasswordRecovery };
    Q_ENUM(Event)
    enum class OtpType { Email, Signup, Recovery, MagicLink };
    enum class LogoutScope { Global, Local, Others };

    // Throws ConfigurationError for a base URL that is not https (or loopback
    // http) or an empty key. `store` must outlive the client.
    AuthClient(QNetworkAccessManager* nam, const ClientOptions& options, SessionStore* store,
               QObject* parent = nullptr);
    ~AuthClient() override;

    // Takes up the stored session, if any (no event); a session that is due is
    // refreshed in the background. An unreadable blob is dropped.
    void restoreSession();

    const std::optional<Session>& session() const { return m_session; }
    bool isSignedIn() const { return m_session.has_value(); }
    std::optional<User> currentUser() const;

    QCoro::Task<SignUpResult> signUp(QString email, QString password, QJsonObject data = {});
    QCoro::Task<Session> signInWithPassword(QString email, QString password);
    // Mails a one-time code; with `createUser` an unknown address gets an account.
    QCoro::Task<void> sendEmailCode(QString email, bool createUser = true, QJsonObject data = {});
    // Signs in; a recovery code reports PasswordRecovery instead of SignedIn.
    QCoro::Task<Session> verifyEmailCode(QString email, QString code, OtpType type);
    QCoro::Task<void> sendRecoveryCode(QString email);
    // Both end the local session (SignedOut) when the service answers that it no longer
    // knows it ("session_not_found": signed out everywhere from another device); the error
    // still reaches the caller.
    QCoro::Task<User> updateUser(UserUpdate update);
    QCoro::Task<User> fetchUser();
    // Global and local: the local session is forgotten first (SignedOut), the
    // request is best effort. Others: keeps this session, errors reach the caller.
    QCoro::Task<void> signOut(LogoutScope scope = LogoutScope::Global);

    // One refresh at a time: concurrent callers share the request in flight. A
    // refusal by the service drops the session (SignedOut) and rethrows.
    QCoro::Task<Session> refreshSession();
    // The session with an access token that is not due, refreshing first when it
    // is; none when signed out. When a due refresh fails for want of an answer,
    // a token that has not yet expired is still handed out.
    QCoro::Task<std::optional<Session>> validSession();

    QUrl baseUrl() const { return m_base; }
    QString apiKey() const { return m_apiKey; }

signals:
    void authStateChanged(tamrivel::backend::AuthClient::Event event);

private:
    QCoro::Task<HttpResponse> call(QByteArray method, QString path, QByteArray query,
                                   std::optional<QJsonObject> body, QString bearer,
                                   std::chrono::milliseconds timeout);
    // GET or PUT /user with the session's access token.
    QCoro::Task<HttpResponse> userCall(QByteArray method, std::optional<QJsonObject> body);
    QCoro::Task<Session> signInCall(QString path, QByteArray query, QJsonObject body, Event event);
    QCoro::Task<void> runRefresh(std::shared_ptr<detail::RefreshFlight> flight,
                                 QString refreshToken, quint64 generation);
    QCoro::Task<void> refreshQuietly();
    Session parseSession(const QByteArray& body) const;
    void adoptSession(const Session& session, Event event);
    void dropSession();
    void onTick();
    bool isDue(const Session& s) const;
    bool isExpired(const Session& s) const;
    qint64 nowSecs() const;

    QNetworkAccessManager* m_nam;
    ClientOptions m_options;
    // The options' clock, or the process-wide one at each use.
    tamrivel::Clock& clock() const { return m_clock ? *m_clock : tamrivel::Clock::instance(); }
    tamrivel::Clock* m_clock;
    SessionStore* m_store;
    QUrl m_base;
    QString m_apiKey;
    std::optional<Session> m_session;
    quint64 m_generation = 0;  // changes whenever the session is replaced or dropped
    std::shared_ptr<detail::RefreshFlight> m_flight;
    tamrivel::TimerHandle m_tick;
};

}  // namespace tamrivel::backend
