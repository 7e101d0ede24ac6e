#include "models/flower.h"

namespace tamrivel {

namespace {
constexpr const char* kTable = "flowers";
}

Flower Flower::fromMap(const QVariantMap& r) {
    Flower f;
    f.id = row::optionalText(r, QStringLiteral("id"));
    f.userId = row::optionalText(r, QStringLiteral("user_id")).value_or(QString());
    f.gardenId = row::requiredText(r, QStringLiteral("garden_id"), kTable);
    f.title = row::requiredText(r, QStringLiteral("title"), kTable);
    f.estimatedPomodoros = row::intOr(r, QStringLiteral("estimated_pomodoros"), 1, kTable);
    f.completedPomodoros = row::intOr(r, QStringLiteral("completed_pomodoros"), 0, kTable);
    f.isCompleted = row::flag(r, QStringLiteral("is_completed"));
    f.scheduledDate = row::optionalTime(r, QStringLiteral("scheduled_date"), kTable);
    f.sortOrder = row::intOr(r, QStringLiteral("sort_order"), 0, kTable);
    f.createdAt = row::optionalTime(r, QStringLiteral("created_at"), kTable);
    return f;
}

RowValues Flower::toMap(qint64 nowMs) const {
    RowValues v;
    if (id) v.append({QStringLiteral("id"), *id});
    v.append({QStringLiteral("user_id"), userId});
    v.append({QStringLiteral("garden_id"), gardenId});
    v.append({QStringLiteral("title"), title});
    v.append({QStringLiteral("estimated_pomodoros"), static_cast<qint64>(estimatedPomodoros)});
    v.append({QStringLiteral("completed_pomodoros"), static_cast<qint64>(completedPomodoros)});
    v.append({QStringLiteral("is_completed"), static_cast<qint64>(isCompleted ? 1 : 0)});
    v.append({QStringLiteral("scheduled_date"),
              scheduledDate ? QVariant(row::msFromTime(*scheduledDate)) : QVariant()});
    v.append({QStringLiteral("sort_order"), static_cast<qint64>(sortOrder)});
    v.append({QStringLiteral("created_at"), createdAt ? row::msFromTime(*createdAt) : nowMs});
    return v;
}

bool Flower::isScheduledToday(const QDate& today) const {
    return scheduledDate && scheduledDate->toLocalTime().date() == today;
}

}  // namespace tamrivel
