#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "models/row.h"

namespace tamrivel {

// A task in a garden as stored in "flowers".
struct Flower {
    std::optional<QString> id;  // none before the flower is stored
    QString userId;
    QString gardenId;
    QString title;
    int estimatedPomodoros = 1;
    int completedPomodoros = 0;
    bool isCompleted = false;
    std::optional<QDateTime> scheduledDate;
    int sortOrder = 0;
    std::optional<QDateTime> createdAt;

    // Throws RowFormatError for a row without a garden or a title, or with values of
    // the wrong kind.
    static Flower fromMap(const QVariantMap& row);
    // Columns in table order; "id" only when present, "scheduled_date" always (NULL
    // when not scheduled), "created_at" the current time when none.
    RowValues toMap(qint64 nowMs = row::nowMs()) const;

    // Scheduled for the local calendar day `today`.
    bool isScheduledToday(const QDate& today) const;

    bool operator==(const Flower&) const = default;
};

}  // namespace tamrivel
