#include "platform/backend/session.h"

#include <stdexcept>

namespace tamrivel::backend {

User User::fromJson(const QJsonObject& o) {
    const QJsonValue id = o.value(QLatin1String("id"));
    if (!id.isString() || id.toString().isEmpty())
        throw std::invalid_argument("user record without id");
    User user;
    user.id = id.toString();
    user.email = o.value(QLatin1String("email")).toString();
    user.userMetadata = o.value(QLatin1String("user_metadata")).toObject();
    user.createdAt = o.value(QLatin1String("created_at")).toString();
    const QJsonValue confirmed = o.value(QLatin1String("email_confirmed_at"));
    if (confirmed.isString() && !confirmed.toString().isEmpty())
        user.emailConfirmedAt = confirmed.toString();
    user.raw = o;
    return user;
}

bool Session::looksLikeSession(const QJsonObject& o) {
    return o.value(QLatin1String("access_token")).isString() &&
           o.value(QLatin1String("refresh_token")).isString() &&
           o.contains(QLatin1String("expires_in"));
}

Session Session::fromJson(const QJsonObject& o, qint64 nowSecs) {
    if (!looksLikeSession(o)) throw std::invalid_argument("answer is no session");
    Session s;
    s.accessToken = o.value(QLatin1String("access_token")).toString();
    s.refreshToken = o.value(QLatin1String("refresh_token")).toString();
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty())
        throw std::invalid_argument("session without tokens");
    s.tokenType = o.value(QLatin1String("token_type")).toString(QStringLiteral("bearer"));
    s.expiresIn = o.value(QLatin1String("expires_in")).toVariant().toLongLong();
    const QJsonValue at = o.value(QLatin1String("expires_at"));
    if (at.isDouble())
        s.expiresAt = static_cast<qint64>(at.toDouble());
    else if (s.expiresIn > 0)
        s.expiresAt = nowSecs + s.expiresIn;
    s.user = User::fromJson(o.value(QLatin1String("user")).toObject());
    return s;
}

QJsonObject Session::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("access_token"), accessToken);
    o.insert(QStringLiteral("token_type"), tokenType);
    o.insert(QStringLiteral("expires_in"), static_cast<double>(expiresIn));
    if (expiresAt) o.insert(QStringLiteral("expires_at"), static_cast<double>(*expiresAt));
    o.insert(QStringLiteral("refresh_token"), refreshToken);
    o.insert(QStringLiteral("user"), user.raw);
    return o;
}

}  // namespace tamrivel::backend
