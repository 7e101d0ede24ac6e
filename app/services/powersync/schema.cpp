#include "services/powersync/schema.h"

namespace tamrivel {

using syncdb::Column;
using syncdb::Index;
using syncdb::Schema;
using syncdb::Table;

const Schema& tamrivelSchema() {
    static const Schema schema{{
        Table{QStringLiteral("gardens"),
              {Column::text("user_id"), Column::text("name"), Column::integer("accent_color"),
               Column::text("icon_key"), Column::integer("icon_color"), Column::integer("icon_background"),
               Column::integer("sessions"), Column::integer("nectar_minutes"), Column::integer("flowers"),
               Column::integer("created_at"), Column::integer("is_default"), Column::integer("sort_order")},
              {Index{QStringLiteral("user"), {QStringLiteral("user_id")}}}},
        Table{QStringLiteral("flowers"),
              {Column::text("user_id"), Column::text("garden_id"), Column::text("title"),
               Column::integer("estimated_pomodoros"), Column::integer("completed_pomodoros"),
               Column::integer("is_completed"), Column::integer("scheduled_date"), Column::integer("sort_order"),
               Column::integer("created_at")},
              {Index{QStringLiteral("user"), {QStringLiteral("user_id")}},
               Index{QStringLiteral("garden"), {QStringLiteral("garden_id")}},
               // Local only, for the per-day figures and today's list: with one user per
               // device the plain user index would scan every flower.
               Index{QStringLiteral("user_created"), {QStringLiteral("user_id"), QStringLiteral("created_at")}},
               Index{QStringLiteral("user_open_scheduled"),
                     {QStringLiteral("user_id"), QStringLiteral("is_completed"), QStringLiteral("scheduled_date")}},
               // The lists' order, so a user's whole list comes back without a sort.
               Index{QStringLiteral("user_order"),
                     {QStringLiteral("user_id"), QStringLiteral("sort_order"), QStringLiteral("created_at")}}}},
        Table{QStringLiteral("focus_sessions"),
              {Column::text("user_id"), Column::text("garden_id"), Column::text("flower_id"),
               Column::integer("started_at"), Column::integer("completed_at"), Column::integer("duration_minutes"),
               Column::integer("is_completed")},
              {Index{QStringLiteral("user"), {QStringLiteral("user_id")}},
               Index{QStringLiteral("completed_at"), {QStringLiteral("completed_at")}},
               // Local only: every statistic asks for one user's completed (or interrupted)
               // sessions in a time range, and the counts are answered from the index alone.
               Index{QStringLiteral("user_done_at"),
                     {QStringLiteral("user_id"), QStringLiteral("is_completed"), QStringLiteral("completed_at")}},
               // Local only: the default-garden repair of every start looks for sessions
               // whose garden is gone in the index alone, not in every session's row.
               Index{QStringLiteral("user_garden"), {QStringLiteral("user_id"), QStringLiteral("garden_id")}}}},
        Table{QStringLiteral("timer_settings"), {Column::text("key"), Column::text("value")}, {}, true},
    }};
    return schema;
}

}  // namespace tamrivel
