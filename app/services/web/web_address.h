#pragma once

// The addresses of the product's web services (the version manifest, the feedback
// endpoint): taken from the configuration, and used only when they are https, or
// plain http on a loopback host (the local stand-in server).

#include <QString>
#include <QUrl>

namespace tamrivel {

// An absolute https address with a host, or an http one whose host is loopback.
bool isSecureWebAddress(const QUrl& url);

// `path` on the configured `host` (a base address such as "https://example.app").
// Throws std::runtime_error when the host is empty ("<what> is not configured.") or
// not a secure web address as above ("<what> must be an https address.").
QUrl serviceAddress(const QString& host, const QString& path, const QString& what);

}  // namespace tamrivel
