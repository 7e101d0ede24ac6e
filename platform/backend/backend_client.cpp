#include "platform/backend/backend_client.h"

namespace tamrivel::backend {

BackendClient::BackendClient(const ClientOptions& options, SessionStore* store, QObject* parent)
    : QObject(parent),
      m_auth(std::make_unique<AuthClient>(&m_nam, options, store)),
      m_rest(std::make_unique<RestClient>(&m_nam, options, m_auth.get())) {
    m_auth->restoreSession();
}

}  // namespace tamrivel::backend
