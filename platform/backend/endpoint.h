#pragma once

// Checks and pieces of the URLs the client sends requests to.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tamrivel::backend {

// The backend's base URL as the configuration gives it (e.g.
// "https://abc.example.co"), checked: https, or plain http for a loopback host
// only (127.0.0.0/8, ::1, localhost). Anything else throws ConfigurationError
// before a request is made. Trailing slashes are dropped.
QUrl checkedBaseUrl(const QString& url);

// 127.0.0.0/8, ::1 (also IPv4-mapped), or the name "localhost".
bool isLoopbackHost(const QString& host);

// The value as one percent-encoded query component: everything outside
// A-Z a-z 0-9 - . _ ~ is encoded, so '&', '=', '+', ',' and '(' cannot change
// the filter.
QByteArray encodeQueryValue(const QString& value);

// "id=eq.<value>" with the value percent-encoded.
QByteArray idFilter(const QString& id);

// Table and procedure names go into the path; only plain identifiers are accepted
// (throws ConfigurationError).
void checkIdentifier(const QString& name, const char* what);

// Preferences key of the stored session: "sb-" + first label of the host + "-auth-token".
QString sessionStorageKey(const QUrl& baseUrl);

}  // namespace tamrivel::backend
