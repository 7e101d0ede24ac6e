#include "models/focus_session.h"

#include "models/row.h"

namespace tamrivel {

namespace {
constexpr const char* kTable = "focus_sessions";
}

FocusSession FocusSession::fromMap(const QVariantMap& r) {
    FocusSession s;
    s.id = row::optionalText(r, QStringLiteral("id"));
    s.gardenId = row::optionalText(r, QStringLiteral("garden_id"));
    s.flowerId = row::optionalText(r, QStringLiteral("flower_id"));
    s.completedAt = row::requiredTime(r, QStringLiteral("completed_at"), kTable);
    // Not kept, but a row without a start is not a session.
    row::requiredInt(r, QStringLiteral("started_at"), kTable);
    row::optionalInt(r, QStringLiteral("is_completed"), kTable);
    s.durationMinutes =
        row::intOr(r, QStringLiteral("duration_minutes"), kDefaultDurationMinutes, kTable);
    return s;
}

}  // namespace tamrivel
