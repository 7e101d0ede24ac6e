#include "pages/feedback/feedback_entry.h"

#include "pages/feedback/feedback_page_state.h"
#include "services/auth_service.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
QString pageType() { return QStringLiteral("FeedbackPage"); }
}  // namespace

QCoro::Task<void> showFeedbackPage() {
    // The signed-in user's address, read once: signing in or out later changes nothing.
    auto* state = new FeedbackPageState(AuthService::instance().email().value_or(QString()));
    co_await Navigator::instance().push(pageType(), state);
}

}  // namespace tamrivel
