// Test and development endpoints (the outbox, stored feedback, fault injection) and the two
// static-ish services the app talks to besides the backend: the update manifest and feedback.
#include "json_util.h"
#include "server.h"
#include "tables.h"

#include <fstream>
#include <sstream>

namespace tamrivel::devserver {

namespace {
void badRequest(httplib::Response& res, const std::string& message) {
    writeJson(res, 400, toJson(QJsonObject{{"error", qs(message)}}));
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

void DevServer::registerDev() {
    m_routes.Get("/apps/tamrivel/versions.json", [this](const httplib::Request&, httplib::Response& res) {
        // Read on every request so a test can change the file while the server runs.
        std::ifstream in(m_config.manifestFile, std::ios::binary);
        if (m_config.manifestFile.empty() || !in) {
            writeJson(res, 404, R"({"error":"no manifest"})");
            return;
        }
        std::stringstream text;
        text << in.rdbuf();
        writeJson(res, 200, text.str());
    });

    m_routes.Post("/api/v1/feedback", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = parseJson(req.body, nullptr);
        if (!body || !body->isObject()) {
            badRequest(res, "the body must be a JSON object");
            return;
        }
        auto lock = store().lock();
        Stmt s(store().db(), "INSERT INTO feedback (received_at, content_type, body) VALUES (?, ?, ?)");
        // Kept as sent, so a test can see the client's key order.
        s.bind(1, nowMicros()).bind(2, headerOr(req, "Content-Type")).bind(3, req.body).run();
        writeJson(res, 201, toJson(QJsonObject{{"id", qint64(sqlite3_last_insert_rowid(store().db()))}}));
    });

    m_routes.Get("/__dev/feedback", [this](const httplib::Request&, httplib::Response& res) {
        auto lock = store().lock();
        Stmt s(store().db(), "SELECT id, received_at, content_type, body FROM feedback ORDER BY id");
        QJsonArray out;
        while (s.step())
            out.append(QJsonObject{{"id", qint64(s.integer(0))}, {"received_at", qs(isoTime(s.integer(1)))},
                                   {"content_type", qs(s.text(2))}, {"body", *parseJson(s.text(3), nullptr)},
                                   {"raw", qs(s.text(3))}});
        writeJson(res, 200, toJson(out));
    });

    // The mails that would have gone out, oldest first; ?email= narrows to one address.
    m_routes.Get("/__dev/outbox", [this](const httplib::Request& req, httplib::Response& res) {
        auto lock = store().lock();
        const bool one = req.has_param("email");
        Stmt s(store().db(), one ? "SELECT email, kind, code, sent_at FROM outbox WHERE email = ? ORDER BY id"
                                 : "SELECT email, kind, code, sent_at FROM outbox ORDER BY id");
        if (one) {
            std::string email = lower(req.get_param_value("email"));
            email.erase(0, email.find_first_not_of(" \t"));
            email.erase(email.find_last_not_of(" \t") + 1);
            s.bind(1, email);
        }
        QJsonArray out;
        while (s.step())
            out.append(QJsonObject{{"email", qs(s.text(0))}, {"kind", qs(s.text(1))}, {"code", qs(s.text(2))},
                                   {"sent_at", qs(isoTime(s.integer(3)))}});
        writeJson(res, 200, toJson(out));
    });

    // Every row of one table, for checking what the REST writes did.
    m_routes.Get("/__dev/rows", [this](const httplib::Request& req, httplib::Response& res) {
        const TableDef* t = findTable(req.has_param("table") ? req.get_param_value("table") : "");
        if (!t) {
            badRequest(res, "unknown table");
            return;
        }
        auto lock = store().lock();
        std::string cols;
        for (const auto& c : t->columns)
            cols += (cols.empty() ? "" : ", ") + c.name;
        Stmt s(store().db(), "SELECT " + cols + " FROM " + t->name + " ORDER BY rowid");
        QJsonArray out;
        while (s.step()) {
            QJsonObject row;
            for (int i = 0; i < int(t->columns.size()); ++i) {
                const ColumnDef& c = t->columns[std::size_t(i)];
                QJsonValue v;
                if (!s.isNull(i))
                    v = c.kind == ColumnKind::Int ? QJsonValue(qint64(s.integer(i)))
                        : c.kind == ColumnKind::Json ? parseJson(s.text(i), nullptr).value_or(QJsonValue())
                                                     : QJsonValue(qs(s.text(i)));
                row[qs(c.name)] = v;
            }
            out.append(row);
        }
        writeJson(res, 200, toJson(out));
    });

    // The op log of one user (what the sync stream will send), oldest first.
    m_routes.Get("/__dev/ops", [this](const httplib::Request& req, httplib::Response& res) {
        auto lock = store().lock();
        Stmt s(store().db(), "SELECT op_id, op, object_type, object_id, data, checksum FROM ops "
                             "WHERE user_id = ? ORDER BY op_id");
        s.bind(1, req.has_param("user_id") ? req.get_param_value("user_id") : "");
        QJsonArray out;
        while (s.step()) {
            QJsonObject op{{"op_id", qs(std::to_string(s.integer(0)))}, {"op", qs(s.text(1))},
                           {"object_type", qs(s.text(2))}, {"object_id", qs(s.text(3))},
                           {"checksum", qint64(s.integer(5))}};
            if (!s.isNull(4))
                op["data"] = qs(s.text(4));
            out.append(op);
        }
        writeJson(res, 200, toJson(out));
    });

    // {"path": prefix, "method"?: "POST", "count"?: n (default 1, -1 until cleared), and one of
    //  "delay_ms": n | "status": n with "body"? (text or JSON) and "headers"? | "drop": true |
    //  "delay_answer_ms": n | "drop_answer": true (the request takes effect, its answer is late or lost)}
    m_routes.Post("/__dev/faults", [this](const httplib::Request& req, httplib::Response& res) {
        auto parsed = parseJson(req.body, nullptr);
        if (!parsed || !parsed->isObject()) {
            badRequest(res, "the body must be a JSON object");
            return;
        }
        const QJsonObject o = parsed->toObject();
        Fault f;
        f.prefix = ss(o.value("path").toString());
        f.method = ss(o.value("method").toString());
        f.remaining = o.value("count").toInt(1);
        if (f.prefix.empty() || f.prefix[0] != '/' || f.prefix.rfind("/__dev", 0) == 0) {
            badRequest(res, "\"path\" must be a path prefix outside /__dev");
            return;
        }
        if (f.remaining == 0) {
            badRequest(res, "\"count\" must be positive, or -1 for every request");
            return;
        }
        const int kinds = int(o.contains("delay_ms")) + int(o.contains("status")) + int(o.contains("drop")) +
                          int(o.contains("delay_answer_ms")) + int(o.contains("drop_answer"));
        if (kinds != 1) {
            badRequest(res, "give exactly one of \"delay_ms\", \"status\", \"drop\", \"delay_answer_ms\", "
                            "\"drop_answer\"");
            return;
        }
        if (o.contains("delay_ms") || o.contains("delay_answer_ms")) {
            const bool answer = o.contains("delay_answer_ms");
            f.kind = answer ? Fault::DelayAnswer : Fault::Delay;
            f.delayMs = o.value(answer ? "delay_answer_ms" : "delay_ms").toInt(-1);
            if (f.delayMs < 0) {
                badRequest(res, "the delay must be a non-negative integer");
                return;
            }
        } else if (o.contains("drop") || o.contains("drop_answer")) {
            const bool answer = o.contains("drop_answer");
            f.kind = answer ? Fault::DropAnswer : Fault::Drop;
            if (o.value(answer ? "drop_answer" : "drop") != QJsonValue(true)) {
                badRequest(res, "a drop must be true");
                return;
            }
        } else {
            f.kind = Fault::Status;
            f.status = o.value("status").toInt(0);
            if (f.status < 100 || f.status > 599) {
                badRequest(res, "\"status\" must be an HTTP status");
                return;
            }
            const QJsonValue body = o.value("body");
            if (body.isString()) {
                f.body = ss(body.toString());
                f.contentType = "text/plain";
            } else if (!body.isUndefined() && !body.isNull()) {
                f.body = toJson(body);
                f.contentType = "application/json";
            }
            const QJsonObject headers = o.value("headers").toObject();
            for (auto it = headers.begin(); it != headers.end(); ++it) {
                if (it.key().compare("Content-Type", Qt::CaseInsensitive) == 0)
                    f.contentType = ss(it.value().toString());
                else
                    f.headers[ss(it.key())] = ss(it.value().toString());
            }
            if (!f.body.empty() && f.contentType.empty())
                f.contentType = "application/octet-stream";
        }
        std::lock_guard<std::mutex> lock(m_faultMutex);
        f.id = m_nextFaultId++;
        m_faults.push_back(f);
        writeJson(res, 200, toJson(QJsonObject{{"id", qint64(f.id)}}));
    });

    m_routes.Get("/__dev/faults", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m_faultMutex);
        QJsonArray out;
        for (const auto& f : m_faults)
            out.append(QJsonObject{{"id", qint64(f.id)}, {"path", qs(f.prefix)}, {"remaining", f.remaining}});
        writeJson(res, 200, toJson(out));
    });

    m_routes.Delete("/__dev/faults", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m_faultMutex);
        m_faults.clear();
        res.status = 204;
    });
}

}  // namespace tamrivel::devserver
