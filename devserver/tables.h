#pragma once

#include <string>
#include <vector>

namespace tamrivel::devserver {

// Column kinds as the backend's tables declare them: text, bigint, jsonb, timestamptz.
enum class ColumnKind { Text, Int, Json, Timestamp };

struct ColumnDef {
    std::string name;
    ColumnKind kind;
    bool notNull = false;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;  // the first one is the primary key "id"
    bool synced = false;             // rows owned by "user_id", fed to the op log
    bool serialId = false;           // "id" is generated when the row leaves it out

    const ColumnDef* column(const std::string& n) const {
        for (const auto& c : columns)
            if (c.name == n)
                return &c;
        return nullptr;
    }
};

inline const std::vector<TableDef>& tableDefs() {
    using K = ColumnKind;
    static const std::vector<TableDef> defs = {
        {"gardens",
         {{"id", K::Text, true}, {"user_id", K::Text, true}, {"name", K::Text},
          {"accent_color", K::Int}, {"icon_key", K::Text}, {"icon_color", K::Int},
          {"icon_background", K::Int}, {"sessions", K::Int}, {"nectar_minutes", K::Int},
          {"flowers", K::Int}, {"created_at", K::Int}, {"is_default", K::Int},
          {"sort_order", K::Int}},
         true},
        {"flowers",
         {{"id", K::Text, true}, {"user_id", K::Text, true}, {"garden_id", K::Text},
          {"title", K::Text}, {"estimated_pomodoros", K::Int}, {"completed_pomodoros", K::Int},
          {"is_completed", K::Int}, {"scheduled_date", K::Int}, {"sort_order", K::Int},
          {"created_at", K::Int}},
         true},
        {"focus_sessions",
         {{"id", K::Text, true}, {"user_id", K::Text, true}, {"garden_id", K::Text},
          {"flower_id", K::Text}, {"started_at", K::Int}, {"completed_at", K::Int},
          {"duration_minutes", K::Int}, {"is_completed", K::Int}},
         true},
        {"analytics_events",
         {{"id", K::Int, true}, {"device_id", K::Text, true}, {"name", K::Text, true},
          {"params", K::Json}, {"platform", K::Text}, {"app_version", K::Text},
          {"client_ts", K::Timestamp}, {"created_at", K::Timestamp}},
         false, true},
    };
    return defs;
}

inline const TableDef* findTable(const std::string& name) {
    for (const auto& t : tableDefs())
        if (t.name == name)
            return &t;
    return nullptr;
}

}  // namespace tamrivel::devserver
