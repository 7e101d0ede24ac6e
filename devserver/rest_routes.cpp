// /rest/v1: inserts, merge upserts, updates and deletes by filter on the app's tables, with the
// row-level rule of the backend (a signed-in user reads and writes only rows whose user_id is
// the token's subject) and PostgreSQL's error codes mapped to HTTP statuses as the REST
// service maps them. Every change of a synced row is appended to its owner's op log.
#include "jwt.h"
#include "json_util.h"
#include "server.h"
#include "tables.h"

#include <cmath>
#include <map>
#include <regex>
#include <set>

namespace tamrivel::devserver {

namespace {

struct RestError {
    int status;
    std::string code;
    std::string message;
    std::optional<std::string> details;
    std::optional<std::string> hint;
    bool jwt = false;  // adds WWW-Authenticate
};

[[noreturn]] void fail(int status, const std::string& code, const std::string& message,
                       std::optional<std::string> details = std::nullopt) {
    throw RestError{status, code, message, std::move(details), std::nullopt};
}

void writeRestError(httplib::Response& res, const RestError& e) {
    QJsonObject body{{"code", qs(e.code)}, {"message", qs(e.message)},
                     {"details", e.details ? QJsonValue(qs(*e.details)) : QJsonValue()},
                     {"hint", e.hint ? QJsonValue(qs(*e.hint)) : QJsonValue()}};
    res.status = e.status;
    res.set_header("Proxy-Status", "PostgREST; error=" + e.code);
    if (e.jwt)
        res.set_header("WWW-Authenticate",
                       "Bearer error=\"invalid_token\", error_description=\"" + e.message + "\"");
    res.set_content(toJson(body), "application/json; charset=utf-8");
}

struct Role {
    bool anon = true;
    std::string sub;
};

// 42501 is 401 for the anonymous role and 403 for a signed-in one.
[[noreturn]] void denied(const Role& role, const std::string& message) {
    fail(role.anon ? 401 : 403, "42501", message);
}

[[noreturn]] void jwtFail(const std::string& code, const std::string& message) {
    RestError e{401, code, message, std::nullopt, std::nullopt, true};
    throw e;
}

Role authenticate(DevServer& srv, const httplib::Request& req) {
    static const std::regex bearer("^bearer (\\S+)$", std::regex::icase);
    std::smatch m;
    const std::string header = headerOr(req, "Authorization");
    Role role;
    if (!std::regex_match(header, m, bearer) || m[1].str() == srv.config().anonKey)
        return role;  // no user token: the anonymous role
    const JwtCheck check = verifyJwt(m[1].str(), srv.jwtSecret(), nowSeconds());
    switch (check.status) {
    case JwtCheck::Ok: break;
    case JwtCheck::Expired: jwtFail("PGRST303", "JWT expired");
    case JwtCheck::BadSignature: jwtFail("PGRST301", "JWT cryptographic operation failed");
    case JwtCheck::Malformed:
        if (check.parts != 3)
            jwtFail("PGRST301", "Expected 3 parts in JWT; got " + std::to_string(check.parts));
        jwtFail("PGRST301", "JWT could not be decoded");
    }
    const QJsonValue aud = check.claims.value("aud");
    const bool audOk = aud.toString() == "authenticated" || aud.toArray().contains(QJsonValue("authenticated"));
    if (!audOk)
        jwtFail("PGRST303", "JWT not in audience");
    const std::string r = ss(check.claims.value("role").toString());
    if (r == "anon")
        return role;
    if (r != "authenticated")
        fail(401, "22023", "role \"" + r + "\" does not exist");
    role.anon = false;
    role.sub = ss(check.claims.value("sub").toString());
    return role;
}

// ---- values --------------------------------------------------------------------------------

const char* typeName(ColumnKind k) {
    switch (k) {
    case ColumnKind::Text: return "text";
    case ColumnKind::Int: return "bigint";
    case ColumnKind::Json: return "jsonb";
    case ColumnKind::Timestamp: return "timestamp with time zone";
    }
    return "text";
}

[[noreturn]] void badInput(ColumnKind k, const std::string& text) {
    fail(400, k == ColumnKind::Timestamp ? "22007" : "22P02",
         std::string("invalid input syntax for type ") + typeName(k) + ": \"" + text + "\"");
}

SqlValue parseInteger(const std::string& text) {
    static const std::regex re(R"(^\s*[+-]?\d+\s*$)");
    if (!std::regex_match(text, re))
        badInput(ColumnKind::Int, text);
    try {
        return SqlValue(std::int64_t(std::stoll(text)));
    } catch (const std::out_of_range&) {
        fail(400, "22003", "value \"" + text + "\" is out of range for type bigint");
    }
}

std::string scalarText(const QJsonValue& v) {
    if (v.isString())
        return ss(v.toString());
    return toJson(v);
}

// A JSON value as PostgreSQL would take it into a column of the given kind.
SqlValue convert(const ColumnDef& c, const QJsonValue& v) {
    if (v.isNull() || v.isUndefined())
        return SqlValue();
    switch (c.kind) {
    case ColumnKind::Text: return SqlValue(scalarText(v));
    case ColumnKind::Json: return SqlValue(toJson(v));
    case ColumnKind::Int:
        if (v.isDouble()) {
            const double d = v.toDouble();
            if (std::isfinite(d) && d == std::floor(d)) {
                if (std::fabs(d) >= 9.2233720368547758e18)
                    fail(400, "22003", "value \"" + toJson(v) + "\" is out of range for type bigint");
                return SqlValue(std::int64_t(v.toInteger()));
            }
            badInput(c.kind, toJson(v));
        }
        if (v.isString())
            return parseInteger(ss(v.toString()));
        badInput(c.kind, scalarText(v));
    case ColumnKind::Timestamp: {
        static const std::regex re(
            R"(^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?\s*(Z|z|[+-]\d{2}(:?\d{2})?)?$)");
        const std::string text = scalarText(v);
        if (!v.isString() || !std::regex_match(text, re))
            badInput(c.kind, text);
        return SqlValue(text);
    }
    }
    return SqlValue();
}

QJsonValue columnJson(const ColumnDef& c, const Stmt& s, int i) {
    if (s.isNull(i))
        return QJsonValue();
    if (c.kind == ColumnKind::Int)
        return QJsonValue(qint64(s.integer(i)));
    if (c.kind == ColumnKind::Json) {
        auto v = parseJson(s.text(i), nullptr);
        return v ? *v : QJsonValue();
    }
    return QJsonValue(qs(s.text(i)));
}

std::string selectList(const TableDef& t) {
    std::string cols;
    for (const auto& c : t.columns)
        cols += (cols.empty() ? "" : ", ") + c.name;
    return cols;
}

std::optional<QJsonObject> loadRow(Store& store, const TableDef& t, const SqlValue& id) {
    Stmt s(store.db(), "SELECT " + selectList(t) + " FROM " + t.name + " WHERE id = ?");
    s.bind(1, id);
    if (!s.step())
        return std::nullopt;
    QJsonObject row;
    for (int i = 0; i < int(t.columns.size()); ++i)
        row[qs(t.columns[std::size_t(i)].name)] = columnJson(t.columns[std::size_t(i)], s, i);
    return row;
}

// Feeds the sync op log with the row as it now is (or its removal).
void recordPut(Store& store, const TableDef& t, const QJsonObject& row, const std::optional<QJsonObject>& before) {
    if (!t.synced)
        return;
    const std::string id = ss(row.value("id").toString());
    const std::string owner = ss(row.value("user_id").toString());
    if (before) {
        const std::string oldId = ss(before->value("id").toString());
        const std::string oldOwner = ss(before->value("user_id").toString());
        if (oldId != id || oldOwner != owner)
            store.appendOp(oldOwner, "REMOVE", t.name, oldId, std::nullopt);
    }
    store.appendOp(owner, "PUT", t.name, id, toJson(row));
}

void recordRemove(Store& store, const TableDef& t, const QJsonObject& row) {
    if (t.synced)
        store.appendOp(ss(row.value("user_id").toString()), "REMOVE", t.name,
                       ss(row.value("id").toString()), std::nullopt);
}

// ---- request parts -------------------------------------------------------------------------

std::map<std::string, std::string> preferences(const httplib::Request& req) {
    std::map<std::string, std::string> out;
    const std::size_t n = req.get_header_value_count("Prefer");
    for (std::size_t i = 0; i < n; ++i) {
        std::string all = req.get_header_value("Prefer", i);
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t end = all.find(',', start);
            if (end == std::string::npos)
                end = all.size();
            std::string item = all.substr(start, end - start);
            item.erase(0, item.find_first_not_of(" \t"));
            item.erase(item.find_last_not_of(" \t") + 1);
            const auto eq = item.find('=');
            if (eq != std::string::npos)
                out[item.substr(0, eq)] = item.substr(eq + 1);
            start = end + 1;
        }
    }
    return out;
}

const ColumnDef& requireColumn(const TableDef& t, const std::string& name) {
    if (const ColumnDef* c = t.column(name))
        return *c;
    fail(400, "PGRST204", "Could not find the '" + name + "' column of '" + t.name + "' in the schema cache");
}

QJsonValue requireJsonBody(const httplib::Request& req) {
    auto v = parseJson(req.body, nullptr);
    if (!v || !(v->isObject() || v->isArray()))
        fail(400, "PGRST102", "Empty or invalid json");
    return *v;
}

struct Filter {
    const ColumnDef* column;
    SqlValue value;
};

std::vector<Filter> filters(const TableDef& t, const httplib::Request& req) {
    static const std::set<std::string> reserved = {"select", "columns", "on_conflict", "order",
                                                   "limit", "offset", "apikey"};
    std::vector<Filter> out;
    for (const auto& [key, value] : queryParams(req)) {
        if (reserved.count(key))
            continue;
        const ColumnDef* c = t.column(key);
        if (!c)
            fail(400, "42703", "column " + t.name + "." + key + " does not exist");
        if (value.rfind("eq.", 0) != 0)
            fail(400, "PGRST100", "failed to parse filter (" + value + ")",
                 std::string("only the eq operator is supported here"));
        SqlValue v = convert(*c, QJsonValue(qs(value.substr(3))));
        out.push_back({c, v});
    }
    return out;
}

// ---- operations ----------------------------------------------------------------------------

const std::string rlsMessage(const TableDef& t, bool usingExpression) {
    return std::string("new row violates row-level security policy") +
           (usingExpression ? " (USING expression)" : "") + " for table \"" + t.name + "\"";
}

void checkNotNull(const TableDef& t, const std::map<std::string, SqlValue>& row) {
    for (const auto& c : t.columns) {
        if (!c.notNull || (c.name == "id" && t.serialId))
            continue;
        auto it = row.find(c.name);
        if (it == row.end() || std::holds_alternative<std::monostate>(it->second))
            fail(400, "23502", "null value in column \"" + c.name + "\" of relation \"" + t.name +
                                   "\" violates not-null constraint");
    }
}

void insertRows(DevServer& srv, const Role& role, const TableDef& t, const httplib::Request& req,
                httplib::Response& res) {
    Store& store = srv.store();
    if (t.synced && role.anon)
        denied(role, "permission denied for table " + t.name);
    const QJsonValue body = requireJsonBody(req);
    std::vector<QJsonObject> rows;
    if (body.isObject()) {
        rows.push_back(body.toObject());
    } else {
        for (const QJsonValue& v : body.toArray()) {
            if (!v.isObject())
                fail(400, "PGRST102", "All object keys must match");
            rows.push_back(v.toObject());
        }
    }
    const auto prefer = preferences(req);
    const std::string resolution = prefer.count("resolution") ? prefer.at("resolution") : "";
    const bool representation = prefer.count("return") && prefer.at("return") == "representation";
    const bool missingDefault = prefer.count("missing") && prefer.at("missing") == "default";
    std::optional<std::string> onConflict, columnList;
    for (const auto& [key, value] : queryParams(req)) {
        if (key == "on_conflict")
            onConflict = value;
        else if (key == "columns")
            columnList = value;
    }
    if (onConflict && *onConflict != "id")
        fail(400, "42P10", "there is no unique or exclusion constraint matching the ON CONFLICT specification");
    // Without ?columns= the first object's keys are the payload's columns, so every object
    // must have them; with it, a key an object leaves out is null (or its default).
    if (!columnList)
        for (const auto& r : rows)
            if (r.keys() != rows.front().keys())
                fail(400, "PGRST102", "All object keys must match");

    // The payload's columns: ?columns= when given, else the keys of the objects.
    std::vector<const ColumnDef*> columns;
    if (columnList) {
        const std::string& list = *columnList;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            std::string name = list.substr(start, end - start);
            name.erase(0, name.find_first_not_of(" \""));
            name.erase(name.find_last_not_of(" \"") + 1);
            if (!name.empty())
                columns.push_back(&requireColumn(t, name));
            start = end + 1;
        }
    } else if (!rows.empty()) {
        for (const QString& k : rows.front().keys())
            columns.push_back(&requireColumn(t, ss(k)));
    }

    int inserted = 0;
    QJsonArray written;
    for (const QJsonObject& obj : rows) {
        std::map<std::string, SqlValue> values;
        for (const ColumnDef* c : columns) {
            if (missingDefault && !obj.contains(qs(c->name)))
                continue;
            values[c->name] = convert(*c, obj.value(qs(c->name)));
        }
        if (t.name == "analytics_events" &&
            (!values.count("created_at") || std::holds_alternative<std::monostate>(values["created_at"])))
            values["created_at"] = isoTime(nowMicros());
        if (t.synced) {
            auto owner = values.find("user_id");
            if (owner == values.end() || !std::holds_alternative<std::string>(owner->second) ||
                std::get<std::string>(owner->second) != role.sub)
                denied(role, rlsMessage(t, false));
        }
        checkNotNull(t, values);

        std::optional<QJsonObject> before;
        if (values.count("id") && !std::holds_alternative<std::monostate>(values["id"]))
            before = loadRow(store, t, values["id"]);
        if (before) {
            if (resolution == "ignore-duplicates")
                continue;
            if (resolution != "merge-duplicates") {
                fail(409, "23505", "duplicate key value violates unique constraint \"" + t.name + "_pkey\"",
                     "Key (id)=(" + scalarText(before->value("id")) + ") already exists.");
            }
            if (t.synced && ss(before->value("user_id").toString()) != role.sub)
                denied(role, rlsMessage(t, true));
            // Merge: only the payload's columns change.
            std::string sets;
            std::vector<SqlValue> binds;
            for (const auto& [name, v] : values) {
                if (name == "id")
                    continue;
                sets += (sets.empty() ? "" : ", ") + name + " = ?";
                binds.push_back(v);
            }
            if (!sets.empty()) {
                Stmt s(store.db(), "UPDATE " + t.name + " SET " + sets + " WHERE id = ?");
                int i = 1;
                for (const auto& b : binds)
                    s.bind(i++, b);
                s.bind(i, values["id"]).run();
            }
            auto after = loadRow(store, t, values["id"]);
            recordPut(store, t, *after, before);
            written.append(*after);
            continue;
        }
        std::string names, marks;
        std::vector<SqlValue> binds;
        for (const auto& [name, v] : values) {
            names += (names.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
            binds.push_back(v);
        }
        std::string sql = names.empty() ? "INSERT INTO " + t.name + " DEFAULT VALUES"
                                        : "INSERT INTO " + t.name + " (" + names + ") VALUES (" + marks + ")";
        Stmt s(store.db(), sql);
        int i = 1;
        for (const auto& b : binds)
            s.bind(i++, b);
        s.run();
        ++inserted;
        SqlValue id = values.count("id") && !std::holds_alternative<std::monostate>(values["id"])
                          ? values["id"]
                          : SqlValue(std::int64_t(sqlite3_last_insert_rowid(store.db())));
        auto after = loadRow(store, t, id);
        recordPut(store, t, *after, std::nullopt);
        written.append(*after);
    }
    const int status = resolution.empty() || inserted > 0 ? 201 : 200;
    res.set_header("Content-Range", "*/*");
    if (representation)
        res.set_content(toJson(written), "application/json; charset=utf-8");
    res.status = status;
}

std::vector<QJsonObject> visibleRows(Store& store, const Role& role, const TableDef& t,
                                     const std::vector<Filter>& where) {
    std::string sql = "SELECT id FROM " + t.name + " WHERE 1";
    for (const auto& f : where)
        sql += " AND " + f.column->name + " = ?";
    if (t.synced)
        sql += " AND user_id = ?";
    std::vector<SqlValue> ids;
    {
        Stmt s(store.db(), sql);
        int i = 1;
        for (const auto& f : where)
            s.bind(i++, f.value);
        if (t.synced)
            s.bind(i, role.sub);
        while (s.step())
            ids.push_back(s.value(0));
    }
    std::vector<QJsonObject> rows;
    for (const auto& id : ids)
        rows.push_back(*loadRow(store, t, id));
    return rows;
}

void checkWriteGrant(const Role& role, const TableDef& t) {
    // Events are insert-only; the app's tables are closed to the anonymous role.
    if (!t.synced || role.anon)
        denied(role, "permission denied for table " + t.name);
}

void updateRows(DevServer& srv, const Role& role, const TableDef& t, const httplib::Request& req,
                httplib::Response& res) {
    Store& store = srv.store();
    checkWriteGrant(role, t);
    const auto where = filters(t, req);
    const QJsonValue body = requireJsonBody(req);
    if (!body.isObject())
        fail(400, "PGRST102", "Empty or invalid json");
    const QJsonObject changes = body.toObject();
    std::map<std::string, SqlValue> values;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const ColumnDef& c = requireColumn(t, ss(it.key()));
        values[c.name] = convert(c, it.value());
    }
    if (where.empty())
        fail(400, "21000", "UPDATE requires a WHERE clause");
    const bool representation = preferences(req).count("return") && preferences(req).at("return") == "representation";
    QJsonArray written;
    if (!values.empty()) {
        for (const QJsonObject& before : visibleRows(store, role, t, where)) {
            std::map<std::string, SqlValue> next;
            for (const auto& c : t.columns)
                next[c.name] = convert(c, before.value(qs(c.name)));
            for (const auto& [k, v] : values)
                next[k] = v;
            if (!std::holds_alternative<std::string>(next["user_id"]) ||
                std::get<std::string>(next["user_id"]) != role.sub)
                denied(role, rlsMessage(t, false));
            checkNotNull(t, next);
            const SqlValue oldId = convert(*t.column("id"), before.value("id"));
            if (next["id"] != oldId && loadRow(store, t, next["id"]))
                fail(409, "23505", "duplicate key value violates unique constraint \"" + t.name + "_pkey\"",
                     "Key (id)=(" + std::get<std::string>(next["id"]) + ") already exists.");
            std::string sets;
            for (const auto& [k, v] : values)
                sets += (sets.empty() ? "" : ", ") + k + " = ?";
            Stmt s(store.db(), "UPDATE " + t.name + " SET " + sets + " WHERE id = ?");
            int i = 1;
            for (const auto& [k, v] : values)
                s.bind(i++, v);
            s.bind(i, oldId).run();
            auto after = loadRow(store, t, next["id"]);
            recordPut(store, t, *after, before);
            written.append(*after);
        }
    }
    if (representation) {
        res.set_content(toJson(written), "application/json; charset=utf-8");
        res.status = 200;
    } else {
        res.status = 204;
    }
}

void deleteRows(DevServer& srv, const Role& role, const TableDef& t, const httplib::Request& req,
                httplib::Response& res) {
    Store& store = srv.store();
    checkWriteGrant(role, t);
    const auto where = filters(t, req);
    if (where.empty())
        fail(400, "21000", "DELETE requires a WHERE clause");
    const bool representation = preferences(req).count("return") && preferences(req).at("return") == "representation";
    QJsonArray removed;
    for (const QJsonObject& row : visibleRows(store, role, t, where)) {
        Stmt s(store.db(), "DELETE FROM " + t.name + " WHERE id = ?");
        s.bind(1, convert(*t.column("id"), row.value("id"))).run();
        recordRemove(store, t, row);
        removed.append(row);
    }
    if (representation) {
        res.set_content(toJson(removed), "application/json; charset=utf-8");
        res.status = 200;
    } else {
        res.status = 204;
    }
}

void rpc(DevServer& srv, const Role& role, const std::string& name, const httplib::Request& req,
         httplib::Response& res) {
    QJsonObject args;
    if (!req.body.empty()) {
        auto v = parseJson(req.body, nullptr);
        if (!v || !v->isObject())
            fail(400, "PGRST102", "Empty or invalid json");
        args = v->toObject();
    }
    std::string signature = " without parameters";
    if (!args.isEmpty()) {
        signature.clear();
        for (const QString& k : args.keys())
            signature += (signature.empty() ? "" : ", ") + ss(k);
        signature = "(" + signature + ")";
    }
    if (name != "delete_account" || !args.isEmpty())
        fail(404, "PGRST202", "Could not find the function public." + name + signature + " in the schema cache");
    if (role.anon)
        denied(role, "permission denied for function delete_account");

    // The caller's rows, then the account with its sessions and refresh tokens.
    Store& store = srv.store();
    for (const auto& t : tableDefs()) {
        if (!t.synced)
            continue;
        for (const QJsonObject& row : visibleRows(store, role, t, {})) {
            Stmt s(store.db(), "DELETE FROM " + t.name + " WHERE id = ?");
            s.bind(1, ss(row.value("id").toString())).run();
            recordRemove(store, t, row);
        }
    }
    Stmt s(store.db(), "DELETE FROM users WHERE id = ?");
    s.bind(1, role.sub).run();
    res.status = 204;
}

}  // namespace

void DevServer::registerRest() {
    using TableOp = void (*)(DevServer&, const Role&, const TableDef&, const httplib::Request&, httplib::Response&);
    const auto guarded = [this](const httplib::Request& req, httplib::Response& res, const auto& body) {
        if (!checkApiKey(req, res))
            return;
        auto lock = store().lock();
        try {
            const Role role = authenticate(*this, req);
            Txn txn(store());
            body(role);
            txn.commit();
            syncHub().notify();
        } catch (const RestError& e) {
            res.body.clear();
            res.headers.clear();
            writeRestError(res, e);
        }
    };
    const auto tableRoute = [this, guarded](TableOp op) {
        return [this, guarded, op](const httplib::Request& req, httplib::Response& res) {
            guarded(req, res, [&](const Role& role) {
                const std::string name = req.matches[1].str();
                const TableDef* t = findTable(name);
                if (!t)
                    fail(404, "PGRST205", "Could not find the table 'public." + name + "' in the schema cache");
                op(*this, role, *t, req, res);
            });
        };
    };
    m_routes.Post("/rest/v1/rpc/([^/]+)", [this, guarded](const httplib::Request& req, httplib::Response& res) {
        guarded(req, res, [&](const Role& role) { rpc(*this, role, req.matches[1].str(), req, res); });
    });
    m_routes.Post("/rest/v1/([^/]+)", tableRoute(insertRows));
    m_routes.Patch("/rest/v1/([^/]+)", tableRoute(updateRows));
    m_routes.Delete("/rest/v1/([^/]+)", tableRoute(deleteRows));
}

}  // namespace tamrivel::devserver
