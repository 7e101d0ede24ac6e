#include "platform/backend/endpoint.h"

#include <QHostAddress>
#include <QRegularExpression>

#include "platform/backend/errors.h"

namespace tamrivel::backend {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QString bare = host;
    if (bare.startsWith(u'[') && bare.endsWith(u']')) bare = bare.mid(1, bare.size() - 2);
    QHostAddress address;
    if (!address.setAddress(bare)) return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) return (v4 >> 24) == 127;
    return address.isLoopback();
}

QUrl checkedBaseUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (text.trimmed().isEmpty()) throw ConfigurationError("backend URL is empty");
    if (!url.isValid() || url.host().isEmpty())
        throw ConfigurationError("backend URL is not a valid absolute URL");
    if (!url.userInfo().isEmpty())
        throw ConfigurationError("backend URL must not carry user credentials");
    if (url.hasQuery() || url.hasFragment())
        throw ConfigurationError("backend URL must not carry a query or fragment");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http")) {
        if (!isLoopbackHost(url.host()))
            throw ConfigurationError(
                "backend URL must use https (plain http only for loopback addresses)");
    } else if (scheme != QLatin1String("https")) {
        throw ConfigurationError("backend URL must use https");
    }
    QUrl result = url;
    QString path = result.path();
    while (path.endsWith(u'/')) path.chop(1);
    result.setPath(path);
    return result;
}

QByteArray encodeQueryValue(const QString& value) {
    // QByteArray::toPercentEncoding leaves exactly the unreserved set alone.
    return value.toUtf8().toPercentEncoding();
}

QByteArray idFilter(const QString& id) {
    return "id=eq." + encodeQueryValue(id);
}

void checkIdentifier(const QString& name, const char* what) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!identifier.match(name).hasMatch())
        throw ConfigurationError(std::string(what) + " name is not a plain identifier");
}

QString sessionStorageKey(const QUrl& baseUrl) {
    const QString host = baseUrl.host();
    return QStringLiteral("sb-") + host.section(u'.', 0, 0) + QStringLiteral("-auth-token");
}

}  // namespace tamrivel::backend
