// What the client puts on the wire for each operation, captured by a small
// loopback server: method, path, query, the headers the hosted gateway and
// services read, and the JSON body. The stand-in server is lenient where the
// hosted one is not (it answers either error shape), so these are checked here.
#include <gtest/gtest.h>
#include <httplib.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <mutex>
#include <thread>

#include "platform/backend/backend_client.h"
#include "platform/backend/session_store.h"
#include "harness/run_task.h"

using namespace tamrivel::backend;
using tamrivel::test::runTask;

namespace {

const char* kKey = "publishable-key-1";
const char* kAccess = "header.payload.signature-access";
const char* kRefresh = "refresh-token-0001";
const char* kPassword = "s3cret password";

struct Captured {
    std::string method, path, query, body;
    std::multimap<std::string, std::string> headers;
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string("<none>") : it->second;
    }
};

class CaptureServer {
public:
    CaptureServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            Captured c{req.method, req.path, {}, req.body, {}};
            for (const auto& [k, v] : req.headers) c.headers.emplace(lower(k), v);
            std::string q;
            // The raw target keeps the client's own percent-encoding.
            const auto pos = req.target.find('?');
            if (pos != std::string::npos) q = req.target.substr(pos + 1);
            c.query = q;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(c);
            }
            answer(req, res);
        };
        m_server.Get(".*", handler);
        m_server.Post(".*", handler);
        m_server.Put(".*", handler);
        m_server.Patch(".*", handler);
        m_server.Delete(".*", handler);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~CaptureServer() {
        m_server.stop();
        m_thread.join();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    Captured last() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests.back();
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests.size();
    }

private:
    static std::string lower(std::string s) {
        for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    }
    static void answer(const httplib::Request& req, httplib::Response& res) {
        const std::string user =
            R"({"id":"5b1c0d2e-0000-4000-8000-000000000001","email":"a@example.com","user_metadata":{},"created_at":"2024-05-01T10:20:30Z"})";
        const std::string session =
            std::string(R"({"access_token":")") + kAccess +
            R"(","token_type":"bearer","expires_in":3600,"expires_at":4102444800,"refresh_token":")" +
            kRefresh + R"(","user":)" + user + "}";
        if (req.path == "/auth/v1/token" || req.path == "/auth/v1/verify" ||
            req.path == "/auth/v1/signup")
            res.set_content(session, "application/json");
        else if (req.path == "/auth/v1/user")
            res.set_content(user, "application/json");
        else if (req.path == "/auth/v1/otp" || req.path == "/auth/v1/recover")
            res.set_content("{}", "application/json");
        else if (req.method == "POST" && req.path.rfind("/rest/v1/rpc/", 0) != 0)
            res.status = 201;
        else
            res.status = 204;
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Captured> m_requests;
};

QJsonDocument json(const std::string& body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body));
}

std::vector<QString> g_logLines;
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_logLines.push_back(message);
}

TEST(Wire, EachOperationAsTheHostedServicesExpectIt) {
    CaptureServer server;
    MemorySessionStore store;
    ClientOptions options;
    options.baseUrl = server.baseUrl();
    options.apiKey = QString::fromLatin1(kKey);
    g_logLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    BackendClient client(options, &store);
    AuthClient* auth = client.auth();
    RestClient* rest = client.rest();

    const std::string bearerKey = std::string("Bearer ") + kKey;
    const std::string bearerUser = std::string("Bearer ") + kAccess;
    const std::string jsonUtf8 = "application/json;charset=UTF-8";
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* method;
        const char* path;
        const char* query;
        std::string authorization;
        std::string contentType;
        const char* prefer;
        const char* body;  // JSON, or "" for none
    };
    const std::vector<Case> cases = {
        {"rest insert signed out",
         [&] {
             runTask(rest->insert("analytics_events", QJsonObject{{"name", "launch"}}));
         },
         "POST", "/rest/v1/analytics_events", "", bearerKey, "application/json", "return=minimal",
         R"({"name":"launch"})"},
        {"sign-up",
         [&] {
             runTask(auth->signUp("a@example.com", kPassword, {{"display_name", "Ann"}}));
         },
         "POST", "/auth/v1/signup", "", bearerKey, jsonUtf8, "<none>",
         R"({"email":"a@example.com","password":"s3cret password","data":{"display_name":"Ann"},"code_challenge":null,"code_challenge_method":null})"},
        {"password sign-in", [&] { runTask(auth->signInWithPassword("a@example.com", kPassword)); },
         "POST", "/auth/v1/token", "grant_type=password", bearerKey, jsonUtf8, "<none>",
         R"({"email":"a@example.com","password":"s3cret password"})"},
        {"send code", [&] { runTask(auth->sendEmailCode("a@example.com")); }, "POST",
         "/auth/v1/otp", "", bearerKey, jsonUtf8, "<none>",
         R"({"email":"a@example.com","data":{},"create_user":true,"code_challenge":null,"code_challenge_method":null})"},
        {"verify email code",
         [&] {
             runTask(auth->verifyEmailCode("a@example.com", "123456", AuthClient::OtpType::Email));
         },
         "POST", "/auth/v1/verify", "", bearerKey, jsonUtf8, "<none>",
         R"({"type":"email","email":"a@example.com","token":"123456"})"},
        {"verify signup code",
         [&] {
             runTask(auth->verifyEmailCode("a@example.com", "123456", AuthClient::OtpType::Signup));
         },
         "POST", "/auth/v1/verify", "", bearerKey, jsonUtf8, "<none>",
         R"({"type":"signup","email":"a@example.com","token":"123456"})"},
        {"verify recovery code",
         [&] {
             runTask(
                 auth->verifyEmailCode("a@example.com", "123456", AuthClient::OtpType::Recovery));
         },
         "POST", "/auth/v1/verify", "", bearerKey, jsonUtf8, "<none>",
         R"({"type":"recovery","email":"a@example.com","token":"123456"})"},
        {"send recovery", [&] { runTask(auth->sendRecoveryCode("a@example.com")); }, "POST",
         "/auth/v1/recover", "", bearerKey, jsonUtf8, "<none>",
         R"({"email":"a@example.com","code_challenge":null,"code_challenge_method":null})"},
        {"update user",
         [&] {
             runTask(auth->updateUser(
                 {QStringLiteral("new pass"), QJsonObject{{"display_name", QJsonValue::Null}}}));
         },
         "PUT", "/auth/v1/user", "", bearerUser, jsonUtf8, "<none>",
         R"({"password":"new pass","data":{"display_name":null}})"},
        {"get user", [&] { runTask(auth->fetchUser()); }, "GET", "/auth/v1/user", "", bearerUser,
         "<none>", "<none>", ""},
        {"refresh", [&] { runTask(auth->refreshSession()); }, "POST", "/auth/v1/token",
         "grant_type=refresh_token", bearerKey, jsonUtf8, "<none>",
         R"({"refresh_token":"refresh-token-0001"})"},
        {"rest insert rows",
         [&] {
             runTask(rest->insert("gardens",
                                  QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}}}));
         },
         "POST", "/rest/v1/gardens", "columns=%22id%22", bearerUser, "application/json",
         "return=minimal", R"([{"id":"a"},{"id":"b"}])"},
        {"rest upsert",
         [&] {
             runTask(rest->upsert("gardens", QJsonObject{{"id", "a"}, {"n", 1}}));
         },
         "POST", "/rest/v1/gardens", "", bearerUser, "application/json",
         "resolution=merge-duplicates,return=minimal", R"({"id":"a","n":1})"},
        {"rest update",
         [&] {
             runTask(rest->update("gardens", "a b&c", QJsonObject{{"n", QJsonValue::Null}}));
         },
         "PATCH", "/rest/v1/gardens", "id=eq.a%20b%26c", bearerUser, "application/json",
         "return=minimal", R"({"n":null})"},
        {"rest delete", [&] { runTask(rest->remove("gardens", "a+b")); }, "DELETE",
         "/rest/v1/gardens", "id=eq.a%2Bb", bearerUser, "<none>", "return=minimal", ""},
        {"rpc", [&] { runTask(rest->rpc("delete_account")); }, "POST",
         "/rest/v1/rpc/delete_account", "", bearerUser, "application/json", "<none>", "{}"},
        {"sign-out", [&] { runTask(auth->signOut()); }, "POST", "/auth/v1/logout", "scope=global",
         bearerUser, jsonUtf8, "<none>", ""},
    };
    for (const Case& c : cases) {
        const size_t before = server.count();
        ASSERT_NO_THROW(c.call()) << c.name;
        ASSERT_EQ(server.count(), before + 1) << c.name;
        const Captured r = server.last();
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_EQ(r.path, c.path) << c.name;
        EXPECT_EQ(r.query, c.query) << c.name;
        EXPECT_EQ(r.header("apikey"), kKey) << c.name;
        EXPECT_EQ(r.header("authorization"), c.authorization) << c.name;
        if (r.path.rfind("/auth/v1/", 0) == 0) {
            EXPECT_EQ(r.header("x-supabase-api-version"), "2024-01-01") << c.name;
        } else {
            EXPECT_EQ(r.header("content-profile"), "public") << c.name;
        }
        if (c.contentType != "<none>") {
            EXPECT_EQ(r.header("content-type"), c.contentType) << c.name;
        }
        EXPECT_EQ(r.header("prefer"), c.prefer) << c.name;
        if (std::string(c.body).empty()) {
            EXPECT_TRUE(r.body.empty()) << c.name << ": " << r.body;
        } else {
            EXPECT_EQ(json(r.body), json(c.body)) << c.name << ": " << r.body;
        }
    }
    qInstallMessageHandler(previous);
    // Nothing the client or Qt logged along the way carries a secret.
    for (const QString& line : g_logLines)
        for (const char* secret : {kKey, kAccess, kRefresh, kPassword})
            EXPECT_EQ(line.indexOf(QLatin1String(secret)), -1) << line.toStdString();
}

}  // namespace
