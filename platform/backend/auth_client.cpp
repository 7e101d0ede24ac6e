#include "platform/backend/auth_client.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QPointer>

#include "platform/backend/endpoint.h"
#include "platform/backend/error_decoding.h"
#include "platform/backend/errors.h"
#include "platform/backend/session_store.h"

namespace tamrivel::backend {

namespace detail {

// The one refresh request in flight and its outcome, shared by every caller
// that asked for a refresh meanwhile.
class RefreshFlight : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<Session> session;
    std::exception_ptr error;
signals:
    void finished();
};

}  // namespace detail

using detail::RefreshFlight;

namespace {

QByteArray otpTypeName(AuthClient::OtpType type) {
    switch (type) {
        case AuthClient::OtpType::Email:
            return "email";
        case AuthClient::OtpType::Signup:
            return "signup";
        case AuthClient::OtpType::Recovery:
            return "recovery";
        case AuthClient::OtpType::MagicLink:
            return "magiclink";
    }
    return "email";
}

QByteArray scopeName(AuthClient::LogoutScope scope) {
    switch (scope) {
        case AuthClient::LogoutScope::Global:
            return "global";
        case AuthClient::LogoutScope::Local:
            return "local";
        case AuthClient::LogoutScope::Others:
            return "others";
    }
    return "global";
}

QJsonObject bodyObject(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        throw AuthError(QStringLiteral("The sign-in service sent an unreadable answer"), QString(),
                        200);
    return doc.object();
}

User parseUser(const QJsonObject& o) {
    try {
        return User::fromJson(o);
    } catch (const std::invalid_argument&) {
        throw AuthError(QStringLiteral("The sign-in service sent an unreadable user record"),
                        QString(), 200);
    }
}

}  // namespace

AuthClient::AuthClient(QNetworkAccessManager* nam, const ClientOptions& options,
                       SessionStore* store, QObject* parent)
    : QObject(parent),
      m_nam(nam),
      m_options(options),
      m_clock(options.clock),
      m_store(store),
      m_base(checkedBaseUrl(options.baseUrl)),
      m_apiKey(options.apiKey.trimmed()) {
    if (m_apiKey.isEmpty()) throw ConfigurationError("backend publishable key is empty");
    if (!m_store) throw ConfigurationError("no session store");
}

AuthClient::~AuthClient() = default;

qint64 AuthClient::nowSecs() const {
    return clock().nowMs() / 1000;
}

bool AuthClient::isDue(const Session& s) const {
    if (!s.expiresAt) return false;
    return *s.expiresAt * 1000 - clock().nowMs() <
           std::chrono::milliseconds(m_options.refreshMargin).count();
}

bool AuthClient::isExpired(const Session& s) const {
    return s.expiresAt && *s.expiresAt * 1000 <= clock().nowMs();
}

std::optional<User> AuthClient::currentUser() const {
    if (!m_session) return std::nullopt;
    return m_session->user;
}

void AuthClient::restoreSession() {
    QByteArray blob;
    try {
        blob = m_store->load();
    } catch (const std::exception&) {
        return;  // nothing readable: signed out
    }
    if (blob.isEmpty()) return;
    const QJsonDocument doc = QJsonDocument::fromJson(blob);
    try {
        if (!doc.isObject()) throw std::invalid_argument("not an object");
        m_session = Session::fromJson(doc.object(), nowSecs());
    } catch (const std::exception&) {
        try {
            m_store->clear();
        } catch (const std::exception&) {
        }
        return;
    }
    m_tick = clock().periodic(int(m_options.autoRefreshTick.count()), [this] { onTick(); });
    if (isDue(*m_session)) refreshQuietly();
}

Session AuthClient::parseSession(const QByteArray& body) const {
    try {
        return Session::fromJson(bodyObject(body), nowSecs());
    } catch (const std::invalid_argument&) {
        throw AuthError(QStringLiteral("The sign-in service sent an unreadable session"), QString(),
                        200);
    }
}

void AuthClient::adoptSession(const Session& session, Event event) {
    // Stored before it is used, so a session the app holds is one it keeps.
    m_store->save(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
    if (event != Event::TokenRefreshed && event != Event::UserUpdated) ++m_generation;
    m_session = session;
    if (!m_tick.active())
        m_tick = clock().periodic(int(m_options.autoRefreshTick.count()), [this] { onTick(); });
    emit authStateChanged(event);
}

void AuthClient::dropSession() {
    if (!m_session) return;
    ++m_generation;
    m_session.reset();
    m_tick.cancel();
    try {
        m_store->clear();
    } catch (const std::exception&) {
        // The event still goes out: the app must not act as signed in.
    }
    emit authStateChanged(Event::SignedOut);
}

void AuthClient::onTick() {
    if (m_session && isDue(*m_session) && !m_flight) refreshQuietly();
}

QCoro::Task<HttpResponse> AuthClient::call(QByteArray method, QString path, QByteArray query,
                                           std::optional<QJsonObject> body, QString bearer,
                                           std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.method = method;
    QUrl url = m_base;
    url.setPath(m_base.path() + QStringLiteral("/auth/v1") + path);
    if (!query.isEmpty()) url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    request.url = url;
    request.headers = {
        {"apikey", m_apiKey.toUtf8()},
        {"Authorization", "Bearer " + (bearer.isEmpty() ? m_apiKey : bearer).toUtf8()},
        {"X-Supabase-Api-Version", kAuthApiVersion},
        {"Accept", "application/json"},
    };
    if (method != "GET") {
        request.headers.append(
            {QByteArray("Content-Type"), QByteArray("application/json;charset=UTF-8")});
        request.hasBody = true;
        if (body) request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    HttpResponse response = co_await sendHttp(m_nam, clock(), request, timeout);
    if (response.failure == HttpResponse::Failure::Timeout)
        throw AuthTimeoutError(response.failureText);
    if (response.failure == HttpResponse::Failure::Network)
        throw AuthNetworkError(response.failureText);
    if (response.status < 200 || response.status > 299)
        throw decodeAuthError(response.status, response.header("X-Supabase-Api-Version"),
                              response.body);
    co_return response;
}

QCoro::Task<Session> AuthClient::signInCall(QString path, QByteArray query, QJsonObject body,
                                            Event event) {
    QPointer<AuthClient> self(this);
    const HttpResponse response = co_await call(QByteArrayLiteral("POST"), path, query, body,
                                                QString(), m_options.requestTimeout);
    if (!self) throw sessionMissingError();
    Session session = parseSession(response.body);
    adoptSession(session, event);
    co_return session;
}

QCoro::Task<SignUpResult> AuthClient::signUp(QString email, QString password, QJsonObject data) {
    QPointer<AuthClient> self(this);
    const QJsonObject body{{"email", email},
                           {"password", password},
                           {"data", data},
                           {"code_challenge", QJsonValue::Null},
                           {"code_challenge_method", QJsonValue::Null}};
    const HttpResponse response =
        co_await call(QByteArrayLiteral("POST"), QStringLiteral("/signup"), QByteArray(), body,
                      QString(), m_options.requestTimeout);
    if (!self) throw sessionMissingError();
    const QJsonObject o = bodyObject(response.body);
    SignUpResult result;
    if (Session::looksLikeSession(o)) {
        result.session = parseSession(response.body);
        result.user = result.session->user;
        adoptSession(*result.session, Event::SignedIn);
    } else if (o.value(QLatin1String("user")).isObject()) {
        result.user = parseUser(o.value(QLatin1String("user")).toObject());
    } else if (o.value(QLatin1String("id")).isString()) {
        result.user = parseUser(o);
    }
    co_return result;
}

QCoro::Task<Session> AuthClient::signInWithPassword(QString email, QString password) {
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    co_return co_await signInCall(QStringLiteral("/token"),
                                  QByteArrayLiteral("grant_type=password"), body, Event::SignedIn);
}

QCoro::Task<void> AuthClient::sendEmailCode(QString email, bool createUser, QJsonObject data) {
    const QJsonObject body{{"email", email},
                           {"data", data},
                           {"create_user", createUser},
                           {"code_challenge", QJsonValue::Null},
                           {"code_challenge_method", QJsonValue::Null}};
    co_await call(QByteArrayLiteral("POST"), QStringLiteral("/otp"), QByteArray(), body, QString(),
                  m_options.requestTimeout);
}

QCoro::Task<Session> AuthClient::verifyEmailCode(QString email, QString code, OtpType type) {
    const QJsonObject body{
        {"type", QString::fromLatin1(otpTypeName(type))}, {"email", email}, {"token", code}};
    co_return co_await signInCall(
        QStringLiteral("/verify"), QByteArray(), body,
        type == OtpType::Recovery ? Event::PasswordRecovery : Event::SignedIn);
}

QCoro::Task<void> AuthClient::sendRecoveryCode(QString email) {
    const QJsonObject body{{"email", email},
                           {"code_challenge", QJsonValue::Null},
                           {"code_challenge_method", QJsonValue::Null}};
    co_await call(QByteArrayLiteral("POST"), QStringLiteral("/recover"), QByteArray(), body,
                  QString(), m_options.requestTimeout);
}

QCoro::Task<HttpResponse> AuthClient::userCall(QByteArray method, std::optional<QJsonObject> body) {
    QPointer<AuthClient> self(this);
    const std::optional<Session> session = co_await validSession();
    if (!self || !session) throw sessionMissingError();
    const quint64 generation = m_generation;
    try {
        co_return co_await call(method, QStringLiteral("/user"), QByteArray(), body, session->accessToken,
                                m_options.requestTimeout);
    } catch (const AuthError& e) {
        // The session was ended elsewhere (a sign-out of every session on another device):
        // it is over here too.
        if (self && e.code() == QLatin1String("session_not_found") && generation == m_generation) dropSession();
        throw;
    }
}

QCoro::Task<User> AuthClient::updateUser(UserUpdate update) {
    QPointer<AuthClient> self(this);
    QJsonObject body;
    if (update.password) body.insert(QStringLiteral("password"), *update.password);
    if (update.data) body.insert(QStringLiteral("data"), *update.data);
    const HttpResponse response = co_await userCall(QByteArrayLiteral("PUT"), body);
    if (!self) throw sessionMissingError();
    const User user = parseUser(bodyObject(response.body));
    // Only when the session is still the one the update was made with.
    if (m_session && m_session->user.id == user.id) {
        Session updated = *m_session;
        updated.user = user;
        adoptSession(updated, Event::UserUpdated);
    }
    co_return user;
}

QCoro::Task<User> AuthClient::fetchUser() {
    const HttpResponse response = co_await userCall(QByteArrayLiteral("GET"), std::nullopt);
    co_return parseUser(bodyObject(response.body));
}

QCoro::Task<void> AuthClient::signOut(LogoutScope scope) {
    QPointer<AuthClient> self(this);
    const QByteArray query = "scope=" + scopeName(scope);
    if (scope == LogoutScope::Others) {
        const std::optional<Session> session = co_await validSession();
        if (!self || !session) throw sessionMissingError();
        co_await call(QByteArrayLiteral("POST"), QStringLiteral("/logout"), query, std::nullopt,
                      session->accessToken, m_options.requestTimeout);
        co_return;
    }
    if (!m_session) co_return;
    const QString token = m_session->accessToken;
    dropSession();
    try {
        co_await call(QByteArrayLiteral("POST"), QStringLiteral("/logout"), query, std::nullopt,
                      token, m_options.requestTimeout);
    } catch (const BackendError&) {
        // Best effort: the local session is gone either way.
    }
}

QCoro::Task<Session> AuthClient::refreshSession() {
    if (!m_session) throw sessionMissingError();
    std::shared_ptr<RefreshFlight> flight = m_flight;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        m_flight = flight;
        runRefresh(flight, m_session->refreshToken, m_generation);
    }
    if (!flight->done) co_await qCoro(flight.get(), &RefreshFlight::finished);
    if (flight->error) std::rethrow_exception(flight->error);
    // Copies: QCoro moves from any lvalue handed to co_return.
    co_return Session(*flight->session);
}

QCoro::Task<void> AuthClient::runRefresh(std::shared_ptr<RefreshFlight> flight,
                                         QString refreshToken, quint64 generation) {
    QPointer<AuthClient> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("refresh_token"), refreshToken);
    try {
        const HttpResponse response =
            co_await call(QByteArrayLiteral("POST"), QStringLiteral("/token"),
                          QByteArrayLiteral("grant_type=refresh_token"), body, QString(),
                          m_options.refreshTimeout);
        if (!self) throw sessionMissingError();
        const Session session = parseSession(response.body);
        if (generation != m_generation) {
            // Signed out or in again meanwhile: this answer belongs to the old session.
            if (!m_session) throw sessionMissingError();
            flight->session = m_session;
        } else {
            // The old refresh token is spent now; the new one must be kept.
            adoptSession(session, Event::TokenRefreshed);
            flight->session = session;
        }
    } catch (const AuthError& e) {
        flight->error = std::current_exception();
        const bool refused = e.status() == 400 || e.status() == 401;
        if (self && refused && generation == m_generation) {
            if (self->m_flight == flight) self->m_flight.reset();
            dropSession();
        }
    } catch (const std::exception&) {
        flight->error = std::current_exception();
    }
    if (self && self->m_flight == flight) self->m_flight.reset();
    flight->done = true;
    emit flight->finished();
}

QCoro::Task<void> AuthClient::refreshQuietly() {
    try {
        co_await refreshSession();
    } catch (const std::exception&) {
        // Tried again at the next tick or the next request.
    }
}

QCoro::Task<std::optional<Session>> AuthClient::validSession() {
    QPointer<AuthClient> self(this);
    if (!m_session) co_return std::nullopt;
    if (!isDue(*m_session)) co_return std::optional<Session>(m_session);
    try {
        co_return co_await refreshSession();
    } catch (const AuthError& e) {
        // No answer, a server failure or a rate limit leaves a token that has
        // not expired usable; a refusal has dropped the session already.
        if (!self || !m_session || isExpired(*m_session) || e.status() == 400 || e.status() == 401)
            throw;
        co_return std::optional<Session>(m_session);
    }
}

}  // namespace tamrivel::backend

#include "auth_client.moc"
