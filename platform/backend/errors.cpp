#include "platform/backend/errors.h"

namespace tamrivel::backend {

BackendError::BackendError(const QString& message, const QString& code, int status)
    : std::runtime_error(message.toStdString()),
      m_message(message),
      m_code(code),
      m_status(status) {}

AuthError::AuthError(const QString& message, const QString& code, int status,
                     QStringList weakPasswordReasons)
    : BackendError(message, code, status), m_reasons(std::move(weakPasswordReasons)) {}

AuthError sessionMissingError() {
    return AuthError(QStringLiteral("Auth session missing"), QString(), 0);
}

RestError::RestError(const QString& message, const QString& code, int status,
                     const QString& details, const QString& hint)
    : BackendError(message, code, status), m_details(details), m_hint(hint) {}

NetworkError::NetworkError(const QString& message) : BackendError(message, QString(), 0) {}

TimeoutError::TimeoutError(const QString& message)
    : BackendError(message, QString(), 0), NetworkError(message) {}

AuthNetworkError::AuthNetworkError(const QString& message)
    : BackendError(message, QString(), 0),
      AuthError(message, QString(), 0),
      NetworkError(message) {}

AuthTimeoutError::AuthTimeoutError(const QString& message)
    : BackendError(message, QString(), 0),
      AuthError(message, QString(), 0),
      TimeoutError(message) {}

}  // namespace tamrivel::backend
