#pragma once

// The signed-in session and the user record as the authentication service
// sends them. The raw JSON is kept so that a stored session is written back
// exactly as it arrived.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace tamrivel::backend {

struct User {
    QString id;
    QString email;
    QJsonObject userMetadata;
    QString createdAt;                        // RFC 3339 text as sent
    std::optional<QString> emailConfirmedAt;  // present once the address is confirmed
    QJsonObject raw;

    // Throws std::invalid_argument when `o` is no user object (no text "id").
    static User fromJson(const QJsonObject& o);
};

struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    qint64 expiresIn = 0;
    std::optional<qint64> expiresAt;  // unix seconds
    User user;

    // True when `o` has access_token, refresh_token and expires_in (the
    // service's own test for a session).
    static bool looksLikeSession(const QJsonObject& o);
    // `nowSecs` fills expires_at when the answer has only expires_in. Throws
    // std::invalid_argument for anything that is no session.
    static Session fromJson(const QJsonObject& o, qint64 nowSecs);
    QJsonObject toJson() const;
};

}  // namespace tamrivel::backend
