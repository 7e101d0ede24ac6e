#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "models/focus_defaults.h"

namespace tamrivel {

// A recorded session as the screens read it back from "focus_sessions". Whether it
// was completed is known from the query that fetched it.
struct FocusSession {
    static constexpr int kDefaultDurationMinutes = kDefaultWorkMinutes;

    std::optional<QString> id;
    std::optional<QString> gardenId;
    std::optional<QString> flowerId;
    QDateTime completedAt;  // for an interrupted session, when it was given up
    int durationMinutes = kDefaultDurationMinutes;

    // Throws RowFormatError for a row without "completed_at" or "started_at", or with
    // values of the wrong kind.
    static FocusSession fromMap(const QVariantMap& row);

    bool operator==(const FocusSession&) const = default;
};

}  // namespace tamrivel
