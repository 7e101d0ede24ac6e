#include "platform/backend/error_decoding.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tamrivel::backend {

namespace {

std::optional<QJsonObject> jsonObject(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

QString firstText(const QJsonObject& o, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString()) return v.toString();
    }
    return {};
}

bool apiVersionAtLeast2024(const QByteArray& header) {
    const QDate date = QDate::fromString(QString::fromLatin1(header.trimmed()), Qt::ISODate);
    return date.isValid() && date >= QDate(2024, 1, 1);
}

QString fallbackMessage(int status) {
    return QStringLiteral("Unexpected answer from the server (HTTP %1)").arg(status);
}

}  // namespace

AuthError decodeAuthError(int status, const QByteArray& apiVersionHeader, const QByteArray& body) {
    const std::optional<QJsonObject> json = jsonObject(body);
    QString message =
        json ? firstText(*json, {"msg", "message", "error_description", "error"}) : QString();
    if (message.isEmpty()) message = fallbackMessage(status);
    if (status >= 500 || !json) return AuthError(message, QString(), status);

    QString code;
    const QJsonValue codeValue = json->value(QLatin1String("code"));
    const QJsonValue errorCode = json->value(QLatin1String("error_code"));
    if (apiVersionAtLeast2024(apiVersionHeader) && codeValue.isString())
        code = codeValue.toString();
    else if (errorCode.isString())
        code = errorCode.toString();

    QStringList reasons;
    bool reasonsValid = false;
    const QJsonValue reasonValues =
        json->value(QLatin1String("weak_password")).toObject().value(QLatin1String("reasons"));
    if (reasonValues.isArray() && !reasonValues.toArray().isEmpty()) {
        reasonsValid = true;
        for (const QJsonValue& r : reasonValues.toArray()) {
            if (!r.isString())
                reasonsValid = false;
            else
                reasons << r.toString();
        }
    }
    if (!reasonsValid) reasons.clear();
    // The legacy shape names a weak password only through its reasons.
    if (code.isEmpty() && reasonsValid) code = QStringLiteral("weak_password");
    return AuthError(message, code, status, reasons);
}

RestError decodeRestError(int status, const QByteArray& body) {
    const std::optional<QJsonObject> json = jsonObject(body);
    if (!json) return RestError(fallbackMessage(status), QString(), status, QString(), QString());
    QString message = firstText(*json, {"message", "msg", "error_description", "error"});
    if (message.isEmpty()) message = fallbackMessage(status);
    const QString details = firstText(*json, {"details"});
    const QString hint = firstText(*json, {"hint"});
    QString code;
    if (status < 500) code = firstText(*json, {"code"});
    return RestError(message, code, status, details, hint);
}

}  // namespace tamrivel::backend
