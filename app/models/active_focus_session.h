#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "models/focus_defaults.h"

namespace tamrivel {

// The running focus session as saved so that it survives a quit or a crash.
struct ActiveFocusSession {
    QDateTime startedAt;
    int workMinutes = kDefaultWorkMinutes;
    std::optional<QString> gardenId;
    std::optional<QString> flowerId;
    int pausedSeconds = 0;              // pauses that have ended
    std::optional<QDateTime> pausedAt;  // the pause in progress, if any

    // startedAt + work minutes + ended pauses; a pause in progress is not counted.
    QDateTime expectedEnd() const {
        return startedAt.addSecs(static_cast<qint64>(workMinutes) * 60 + pausedSeconds);
    }

    bool operator==(const ActiveFocusSession&) const = default;
};

}  // namespace tamrivel
