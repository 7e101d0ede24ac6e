#pragma once

// Opening a focus session from elsewhere: a flower or a garden (startFocusSession),
// or a session that start-up handed back (resumeFocusSession). Both read the stored
// intervals as they are (no range check) and push the full-window session page.

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "models/active_focus_session.h"
#include "services/focus/running_focus_session.h"

namespace tamrivel::focus {

// Completes when the pushed page leaves the navigator (closed or replaced by the
// break). Does nothing when `context` is gone by the time the settings are read.
QCoro::Task<void> startFocusSession(QPointer<QObject> context, std::optional<QString> flowerId,
                                    std::optional<QString> gardenId);
QCoro::Task<void> resumeFocusSession(QPointer<QObject> context, ActiveFocusSession session);

}  // namespace tamrivel::focus
