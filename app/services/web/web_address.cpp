#include "services/web/web_address.h"

#include <stdexcept>

#include "platform/backend/endpoint.h"

namespace tamrivel {

bool isSecureWebAddress(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && backend::isLoopbackHost(url.host());
}

QUrl serviceAddress(const QString& host, const QString& path, const QString& what) {
    const QString base = host.trimmed();
    if (base.isEmpty()) throw std::runtime_error((what + QStringLiteral(" is not configured.")).toStdString());
    QUrl url(base, QUrl::StrictMode);
    if (!isSecureWebAddress(url) || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        throw std::runtime_error((what + QStringLiteral(" must be an https address.")).toStdString());
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    url.setPath(prefix + path);
    return url;
}

}  // namespace tamrivel
