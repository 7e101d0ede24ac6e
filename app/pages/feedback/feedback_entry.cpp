#include "pages/feedback/feedback_entry.h"

namespace tamrivel {

// The page itself comes with the feedback service.
QCoro::Task<void> showFeedbackPage() { co_return; }

}  // namespace tamrivel
