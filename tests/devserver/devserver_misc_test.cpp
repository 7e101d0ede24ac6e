// The update manifest, feedback, fault injection, and the process itself (start, stop, data
// folder that survives a restart).

#include "devserver_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "harness/test_env.h"

#include <chrono>
#include <functional>

using namespace tamrivel::test;

namespace {

TEST(DevServerManifest, ServesTheFileAndFollowsChanges) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/versions.json";
    const auto write = [&](const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write(R"({"windows":{"version":"1.6.0","updateUrl":"https://example.com/get"}})");
    DevServerProcess server({"--manifest", path});
    // The app sends no key or headers of its own for the manifest.
    Reply r = server.send("GET", "/apps/tamrivel/versions.json", {}, {}, false);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.obj().value("windows").toObject().value("version").toString(), "1.6.0");
    EXPECT_NE(r.header("Content-Type").find("application/json"), std::string::npos);
    write(R"({"windows":{"version":"2.0.0-beta.1","updateUrl":"https://example.com/get"}})");
    r = server.send("GET", "/apps/tamrivel/versions.json", {}, {}, false);
    EXPECT_EQ(r.obj().value("windows").toObject().value("version").toString(), "2.0.0-beta.1");

    DevServerProcess without;
    EXPECT_EQ(without.send("GET", "/apps/tamrivel/versions.json", {}, {}, false).status, 404);
}

TEST(DevServerFeedback, StoresWhatTheAppSends) {
    DevServerProcess server;
    const QJsonObject body{{"bundle_identifier", "tamrivel"}, {"description", "Love it"},
                           {"email", "me@example.com"}, {"platform", "Debian GNU/Linux 12"}};
    Reply r = server.send("POST", "/api/v1/feedback", json(body), {}, false);
    EXPECT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(server.send("POST", "/api/v1/feedback", "not json", {}, false).status, 400);
    const QJsonArray stored = server.send("GET", "/__dev/feedback", {}, {}, false).json().toArray();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toObject().value("body").toObject(), body);
    EXPECT_EQ(stored[0].toObject().value("content_type").toString(), "application/json");
}

class FaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new DevServerProcess(); }
    static void TearDownTestSuite() { delete server; }
    void TearDown() override { server->send("DELETE", "/__dev/faults", {}, {}, false); }
    static Reply fault(const QJsonObject& spec) { return server->send("POST", "/__dev/faults", json(spec), {}, false); }
    static Reply probe() {
        return server->post("/auth/v1/token?grant_type=password", QJsonObject{{"email", "x@example.com"}, {"password", "secret1"}});
    }
    static DevServerProcess* server;
};
DevServerProcess* FaultTest::server = nullptr;

TEST_F(FaultTest, EachKindThenNormalService) {
    struct Case {
        const char* name;
        QJsonObject spec;
        std::function<void(const Reply&)> check;
    };
    const std::vector<Case> cases = {
        {"fixed status without body", {{"status", 503}},
         [](const Reply& r) {
             EXPECT_EQ(r.status, 503);
             EXPECT_TRUE(r.body.empty());
         }},
        {"fixed status with JSON body and headers",
         {{"status", 400}, {"body", QJsonObject{{"code", "otp_disabled"}, {"message", "m"}}},
          {"headers", QJsonObject{{"X-Supabase-Api-Version", "2024-01-01"}}}},
         [](const Reply& r) {
             EXPECT_EQ(r.status, 400);
             EXPECT_EQ(r.code(), "otp_disabled");
             EXPECT_EQ(r.header("X-Supabase-Api-Version"), "2024-01-01");
             EXPECT_NE(r.header("Content-Type").find("application/json"), std::string::npos);
         }},
        {"fixed status with a text body", {{"status", 502}, {"body", "<html>bad gateway</html>"}},
         [](const Reply& r) {
             EXPECT_EQ(r.status, 502);
             EXPECT_EQ(r.body, "<html>bad gateway</html>");
         }},
        {"dropped connection", {{"drop", true}},
         [](const Reply& r) {
             EXPECT_EQ(r.status, 0);
             EXPECT_NE(r.error, httplib::Error::Success);
         }},
        {"delay", {{"delay_ms", 400}},
         [](const Reply& r) { EXPECT_EQ(r.code(), "invalid_credentials"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject spec = c.spec;
        spec["path"] = "/auth/v1/token";
        ASSERT_EQ(fault(spec).status, 200);
        const auto start = std::chrono::steady_clock::now();
        c.check(probe());
        if (spec.contains("delay_ms")) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
        }
        // One request by default; the next one is served normally.
        EXPECT_EQ(probe().code(), "invalid_credentials");
    }
}

TEST_F(FaultTest, AnswerFaultsLetTheRequestTakeEffect) {
    // The answer is lost: the account exists all the same.
    ASSERT_EQ(fault({{"path", "/auth/v1/signup"}, {"drop_answer", true}}).status, 200);
    const Reply lost = server->post("/auth/v1/signup", QJsonObject{{"email", "lost@example.com"}, {"password", "secret1"}});
    EXPECT_EQ(lost.status, 0);
    EXPECT_EQ(server->signIn("lost@example.com", "secret1").value("user").toObject().value("email"), "lost@example.com");

    // The answer is late: the code is in the outbox before it arrives.
    ASSERT_EQ(fault({{"path", "/auth/v1/otp"}, {"delay_answer_ms", 400}}).status, 200);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server->post("/auth/v1/otp", QJsonObject{{"email", "late@example.com"}}).status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(server->outbox("late@example.com").size(), 1);
}

TEST_F(FaultTest, AnsweredFaultLeavesTheConnectionUsable) {
    // A client keeps its connection after an error answer; the request's body must not be
    // left unread in it for the server to take as the next request.
    httplib::Client cli("127.0.0.1", server->port());
    cli.set_keep_alive(true);
    cli.set_read_timeout(20, 0);
    const httplib::Headers headers{{"apikey", kAnonKey}};
    const std::string body = json(QJsonObject{{"email", "x@example.com"}, {"password", "secret1"}});
    for (const QJsonObject& spec : {QJsonObject{{"status", 503}}, QJsonObject{{"status", 400}, {"body", "refused"}}}) {
        SCOPED_TRACE(json(spec));
        QJsonObject rule = spec;
        rule["path"] = "/auth/v1/token";
        ASSERT_EQ(fault(rule).status, 200);
        auto first = cli.Post("/auth/v1/token?grant_type=password", headers, body, "application/json");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, spec.value("status").toInt());
        auto second = cli.Post("/auth/v1/token?grant_type=password", headers, body, "application/json");
        ASSERT_TRUE(second);
        EXPECT_EQ(second->status, 400);
        EXPECT_NE(second->body.find("invalid_credentials"), std::string::npos) << second->body;
    }
}

TEST_F(FaultTest, PrefixMethodAndCount) {
    ASSERT_EQ(fault({{"path", "/rest/v1/"}, {"method", "PATCH"}, {"count", 2}, {"status", 500}}).status, 200);
    // Another method and another path are untouched.
    EXPECT_EQ(server->post("/rest/v1/gardens", QJsonObject()).code(), "42501");
    EXPECT_EQ(probe().code(), "invalid_credentials");
    EXPECT_EQ(server->send("PATCH", "/rest/v1/gardens?id=eq.x", "{}").status, 500);
    EXPECT_EQ(server->send("PATCH", "/rest/v1/flowers?id=eq.x", "{}").status, 500);
    EXPECT_EQ(server->send("PATCH", "/rest/v1/flowers?id=eq.x", "{}").status, 401);

    ASSERT_EQ(fault({{"path", "/auth/v1/"}, {"count", -1}, {"status", 504}}).status, 200);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(probe().status, 504);
    EXPECT_EQ(server->send("GET", "/__dev/faults", {}, {}, false).json().toArray().size(), 1);
    // Dev endpoints are never faulted, so a test can always clear.
    EXPECT_EQ(server->send("DELETE", "/__dev/faults", {}, {}, false).status, 204);
    EXPECT_EQ(probe().code(), "invalid_credentials");
}

TEST_F(FaultTest, BadSpecsAreRefused) {
    for (const QJsonObject& spec : {QJsonObject{{"status", 500}}, QJsonObject{{"path", "/auth"}},
                                    QJsonObject{{"path", "/auth"}, {"status", 500}, {"drop", true}},
                                    QJsonObject{{"path", "/auth"}, {"status", 99}},
                                    QJsonObject{{"path", "/__dev/outbox"}, {"status", 500}},
                                    QJsonObject{{"path", "/auth"}, {"delay_ms", -5}},
                                    QJsonObject{{"path", "/auth"}, {"drop_answer", false}},
                                    QJsonObject{{"path", "/auth"}, {"delay_answer_ms", 5}, {"drop", true}}}) {
        SCOPED_TRACE(json(spec));
        EXPECT_EQ(fault(spec).status, 400);
    }
    EXPECT_EQ(server->send("GET", "/__dev/faults", {}, {}, false).json().toArray().size(), 0);
}

TEST(DevServerProcessTest, StopsOnSigtermAndKeepsItsDataFolder) {
    QTemporaryDir dir;
    const QString data = dir.path() + "/store";
    QJsonObject session;
    {
        DevServerProcess server({}, data);
        session = server.signUp("keep@example.com", "secret1");
        server.process().terminate();  // SIGTERM
        ASSERT_TRUE(server.process().waitForFinished(10000));
        EXPECT_EQ(server.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.process().exitCode(), 0);
    }
    // Same folder: the account, its refresh token and the signing secret are still there.
    DevServerProcess again({}, data);
    EXPECT_EQ(again.get("/auth/v1/user", bearer(session)).status, 200);
    again.signIn("keep@example.com", "secret1");
    Reply r = again.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", session.value("refresh_token")}});
    EXPECT_EQ(r.status, 200) << r.body;
}

TEST(DevServerProcessTest, GivenSecretSignsTokens) {
    DevServerProcess a({"--jwt-secret", "shared-secret-for-two-servers"});
    DevServerProcess b({"--jwt-secret", "shared-secret-for-two-servers"});
    DevServerProcess c;
    const QJsonObject session = a.signUp("secret@example.com", "secret1");
    const std::string uid = session.value("user").toObject().value("id").toString().toStdString();
    const QJsonObject row{{"id", "s-g"}, {"user_id", QString::fromStdString(uid)}};
    EXPECT_EQ(b.post("/rest/v1/gardens", row, bearer(session)).status, 201);
    Reply r = c.post("/rest/v1/gardens", row, bearer(session));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.code(), "PGRST301");
}

TEST(DevServerProcessTest, RefusesBadArguments) {
    for (const QStringList& args : {QStringList{"--port", "70000"}, QStringList{"--bogus"},
                                    QStringList{"--manifest", "/nonexistent/versions.json"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(buildDir() + "/bin/tamrivel-devserver", args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_FALSE(p.readAll().startsWith("listening"));
    }
}

}  // namespace
