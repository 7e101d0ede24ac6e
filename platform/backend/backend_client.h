#pragma once

// The backend client as the app holds it: one network access manager, the
// authentication client and the REST client over the same base URL and key.

#include <QNetworkAccessManager>
#include <QObject>
#include <memory>

#include "platform/backend/auth_client.h"
#include "platform/backend/client_options.h"
#include "platform/backend/rest_client.h"

namespace tamrivel::backend {

class SessionStore;

class BackendClient : public QObject {
    Q_OBJECT
public:
    // Throws ConfigurationError for an unusable base URL or key. `store` must
    // outlive the client. The stored session is taken up at once.
    BackendClient(const ClientOptions& options, SessionStore* store, QObject* parent = nullptr);

    AuthClient* auth() { return m_auth.get(); }
    RestClient* rest() { return m_rest.get(); }

private:
    QNetworkAccessManager m_nam;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<RestClient> m_rest;
};

}  // namespace tamrivel::backend
