// The stand-in's /rest/v1 and delete_account: statuses, upsert merge, filters by id, the
// row-level rule and PostgreSQL's error classes, and the op log the sync service will read.

#include "devserver_process.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>

using namespace tamrivel::test;

namespace {

const httplib::Headers kMinimal{{"Prefer", "return=minimal"}};

httplib::Headers with(httplib::Headers a, const httplib::Headers& b) {
    a.insert(b.begin(), b.end());
    return a;
}

class RestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new DevServerProcess();
        ann = server->signUp("ann@example.com", "secret1", "Ann");
        bob = server->signUp("bob@example.com", "secret1", "Bob");
    }
    static void TearDownTestSuite() { delete server; }

    static QString uid(const QJsonObject& s) { return s.value("user").toObject().value("id").toString(); }
    static QJsonArray rows(const std::string& table) {
        return server->send("GET", "/__dev/rows?table=" + table, {}, {}, false).json().toArray();
    }
    static QJsonObject row(const std::string& table, const QString& id) {
        for (const QJsonValue& r : rows(table))
            if (r.toObject().value("id") == QJsonValue(id))
                return r.toObject();
        return {};
    }
    static QJsonArray ops(const QJsonObject& session) {
        return server->send("GET", "/__dev/ops?user_id=" + uid(session).toStdString(), {}, {}, false).json().toArray();
    }
    static QJsonObject garden(const QString& id, const QJsonObject& owner, QJsonObject extra = {}) {
        extra["id"] = id;
        extra["user_id"] = uid(owner);
        return extra;
    }

    static DevServerProcess* server;
    static QJsonObject ann, bob;
};
DevServerProcess* RestTest::server = nullptr;
QJsonObject RestTest::ann, RestTest::bob;

TEST_F(RestTest, InsertUpsertPatchDeleteStatusesAndBodies) {
    const auto h = with(bearer(ann), kMinimal);
    Reply r = server->post("/rest/v1/gardens", garden("g-1", ann, {{"name", "Home"}, {"sessions", 2}, {"is_default", 1}}), h);
    EXPECT_EQ(r.status, 201) << r.body;
    EXPECT_TRUE(r.body.empty());

    // Merge upsert of an existing row: 200, only the payload's columns change.
    r = server->post("/rest/v1/gardens", garden("g-1", ann, {{"sessions", 3}}),
                     with(bearer(ann), {{"Prefer", "return=minimal,resolution=merge-duplicates"}}));
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(r.body.empty());
    QJsonObject g = row("gardens", "g-1");
    EXPECT_EQ(g.value("sessions").toInteger(), 3);
    EXPECT_EQ(g.value("name").toString(), "Home");
    EXPECT_EQ(g.value("is_default").toInteger(), 1);

    // Merge upsert of a new row inserts it: 201.
    r = server->post("/rest/v1/gardens", garden("g-2", ann, {{"name", "Work"}}),
                     with(bearer(ann), {{"Prefer", "resolution=merge-duplicates, return=minimal"}}));
    EXPECT_EQ(r.status, 201) << r.body;

    r = server->send("PATCH", "/rest/v1/gardens?id=eq.g-2", json(QJsonObject{{"name", "Office"}, {"icon_key", QJsonValue()}}), h);
    EXPECT_EQ(r.status, 204) << r.body;
    EXPECT_EQ(row("gardens", "g-2").value("name").toString(), "Office");
    // An empty PATCH changes nothing and succeeds.
    EXPECT_EQ(server->send("PATCH", "/rest/v1/gardens?id=eq.g-2", "{}", h).status, 204);
    // PATCH and DELETE that match nothing are no errors.
    EXPECT_EQ(server->send("PATCH", "/rest/v1/gardens?id=eq.none", json(QJsonObject{{"name", "x"}}), h).status, 204);

    r = server->send("DELETE", "/rest/v1/gardens?id=eq.g-2", "", h);
    EXPECT_EQ(r.status, 204) << r.body;
    EXPECT_TRUE(row("gardens", "g-2").isEmpty());

    // return=representation answers with the rows.
    r = server->post("/rest/v1/flowers", QJsonObject{{"id", "f-rep"}, {"user_id", uid(ann)}, {"title", "Read"}},
                     with(bearer(ann), {{"Prefer", "return=representation"}}));
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.json().toArray().at(0).toObject().value("title").toString(), "Read");
}

TEST_F(RestTest, ArrayInsertWithColumnsAndAllOrNothing) {
    const auto h = with(bearer(ann), kMinimal);
    const QJsonArray batch{
        QJsonObject{{"id", "s-1"}, {"user_id", uid(ann)}, {"garden_id", "g-1"}, {"duration_minutes", 25}},
        QJsonObject{{"id", "s-2"}, {"user_id", uid(ann)}, {"garden_id", "g-1"}, {"duration_minutes", 50}}};
    Reply r = server->post("/rest/v1/focus_sessions?columns=%22id%22,%22user_id%22,%22garden_id%22,%22duration_minutes%22", batch, h);
    EXPECT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(row("focus_sessions", "s-2").value("duration_minutes").toInteger(), 50);

    // The second row is refused, so the first is not kept either.
    const QJsonArray bad{QJsonObject{{"id", "s-3"}, {"user_id", uid(ann)}, {"duration_minutes", 25}},
                         QJsonObject{{"id", "s-4"}, {"user_id", uid(ann)}, {"duration_minutes", "lots"}}};
    r = server->post("/rest/v1/focus_sessions", bad, h);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.code(), "22P02");
    EXPECT_TRUE(row("focus_sessions", "s-3").isEmpty());

    // Without ?columns= the objects of one array must have the same keys; with it, a key
    // an object leaves out is null and a key outside the list is ignored.
    const QJsonArray mixed{QJsonObject{{"id", "s-5"}, {"user_id", uid(ann)}, {"duration_minutes", 5}},
                           QJsonObject{{"id", "s-6"}, {"user_id", uid(ann)}, {"garden_id", "g-1"}, {"extra", 1}}};
    EXPECT_EQ(server->post("/rest/v1/focus_sessions", mixed, h).code(), "PGRST102");
    r = server->post("/rest/v1/focus_sessions?columns=%22id%22,%22user_id%22,%22garden_id%22,%22duration_minutes%22",
                     mixed, h);
    EXPECT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(row("focus_sessions", "s-5").value("duration_minutes").toInteger(), 5);
    EXPECT_TRUE(row("focus_sessions", "s-5").value("garden_id").isNull());
    EXPECT_EQ(row("focus_sessions", "s-6").value("garden_id").toString(), "g-1");
    EXPECT_TRUE(row("focus_sessions", "s-6").value("duration_minutes").isNull());
}

TEST_F(RestTest, FilterValuesArePercentDecoded) {
    const auto h = with(bearer(ann), kMinimal);
    const QString id = "odd id/with%sign+plus&amp=";
    ASSERT_EQ(server->post("/rest/v1/flowers", QJsonObject{{"id", id}, {"user_id", uid(ann)}, {"title", "a"}}, h).status, 201);
    const std::string filter = "/rest/v1/flowers?id=eq." + urlEncode(id.toStdString());
    EXPECT_EQ(server->send("PATCH", filter, json(QJsonObject{{"title", "b"}}), h).status, 204);
    EXPECT_EQ(row("flowers", id).value("title").toString(), "b");
    EXPECT_EQ(server->send("DELETE", filter, "", h).status, 204);
    EXPECT_TRUE(row("flowers", id).isEmpty());
}

TEST_F(RestTest, AnotherUsersRowsAreRefusedOrInvisible) {
    ASSERT_EQ(server->post("/rest/v1/gardens", garden("bob-g", bob, {{"name", "Bob's"}}), bearer(bob)).status, 201);

    struct Case {
        const char* name;
        std::function<Reply()> act;
        int status;
    };
    const std::vector<Case> refused = {
        {"insert for another user", [] { return server->post("/rest/v1/gardens", garden("x-1", bob), bearer(ann)); }, 403},
        {"merge onto another user's row",
         [] {
             return server->post("/rest/v1/gardens", garden("bob-g", ann, {{"name", "mine"}}),
                                 with(bearer(ann), {{"Prefer", "resolution=merge-duplicates"}}));
         }, 403},
        {"patch own row over to another user",
         [] {
             server->post("/rest/v1/gardens", garden("ann-move", ann), bearer(ann));
             return server->send("PATCH", "/rest/v1/gardens?id=eq.ann-move", json(QJsonObject{{"user_id", uid(bob)}}), bearer(ann));
         }, 403},
        {"signed out", [] { return server->post("/rest/v1/gardens", garden("x-2", ann), {}); }, 401},
        {"signed out with the project key",
         [] { return server->post("/rest/v1/gardens", garden("x-3", ann), {{"Authorization", std::string("Bearer ") + kAnonKey}}); }, 401},
        {"delete_account signed out", [] { return server->post("/rest/v1/rpc/delete_account", QJsonObject()); }, 401},
        {"events are insert-only",
         [] { return server->send("DELETE", "/rest/v1/analytics_events?name=eq.x", "", bearer(ann)); }, 403},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const Reply r = c.act();
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(r.code(), "42501") << r.body;
        EXPECT_TRUE(r.obj().contains("details") && r.obj().contains("hint")) << r.body;
    }
    EXPECT_TRUE(row("gardens", "x-1").isEmpty());
    EXPECT_EQ(row("gardens", "ann-move").value("user_id").toString(), uid(ann));

    // PATCH and DELETE of someone else's row match nothing.
    EXPECT_EQ(server->send("PATCH", "/rest/v1/gardens?id=eq.bob-g", json(QJsonObject{{"name", "taken"}}), bearer(ann)).status, 204);
    EXPECT_EQ(server->send("DELETE", "/rest/v1/gardens?id=eq.bob-g", "", bearer(ann)).status, 204);
    EXPECT_EQ(row("gardens", "bob-g").value("name").toString(), "Bob's");
}

TEST_F(RestTest, ErrorCodesAndStatuses) {
    ASSERT_EQ(server->post("/rest/v1/gardens", garden("dup", ann), bearer(ann)).status, 201);
    struct Case {
        const char* name;
        std::string method, path, body;
        int status;
        const char* code;
    };
    const std::string a = uid(ann).toStdString();
    const std::vector<Case> cases = {
        {"text in an integer column", "POST", "/rest/v1/gardens", json(garden("e1", ann, {{"sessions", "many"}})), 400, "22P02"},
        {"fraction in an integer column", "POST", "/rest/v1/gardens", json(garden("e2", ann, {{"sessions", 1.5}})), 400, "22P02"},
        {"integer out of range", "POST", "/rest/v1/gardens",
         "{\"id\":\"e3\",\"user_id\":\"" + a + "\",\"sessions\":99999999999999999999}", 400, "22003"},
        {"bad timestamp", "POST", "/rest/v1/analytics_events",
         json(QJsonObject{{"device_id", "d"}, {"name", "x"}, {"client_ts", "yesterday"}}), 400, "22007"},
        {"not null", "POST", "/rest/v1/analytics_events", json(QJsonObject{{"device_id", "d"}}), 400, "23502"},
        {"duplicate id", "POST", "/rest/v1/gardens", json(garden("dup", ann)), 409, "23505"},
        {"patch to an integer column", "PATCH", "/rest/v1/gardens?id=eq.dup", json(QJsonObject{{"sessions", true}}), 400, "22P02"},
        {"patch to null in a required column", "PATCH", "/rest/v1/gardens?id=eq.dup", json(QJsonObject{{"id", QJsonValue()}}), 400, "23502"},
        {"unknown column", "POST", "/rest/v1/gardens", json(garden("e4", ann, {{"colour", 1}})), 400, "PGRST204"},
        {"unknown table", "POST", "/rest/v1/trees", json(garden("e5", ann)), 404, "PGRST205"},
        {"invalid json", "POST", "/rest/v1/gardens", "{\"id\":", 400, "PGRST102"},
        {"patch without filter", "PATCH", "/rest/v1/gardens", json(QJsonObject{{"name", "all"}}), 400, "21000"},
        {"delete without filter", "DELETE", "/rest/v1/gardens", "", 400, "21000"},
        {"filter on an unknown column", "DELETE", "/rest/v1/gardens?colour=eq.1", "", 400, "42703"},
        {"unknown function", "POST", "/rest/v1/rpc/delete_everything", "{}", 404, "PGRST202"},
        {"broken token", "POST", "/rest/v1/gardens", json(garden("e6", ann)), 401, "PGRST301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Headers h = std::string(c.name) == "broken token" ? httplib::Headers{{"Authorization", "Bearer not.a.jwt.at.all"}}
                                                                    : bearer(ann);
        const Reply r = server->send(c.method, c.path, c.body, h);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(r.code(), c.code) << r.body;
        EXPECT_EQ(r.header("Proxy-Status"), std::string("PostgREST; error=") + c.code);
        EXPECT_TRUE(r.obj().value("message").isString());
    }
    EXPECT_TRUE(row("gardens", "e3").isEmpty());
}

TEST_F(RestTest, AnalyticsEventsAcceptSignedOutBatches) {
    const QJsonArray batch{
        QJsonObject{{"device_id", "dev-1"}, {"name", "focus_start"},
                    {"params", QJsonObject{{"work_minutes", 25}, {"auto_break", 1}}}, {"platform", "linux"},
                    {"app_version", "1.5.0"}, {"client_ts", "2026-03-05T01:07:03.123456Z"}},
        QJsonObject{{"device_id", "dev-1"}, {"name", "garden_created"}, {"params", QJsonObject()},
                    {"platform", "linux"}, {"app_version", "1.5.0"}, {"client_ts", "2026-03-05T01:07:04.000001Z"}}};
    Reply r = server->post("/rest/v1/analytics_events", batch, {{"Authorization", std::string("Bearer ") + kAnonKey}});
    EXPECT_EQ(r.status, 201) << r.body;
    r = server->post("/rest/v1/analytics_events", batch, bearer(ann));
    EXPECT_EQ(r.status, 201) << r.body;
    const QJsonArray stored = rows("analytics_events");
    ASSERT_EQ(stored.size(), 4);
    const QJsonObject first = stored[0].toObject();
    EXPECT_EQ(first.value("params").toObject().value("work_minutes").toInteger(), 25);
    EXPECT_EQ(first.value("client_ts").toString(), "2026-03-05T01:07:03.123456Z");
    EXPECT_TRUE(first.value("created_at").isString());
}

TEST_F(RestTest, SyncedWritesFeedTheOwnersOpLog) {
    const QJsonObject carl = server->signUp("carl@example.com", "secret1", "Carl");
    const auto h = with(bearer(carl), kMinimal);
    server->post("/rest/v1/flowers", QJsonObject{{"id", "op-f"}, {"user_id", uid(carl)}, {"title", "a"}}, h);
    server->send("PATCH", "/rest/v1/flowers?id=eq.op-f", json(QJsonObject{{"title", "b"}}), h);
    server->send("DELETE", "/rest/v1/flowers?id=eq.op-f", "", h);
    server->post("/rest/v1/analytics_events", QJsonObject{{"device_id", "d"}, {"name", "n"}}, h);
    const QJsonArray log = ops(carl);
    ASSERT_EQ(log.size(), 3);
    QStringList kinds;
    qint64 last = 0;
    for (const QJsonValue& v : log) {
        const QJsonObject op = v.toObject();
        kinds << op.value("op").toString();
        EXPECT_EQ(op.value("object_type").toString(), "flowers");
        EXPECT_EQ(op.value("object_id").toString(), "op-f");
        EXPECT_GT(op.value("op_id").toString().toLongLong(), last);
        last = op.value("op_id").toString().toLongLong();
    }
    EXPECT_EQ(kinds, (QStringList{"PUT", "PUT", "REMOVE"}));
    const QJsonObject data = QJsonDocument::fromJson(log[1].toObject().value("data").toString().toUtf8()).object();
    EXPECT_EQ(data.value("title").toString(), "b");
    EXPECT_EQ(data.value("user_id").toString(), uid(carl));
}

TEST_F(RestTest, DeleteAccountRemovesOnlyTheCallersAccountAndRows) {
    const QJsonObject dora = server->signUp("dora@example.com", "secret1", "Dora");
    const QJsonObject erik = server->signUp("erik@example.com", "secret1", "Erik");
    for (const QJsonObject* who : {&dora, &erik}) {
        const QString p = uid(*who).left(8);
        ASSERT_EQ(server->post("/rest/v1/gardens", garden(p + "-g", *who), bearer(*who)).status, 201);
        ASSERT_EQ(server->post("/rest/v1/flowers", QJsonObject{{"id", p + "-f"}, {"user_id", uid(*who)}}, bearer(*who)).status, 201);
        ASSERT_EQ(server->post("/rest/v1/focus_sessions", QJsonObject{{"id", p + "-s"}, {"user_id", uid(*who)}}, bearer(*who)).status, 201);
    }
    const std::size_t opsBefore = std::size_t(ops(dora).size());

    Reply r = server->send("POST", "/rest/v1/rpc/delete_account", "{}", bearer(dora));
    EXPECT_EQ(r.status, 204) << r.body;
    EXPECT_TRUE(r.body.empty());

    for (const char* table : {"gardens", "flowers", "focus_sessions"}) {
        int doraRows = 0, erikRows = 0;
        for (const QJsonValue& v : rows(table)) {
            doraRows += v.toObject().value("user_id") == QJsonValue(uid(dora));
            erikRows += v.toObject().value("user_id") == QJsonValue(uid(erik));
        }
        EXPECT_EQ(doraRows, 0) << table;
        EXPECT_EQ(erikRows, 1) << table;
    }
    EXPECT_EQ(std::size_t(ops(dora).size()), opsBefore + 3);  // a REMOVE per row for the sync stream
    EXPECT_EQ(server->post("/auth/v1/token?grant_type=password", QJsonObject{{"email", "dora@example.com"}, {"password", "secret1"}}).code(),
              "invalid_credentials");
    EXPECT_EQ(server->get("/auth/v1/user", bearer(dora)).status, 403);
    server->signIn("erik@example.com", "secret1");
    // The address is free again.
    server->signUp("dora@example.com", "secret1", "Dora again");
}

}  // namespace
