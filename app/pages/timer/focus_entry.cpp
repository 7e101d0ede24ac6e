#include "pages/timer/focus_entry.h"

#include "pages/timer/focus_session_page_state.h"
#include "services/focus/timer_page_data.h"
#include "services/settings/settings_values.h"
#include "utils/navigator.h"

namespace tamrivel::focus {

namespace {
// Outside the coroutines (GCC 12: see services/app_db.h).
QString focusPageType() { return QStringLiteral("FocusSessionPage"); }
}  // namespace

QCoro::Task<void> openFocusSessionPage(FocusSessionParams params, PageTransition transition) {
    co_await Navigator::instance().push(focusPageType(), new FocusSessionPageState(std::move(params)), transition);
}

QCoro::Task<void> startFocusSession(QPointer<QObject> context, std::optional<QString> flowerId,
                                    std::optional<QString> gardenId) {
    const auto stored = co_await TimerPageData::instance().loadSettings();
    if (!context) co_return;
    const auto params =
        FocusSessionParams::newSession(settings::TimerIntervals::fromSettings(stored), flowerId, gardenId);
    co_await openFocusSessionPage(params);
}

QCoro::Task<void> resumeFocusSession(QPointer<QObject> context, ActiveFocusSession session) {
    const auto stored = co_await TimerPageData::instance().loadSettings();
    if (!context) co_return;
    const auto params = FocusSessionParams::reopened(session, settings::TimerIntervals::fromSettings(stored));
    co_await openFocusSessionPage(params);
}

}  // namespace tamrivel::focus
