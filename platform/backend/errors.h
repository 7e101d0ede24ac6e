#pragma once

// Errors of the backend client. Every text here comes from the server's own
// message or from the transport's description of a failure; request headers,
// tokens and passwords are never part of one.
//
// BackendError is a virtual base so that a transport failure during an
// authentication call can be both an AuthError (the account screens show its
// text) and a NetworkError (callers that retry on transport failures see it).

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tamrivel::backend {

class BackendError : public std::runtime_error {
public:
    BackendError(const QString& message, const QString& code, int status);
    QString message() const { return m_message; }
    // Error code of the server; empty for transport failures and 5xx answers.
    QString code() const { return m_code; }
    // HTTP status; 0 when no answer arrived.
    int status() const { return m_status; }

private:
    QString m_message;
    QString m_code;
    int m_status;
};

// An answer of the authentication service that is an error (or a transport
// failure while talking to it, see AuthNetworkError).
class AuthError : public virtual BackendError {
public:
    AuthError(const QString& message, const QString& code, int status,
              QStringList weakPasswordReasons = {});
    // For "weak_password": which rules the password failed ("length", "characters", "pwned").
    QStringList weakPasswordReasons() const { return m_reasons; }

private:
    QStringList m_reasons;
};

// The call needs a signed-in session and there is none (no request was sent).
AuthError sessionMissingError();

// An answer of the REST service that is an error.
class RestError : public virtual BackendError {
public:
    RestError(const QString& message, const QString& code, int status, const QString& details,
              const QString& hint);
    QString details() const { return m_details; }
    QString hint() const { return m_hint; }

private:
    QString m_details;
    QString m_hint;
};

// No answer: connection refused or reset, name lookup failed, TLS failure.
class NetworkError : public virtual BackendError {
public:
    explicit NetworkError(const QString& message);
};

// No answer within the request's time-out.
class TimeoutError : public NetworkError {
public:
    explicit TimeoutError(const QString& message);
};

// Transport failures of authentication calls are authentication errors without
// a code, as the account screens expect.
class AuthNetworkError : public AuthError, public NetworkError {
public:
    explicit AuthNetworkError(const QString& message);
};

class AuthTimeoutError : public AuthError, public TimeoutError {
public:
    explicit AuthTimeoutError(const QString& message);
};

// The caller gave an unusable base URL, key, table or procedure name.
class ConfigurationError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace tamrivel::backend
