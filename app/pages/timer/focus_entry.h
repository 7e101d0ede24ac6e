#pragma once

// Opening the focus session page: from the timer page with its own values
// (openFocusSessionPage), from a flower or a garden (startFocusSession), or for a session
// that start-up handed back (resumeFocusSession). The last two read the stored
// intervals as they are (no range check).

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "models/active_focus_session.h"
#include "services/focus/running_focus_session.h"
#include "utils/navigator.h"

namespace tamrivel::focus {

// Pushes the full-window session page for `params`; completes when the page leaves
// the navigator (closed, or replaced by the break and that closed).
QCoro::Task<void> openFocusSessionPage(FocusSessionParams params,
                                       PageTransition transition = PageTransition::Standard);

// Completes when the pushed page leaves the navigator (closed or replaced by the
// break). Does nothing when `context` is gone by the time the settings are read.
QCoro::Task<void> startFocusSession(QPointer<QObject> context, std::optional<QString> flowerId,
                                    std::optional<QString> gardenId);
QCoro::Task<void> resumeFocusSession(QPointer<QObject> context, ActiveFocusSession session);

}  // namespace tamrivel::focus
