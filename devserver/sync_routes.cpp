// The sync service: POST /sync/stream streams each user's one bucket (the rows of the synced
// tables whose user_id is the token's subject) as newline-delimited JSON with checkpoints,
// data lines and checksums; GET /write-checkpoint2.json counts write checkpoints per user
// and client. A stream wakes after every store change and sends a new checkpoint when the
// replicated part of the bucket or the client's write checkpoint moved; a write checkpoint
// shows in checkpoints once the op log is replicated up to where it stood at the request.
#include "jwt.h"
#include "json_util.h"
#include "server.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>
#include <regex>

namespace tamrivel::devserver {

namespace {

constexpr int kOpsPerDataLine = 1000;
constexpr std::size_t kWriteBytes = 1 << 20;  // a long initial download still leaves in pieces

void syncError(httplib::Response& res, int status, const std::string& code, const std::string& description) {
    QJsonObject error{{"name", status == 401 ? "AuthorizationError" : "ServiceError"},
                      {"code", qs(code)},
                      {"status", status},
                      {"description", qs(description)}};
    writeJson(res, status, toJson(QJsonObject{{"error", error}}));
}

struct SyncUser {
    std::string sub;
    std::int64_t exp = 0;
};

// Accepts "Token <jwt>" and "Bearer <jwt>" as the service does; false (answer written) otherwise.
bool authenticate(DevServer& srv, const httplib::Request& req, httplib::Response& res, SyncUser* user) {
    static const std::regex header("^(Token|Bearer) (\\S+)$");
    std::smatch m;
    const std::string value = headerOr(req, "Authorization");
    if (!std::regex_match(value, m, header)) {
        syncError(res, 401, "PSYNC_S2106", "Authentication required");
        return false;
    }
    const JwtCheck check = verifyJwt(m[2].str(), srv.jwtSecret(), nowSeconds());
    if (check.status == JwtCheck::Expired) {
        syncError(res, 401, "PSYNC_S2103", "JWT has expired");
        return false;
    }
    if (check.status != JwtCheck::Ok) {
        syncError(res, 401, "PSYNC_S2101", "Could not verify JWT");
        return false;
    }
    const QJsonObject& claims = check.claims;
    const QJsonValue aud = claims.value("aud");
    if (!(aud.toString() == "authenticated" || aud.toArray().contains(QJsonValue("authenticated")))) {
        syncError(res, 401, "PSYNC_S2105", "Unexpected \"aud\" claim value");
        return false;
    }
    if (!claims.value("iat").isDouble() || claims.value("sub").toString().isEmpty()) {
        syncError(res, 401, "PSYNC_S2101", "JWT payload is missing a required claim");
        return false;
    }
    user->sub = ss(claims.value("sub").toString());
    user->exp = std::int64_t(claims.value("exp").toDouble());
    return true;
}

std::string bucketName(const std::string& sub) {
    return "user_data" + toJson(QJsonArray{qs(sub)});
}

struct BucketSnapshot {
    std::int64_t lastOp = 0;
    std::int64_t count = 0;
    std::uint32_t checksum = 0;
    std::optional<std::int64_t> writeCheckpoint;

    bool sameAs(const BucketSnapshot& o) const {
        return lastOp == o.lastOp && count == o.count && checksum == o.checksum &&
               writeCheckpoint == o.writeCheckpoint;
    }
};

// One open stream.
struct StreamState {
    SyncUser user;
    std::string clientId;
    std::string bucket;
    bool rawData = true;
    std::int64_t after = 0;  // ops up to here are with the client
    bool first = true;
    std::optional<BucketSnapshot> sent;
    std::uint64_t seenVersion = 0;
    std::int64_t nextKeepaliveMs = 0;
    int linesWritten = 0;
    int dropAfterLines = -1;
    std::unique_ptr<StoreReader> reader;
};

std::int64_t nowMs() { return nowMicros() / 1000; }

// The bucket's totals now. The op log only grows, so a stream adds the ops after the
// totals it already has instead of summing the whole log on every change.
BucketSnapshot snapshot(sqlite3* db, const std::string& sub, const std::string& clientId,
                        const std::optional<BucketSnapshot>& known) {
    BucketSnapshot out = known.value_or(BucketSnapshot{});
    out.writeCheckpoint.reset();
    Stmt s(db, "SELECT MAX(op_id), COUNT(*), COALESCE(SUM(checksum), 0) FROM ops "
                       "WHERE user_id = ? AND op_id > ? AND replicated = 1");
    s.bind(1, sub).bind(2, out.lastOp);
    if (s.step() && !s.isNull(0)) {
        out.lastOp = s.integer(0);
        out.count += s.integer(1);
        out.checksum += std::uint32_t(std::uint64_t(s.integer(2)) & 0xffffffffULL);
    }
    if (!clientId.empty()) {
        Stmt w(db, "SELECT MAX(counter) FROM write_checkpoint_log WHERE user_id = ? AND client_id = ? "
                   "AND op_id <= ?");
        w.bind(1, sub).bind(2, clientId).bind(3, Store::replicatedUpTo(db));
        if (w.step() && !w.isNull(0))
            out.writeCheckpoint = w.integer(0);
    }
    return out;
}

// The lines that bring the client from its position to the store's current state.
std::vector<std::string> linesFor(DevServer& srv, StreamState& st) {
    std::vector<std::string> lines;
    if (!st.reader)
        st.reader = std::make_unique<StoreReader>(srv.store());
    sqlite3* db = st.reader->db();
    StoreReader::Snapshot consistent(*st.reader);
    const BucketSnapshot now = snapshot(db, st.user.sub, st.clientId, st.sent);
    if (!st.first && st.sent && st.sent->sameAs(now))
        return lines;

    std::uint32_t announced = now.checksum;
    bool complete = true;
    {
        std::lock_guard<std::mutex> faults(srv.syncFaultMutex);
        SyncFaults& f = srv.syncFaults;
        if (f.corruptChecksums != 0) {
            if (f.corruptChecksums > 0)
                --f.corruptChecksums;
            announced += 1;
        }
        if (f.withholdComplete > 0) {
            --f.withholdComplete;
            complete = false;
        }
    }
    // The real service sends bucket checksums as signed 32-bit numbers.
    const QJsonObject bucket{{"bucket", qs(st.bucket)},
                             {"checksum", double(std::int32_t(announced))},
                             {"count", double(now.count)},
                             {"priority", 3}};
    QJsonObject cp{{"last_op_id", qs(std::to_string(now.lastOp))}};
    if (now.writeCheckpoint)
        cp["write_checkpoint"] = qs(std::to_string(*now.writeCheckpoint));
    if (st.first) {
        cp["buckets"] = QJsonArray{bucket};
        lines.push_back(toJson(QJsonObject{{"checkpoint", cp}}));
    } else {
        cp["updated_buckets"] = QJsonArray{bucket};
        cp["removed_buckets"] = QJsonArray{};
        lines.push_back(toJson(QJsonObject{{"checkpoint_diff", cp}}));
    }

    Stmt ops(db, "SELECT op_id, op, object_type, object_id, data, checksum FROM ops "
                         "WHERE user_id = ? AND op_id > ? AND op_id <= ? AND replicated = 1 ORDER BY op_id");
    ops.bind(1, st.user.sub).bind(2, st.after).bind(3, now.lastOp);
    QJsonArray batch;
    std::int64_t batchAfter = st.after;
    std::int64_t last = st.after;
    const auto flush = [&] {
        if (batch.isEmpty())
            return;
        QJsonObject data{{"bucket", qs(st.bucket)},
                         {"after", qs(std::to_string(batchAfter))},
                         {"next_after", qs(std::to_string(last))},
                         {"has_more", false},
                         {"data", batch}};
        lines.push_back(toJson(QJsonObject{{"data", data}}));
        batch = QJsonArray();
        batchAfter = last;
    };
    while (ops.step()) {
        last = ops.integer(0);
        QJsonObject op{{"op_id", qs(std::to_string(last))},
                       {"op", qs(ops.text(1))},
                       {"checksum", double(ops.integer(5))}};
        if (!ops.isNull(2))
            op["object_type"] = qs(ops.text(2));
        if (!ops.isNull(3))
            op["object_id"] = qs(ops.text(3));
        if (!ops.isNull(4)) {
            if (st.rawData)
                op["data"] = qs(ops.text(4));
            else
                op["data"] = QJsonDocument::fromJson(QByteArray::fromStdString(ops.text(4))).object();
        }
        batch.append(op);
        if (batch.size() >= kOpsPerDataLine)
            flush();
    }
    flush();
    // Withheld, the checkpoint is superseded by the next one, as the service may do.
    if (complete)
        lines.push_back(toJson(QJsonObject{{"checkpoint_complete",
                                            QJsonObject{{"last_op_id", qs(std::to_string(now.lastOp))}}}}));
    st.after = std::max(st.after, now.lastOp);
    st.sent = now;
    st.first = false;
    return lines;
}

}  // namespace

void DevServer::registerSync() {
    m_routes.Post("/sync/stream", [this](const httplib::Request& req, httplib::Response& res) {
        auto st = std::make_shared<StreamState>();
        if (!authenticate(*this, req, res, &st->user))
            return;
        std::string error;
        const auto body = parseJson(req.body, &error);
        if (!body || !body->isObject()) {
            syncError(res, 400, "PSYNC_S2001", "Request body is not a JSON object");
            return;
        }
        const QJsonObject request = body->toObject();
        st->bucket = bucketName(st->user.sub);
        st->clientId = ss(request.value("client_id").toString());
        st->rawData = request.value("raw_data").toBool(false);
        const QJsonValue buckets = request.value("buckets");
        if (!buckets.isUndefined() && !buckets.isArray()) {
            syncError(res, 400, "PSYNC_S2001", "buckets must be a list");
            return;
        }
        for (const QJsonValue& b : buckets.toArray()) {
            const QJsonObject o = b.toObject();
            if (!o.value("name").isString() || !o.value("after").isString()) {
                syncError(res, 400, "PSYNC_S2001", "buckets[].name and buckets[].after must be strings");
                return;
            }
            if (ss(o.value("name").toString()) == st->bucket) {
                bool ok = false;
                const qint64 after = o.value("after").toString().toLongLong(&ok);
                if (!ok || after < 0) {
                    syncError(res, 400, "PSYNC_S2001", "buckets[].after must be a decimal op id");
                    return;
                }
                st->after = after;
            }
        }
        {
            std::lock_guard<std::mutex> faults(syncFaultMutex);
            st->dropAfterLines = syncFaults.dropAfterLines;
            syncFaults.dropAfterLines = -1;
        }
        st->nextKeepaliveMs = nowMs() + m_config.syncKeepaliveMs;
        res.status = 200;
        res.set_header("X-Accel-Buffering", "no");
        res.set_chunked_content_provider(
            "application/x-ndjson", [this, st](std::size_t, httplib::DataSink& sink) -> bool {
                const auto write = [&](const std::string& line) -> bool {
                    if (st->dropAfterLines >= 0 && st->linesWritten >= st->dropAfterLines)
                        return false;  // cut the connection, as a network failure would
                    const std::string framed = line + "\n";
                    if (!sink.write(framed.data(), framed.size()))
                        return false;
                    ++st->linesWritten;
                    return true;
                };
                // The lines of one change of the store leave in one write, so that the
                // client gets a checkpoint with its data and completion together.
                const auto writeAll = [&](const std::vector<std::string>& lines) -> bool {
                    std::string framed;
                    bool cut = false;
                    for (const auto& line : lines) {
                        if (st->dropAfterLines >= 0 && st->linesWritten >= st->dropAfterLines) {
                            cut = true;
                            break;
                        }
                        framed += line;
                        framed += '\n';
                        ++st->linesWritten;
                        if (framed.size() >= kWriteBytes) {
                            if (!sink.write(framed.data(), framed.size()))
                                return false;
                            framed.clear();
                        }
                    }
                    if (!framed.empty() && !sink.write(framed.data(), framed.size()))
                        return false;
                    return !cut;
                };
                if (st->first) {
                    st->seenVersion = m_syncHub.version();
                    return writeAll(linesFor(*this, *st));
                }
                for (;;) {
                    if (stopping() || !sink.is_writable())
                        return false;
                    const std::int64_t now = nowMs();
                    const std::int64_t expiresMs = st->user.exp * 1000;
                    if (now >= expiresMs) {
                        write(toJson(QJsonObject{{"token_expires_in", 0}}));
                        sink.done();
                        return true;
                    }
                    if (now >= st->nextKeepaliveMs) {
                        st->nextKeepaliveMs = now + m_config.syncKeepaliveMs;
                        const double left = double((expiresMs - now + 999) / 1000);
                        return write(toJson(QJsonObject{{"token_expires_in", left}}));
                    }
                    const std::int64_t until = std::min(st->nextKeepaliveMs, expiresMs);
                    const int slice = int(std::max<std::int64_t>(1, std::min<std::int64_t>(until - now, 250)));
                    const std::uint64_t version = m_syncHub.waitChange(st->seenVersion, slice);
                    if (version != st->seenVersion) {
                        st->seenVersion = version;
                        return writeAll(linesFor(*this, *st));
                    }
                }
            });
    });

    m_routes.Get("/write-checkpoint2.json", [this](const httplib::Request& req, httplib::Response& res) {
        SyncUser user;
        if (!authenticate(*this, req, res, &user))
            return;
        std::string clientId;
        for (const auto& [k, v] : queryParams(req))
            if (k == "client_id")
                clientId = v;
        if (clientId.empty()) {
            syncError(res, 400, "PSYNC_S2001", "client_id is required");
            return;
        }
        std::int64_t counter = 0;
        {
            auto lock = store().lock();
            Stmt up(store().db(), "INSERT INTO write_checkpoint_log (user_id, client_id, counter, op_id) "
                                  "VALUES (?1, ?2, (SELECT COALESCE(MAX(counter), 0) + 1 FROM write_checkpoint_log "
                                  "WHERE user_id = ?1 AND client_id = ?2), (SELECT COALESCE(MAX(op_id), 0) FROM ops)) "
                                  "RETURNING counter");
            up.bind(1, user.sub).bind(2, clientId);
            if (up.step())
                counter = up.integer(0);
            up.run();
        }
        // Reached at once unless replication is held; the streams send it when it is.
        m_syncHub.notify();
        writeJson(res, 200,
                  toJson(QJsonObject{{"data", QJsonObject{{"write_checkpoint", qs(std::to_string(counter))}}}}));
    });

    // Test controls: {"drop_after_lines": N} cuts the next stream after N lines;
    // {"corrupt_checksums": N} gives the next N checkpoint lines a wrong bucket checksum
    // (-1: every one until cleared); {"withhold_complete": N} sends the next N checkpoints
    // without their checkpoint_complete.
    m_routes.Post("/__dev/sync-faults", [this](const httplib::Request& req, httplib::Response& res) {
        std::string error;
        const auto body = parseJson(req.body, &error);
        if (!body || !body->isObject()) {
            writeJson(res, 400, R"({"message":"body must be a JSON object"})");
            return;
        }
        const QJsonObject o = body->toObject();
        std::lock_guard<std::mutex> lock(syncFaultMutex);
        if (o.contains("drop_after_lines"))
            syncFaults.dropAfterLines = o.value("drop_after_lines").toInt(-1);
        if (o.contains("corrupt_checksums"))
            syncFaults.corruptChecksums = o.value("corrupt_checksums").toInt(0);
        if (o.contains("withhold_complete"))
            syncFaults.withholdComplete = o.value("withhold_complete").toInt(0);
        writeJson(res, 200, toJson(QJsonObject{{"drop_after_lines", syncFaults.dropAfterLines},
                                               {"corrupt_checksums", syncFaults.corruptChecksums},
                                               {"withhold_complete", syncFaults.withholdComplete}}));
    });

    // Replication lag on demand: {"hold": true} keeps the ops of later writes from the
    // streams (the tables change at once, as the backend's do); {"release": N} replicates
    // the oldest N held ops; {"hold": false} replicates all and stops holding.
    m_routes.Post("/__dev/replication", [this](const httplib::Request& req, httplib::Response& res) {
        const auto body = parseJson(req.body, nullptr);
        if (!body || !body->isObject()) {
            writeJson(res, 400, R"({"message":"body must be a JSON object"})");
            return;
        }
        const QJsonObject o = body->toObject();
        std::int64_t released = 0;
        bool holding = false;
        {
            auto lock = store().lock();
            if (o.contains("hold"))
                store().holdReplication(o.value("hold").toBool());
            if (o.contains("release"))
                released = store().releaseOps(o.value("release").toInteger(-1));
            holding = store().holdingReplication();
        }
        m_syncHub.notify();
        writeJson(res, 200, toJson(QJsonObject{{"holding", holding}, {"released", qint64(released)}}));
    });
    m_routes.Delete("/__dev/sync-faults", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(syncFaultMutex);
        syncFaults = SyncFaults{};
        writeJson(res, 200, "{}");
    });
}

}  // namespace tamrivel::devserver
