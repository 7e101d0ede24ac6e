// The backend client against the real stand-in server on loopback: every
// operation the app uses, the error codes the account screens word, session
// persistence and refresh, time-outs, and the REST row rules.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "devserver_process.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/errors.h"
#include "platform/backend/session_store.h"
#include "harness/run_task.h"
#include "platform/clock/manual_clock.h"

using namespace tamrivel::backend;
using tamrivel::test::DevServerProcess;
using tamrivel::test::runTask;
using Event = AuthClient::Event;

namespace {

const QString kPassword = QStringLiteral("correct horse 1");

struct EventLog {
    explicit EventLog(AuthClient* auth) {
        QObject::connect(auth, &AuthClient::authStateChanged, auth,
                         [this](Event e) { events.push_back(e); });
    }
    std::vector<Event> events;
};

QString freshEmail() {
    static int n = 0;
    return QStringLiteral("User%1.%2@Example.com").arg(QCoreApplication::applicationPid()).arg(++n);
}

// Waits (spinning the event loop) until `pred` holds or `ms` pass.
template <typename Pred>
bool waitUntil(Pred pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

class ServerTest : public ::testing::Test {
protected:
    // Each suite that needs other server flags overrides this.
    static QStringList serverArgs() { return {"--email-interval", "0"}; }

    void SetUp() override {
        ASSERT_TRUE(DevServerProcess::available())
            << "devserver not built at " << DevServerProcess::programPath().toStdString();
        if (!server) server = std::make_unique<DevServerProcess>(args);
    }

    ClientOptions options() const {
        ClientOptions o;
        o.baseUrl = server->baseUrl();
        o.apiKey = DevServerProcess::publishableKey();
        return o;
    }

    std::unique_ptr<BackendClient> makeClient(SessionStore* store, ClientOptions o) {
        return std::make_unique<BackendClient>(o, store);
    }
    std::unique_ptr<BackendClient> makeClient(SessionStore* store) {
        return makeClient(store, options());
    }

    // A confirmed account with a session, on a fresh client.
    Session signUp(BackendClient& c, const QString& email, const QJsonObject& data = {}) {
        const SignUpResult r = runTask(c.auth()->signUp(email, kPassword, data));
        if (!r.session) throw std::runtime_error("sign-up gave no session");
        return *r.session;
    }

    // Signs the account out of every session from another device (a client of its own).
    void signOutEverywhere(const QString& email) {
        MemorySessionStore store;
        auto other = makeClient(&store);
        runTask(other->auth()->signInWithPassword(email, kPassword));
        runTask(other->auth()->signOut(AuthClient::LogoutScope::Global));
    }

    QJsonArray rows(const QString& table) {
        return server->devGet(QStringLiteral("/__dev/rows?table=") + table).array();
    }
    QJsonObject rowById(const QString& table, const QString& id) {
        for (const QJsonValue& r : rows(table))
            if (r.toObject().value("id").toString() == id) return r.toObject();
        return {};
    }

    QStringList args = serverArgs();
    inline static std::unique_ptr<DevServerProcess> server;
    static void TearDownTestSuite() { server.reset(); }
};

// ---- authentication ---------------------------------------------------------------------------

class AuthFlow : public ServerTest {};

TEST_F(AuthFlow, SignUpSignOutSignInUpdateAndFetch) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    AuthClient* auth = client->auth();
    EventLog log(auth);
    const QString email = freshEmail();

    const SignUpResult up = runTask(auth->signUp(email, kPassword, {{"display_name", "Ann"}}));
    ASSERT_TRUE(up.session.has_value());
    EXPECT_TRUE(auth->isSignedIn());
    EXPECT_EQ(up.user->email, email.toLower());
    EXPECT_EQ(up.user->userMetadata.value("display_name").toString(), QStringLiteral("Ann"));
    EXPECT_FALSE(up.user->createdAt.isEmpty());
    EXPECT_EQ(up.session->tokenType, QStringLiteral("bearer"));
    ASSERT_TRUE(up.session->expiresAt.has_value());
    EXPECT_GE(up.session->refreshToken.size(), 12);
    EXPECT_FALSE(store.load().isEmpty());

    const User fetched = runTask(auth->fetchUser());
    EXPECT_EQ(fetched.id, up.user->id);

    const User renamed =
        runTask(auth->updateUser({std::nullopt, QJsonObject{{"display_name", "Bea"}}}));
    EXPECT_EQ(renamed.userMetadata.value("display_name").toString(), QStringLiteral("Bea"));
    EXPECT_EQ(auth->currentUser()->userMetadata.value("display_name").toString(),
              QStringLiteral("Bea"));
    EXPECT_NE(store.load().indexOf("Bea"), -1) << "the stored session carries the updated user";

    runTask(auth->updateUser({QStringLiteral("new password 2"), std::nullopt}));

    runTask(auth->signOut());
    EXPECT_FALSE(auth->isSignedIn());
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_THROW(runTask(auth->fetchUser()), AuthError);

    EXPECT_THROW(runTask(auth->signInWithPassword(email, kPassword)), AuthError);
    const Session in = runTask(auth->signInWithPassword(email, QStringLiteral("new password 2")));
    EXPECT_EQ(in.user.id, up.user->id);
    EXPECT_EQ(in.user.userMetadata.value("display_name").toString(), QStringLiteral("Bea"));

    const std::vector<Event> expected{Event::SignedIn, Event::UserUpdated, Event::UserUpdated,
                                      Event::SignedOut, Event::SignedIn};
    EXPECT_EQ(log.events, expected);
}

TEST_F(AuthFlow, EmailCodeSignsInAndCreatesTheAccount) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    EventLog log(client->auth());
    const QString email = freshEmail();

    runTask(client->auth()->sendEmailCode(email));
    const QString code = server->lastCode(email);
    ASSERT_EQ(code.size(), 8);
    const Session s =
        runTask(client->auth()->verifyEmailCode(email, code, AuthClient::OtpType::Email));
    EXPECT_EQ(s.user.email, email.toLower());
    EXPECT_TRUE(s.user.emailConfirmedAt.has_value());
    EXPECT_EQ(log.events, std::vector<Event>{Event::SignedIn});

    // A used code does not sign in twice.
    try {
        runTask(client->auth()->verifyEmailCode(email, code, AuthClient::OtpType::Email));
        FAIL() << "a used code was accepted";
    } catch (const AuthError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("otp_expired"));
        EXPECT_EQ(e.status(), 403);
    }
}

TEST_F(AuthFlow, RecoveryCodeReportsPasswordRecovery) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    const QString email = freshEmail();
    const Session first = signUp(*client, email);
    runTask(client->auth()->signOut());

    EventLog log(client->auth());
    runTask(client->auth()->sendRecoveryCode(email));
    const Session s = runTask(client->auth()->verifyEmailCode(email, server->lastCode(email),
                                                              AuthClient::OtpType::Recovery));
    EXPECT_EQ(s.user.id, first.user.id);
    EXPECT_EQ(log.events, std::vector<Event>{Event::PasswordRecovery});
    runTask(client->auth()->updateUser({QStringLiteral("recovered 123"), std::nullopt}));
    runTask(client->auth()->signOut());
    EXPECT_NO_THROW(
        runTask(client->auth()->signInWithPassword(email, QStringLiteral("recovered 123"))));

    // An address without account is answered like any other.
    EXPECT_NO_THROW(runTask(client->auth()->sendRecoveryCode(freshEmail())));
}

TEST_F(AuthFlow, SignOutScopes) {
    struct Case {
        AuthClient::LogoutScope scope;
        const char* name;
        bool staysSignedIn;    // the client that signs out
        bool ownTokenWorks;    // its refresh token on the server afterwards
        bool otherTokenWorks;  // another device's session of the same user
    };
    const Case cases[] = {
        {AuthClient::LogoutScope::Global, "global", false, false, false},
        {AuthClient::LogoutScope::Local, "local", false, false, true},
        {AuthClient::LogoutScope::Others, "others", true, true, false},
    };
    auto tokenWorks = [&](const QString& refreshToken) {
        const auto reply =
            server->request("POST", "/auth/v1/token?grant_type=refresh_token",
                            QJsonDocument(QJsonObject{{"refresh_token", refreshToken}}).toJson(),
                            {{"X-Supabase-Api-Version", "2024-01-01"}});
        return reply.status == 200;
    };
    for (const Case& c : cases) {
        MemorySessionStore storeA, storeB;
        auto a = makeClient(&storeA);
        auto b = makeClient(&storeB);
        const QString email = freshEmail();
        signUp(*a, email);
        runTask(b->auth()->signInWithPassword(email, kPassword));
        const QString tokenA = a->auth()->session()->refreshToken;
        const QString tokenB = b->auth()->session()->refreshToken;

        runTask(a->auth()->signOut(c.scope));
        EXPECT_EQ(a->auth()->isSignedIn(), c.staysSignedIn) << c.name;
        EXPECT_EQ(storeA.load().isEmpty(), !c.staysSignedIn) << c.name;
        EXPECT_EQ(tokenWorks(tokenA), c.ownTokenWorks) << c.name;
        EXPECT_EQ(tokenWorks(tokenB), c.otherTokenWorks) << c.name;
    }
}

TEST_F(AuthFlow, SignOutForgetsTheSessionEvenWithoutAnAnswer) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    signUp(*client, freshEmail());
    EventLog log(client->auth());
    // Every attempt: the transport resends a request once when a kept-alive
    // connection closes under it.
    server->addFault({{"path", "/auth/v1/logout"}, {"drop", true}, {"count", -1}});
    EXPECT_NO_THROW(runTask(client->auth()->signOut()));
    EXPECT_FALSE(client->auth()->isSignedIn());
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_EQ(log.events, std::vector<Event>{Event::SignedOut});
}

TEST_F(AuthFlow, WrongApiKeyIsRefusedWithoutCode) {
    MemorySessionStore store;
    ClientOptions o = options();
    o.apiKey = QStringLiteral("not-the-key");
    auto client = makeClient(&store, o);
    try {
        runTask(client->auth()->signInWithPassword(freshEmail(), kPassword));
        FAIL();
    } catch (const AuthError& e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_TRUE(e.code().isEmpty());
        EXPECT_EQ(e.message(), QStringLiteral("Invalid API key"));
    }
}

// Each code the account screens word, produced by the server itself where it
// can be, otherwise by an injected answer in the hosted service's exact shape.
TEST_F(AuthFlow, ErrorCodesTheAppMaps) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    AuthClient* auth = client->auth();
    const QString existing = freshEmail();
    signUp(*client, existing);

    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> call;
        const char* code;
        int status;
    };
    auto inject = [&](const char* path, int status, const char* code, const char* message) {
        return [=] {
            server->addFault({{"path", path},
                              {"status", status},
                              {"headers", QJsonObject{{"X-Supabase-Api-Version", "2024-01-01"}}},
                              {"body", QJsonObject{{"code", code}, {"message", message}}}});
        };
    };
    const std::vector<Case> cases = {
        {"wrong password",
         {},
         [&] { runTask(auth->signInWithPassword(existing, "wrong password")); },
         "invalid_credentials",
         400},
        {"unknown address",
         {},
         [&] { runTask(auth->signInWithPassword(freshEmail(), kPassword)); },
         "invalid_credentials",
         400},
        {"registered twice",
         {},
         [&] { runTask(auth->signUp(existing, kPassword)); },
         "user_already_exists",
         422},
        {"short password",
         {},
         [&] { runTask(auth->signUp(freshEmail(), "12345")); },
         "weak_password",
         422},
        {"wrong code",
         {},
         [&] { runTask(auth->verifyEmailCode(existing, "000000", AuthClient::OtpType::Email)); },
         "otp_expired",
         403},
        {"same password",
         {},
         [&] {
             runTask(auth->updateUser({kPassword, std::nullopt}));
         },
         "same_password",
         422},
        {"malformed address",
         {},
         [&] { runTask(auth->signUp("not an address", kPassword)); },
         "validation_failed",
         400},
        {"no account for code",
         {},
         [&] { runTask(auth->sendEmailCode(freshEmail(), false)); },
         "otp_disabled",
         422},
        {"email_exists",
         inject("/auth/v1/user", 422, "email_exists",
                "A user with this email address has already been registered"),
         [&] {
             runTask(auth->updateUser({std::nullopt, QJsonObject{}}));
         },
         "email_exists", 422},
        {"email_address_invalid",
         inject("/auth/v1/signup", 400, "email_address_invalid",
                "Email address \"a@b.co\" is invalid"),
         [&] { runTask(auth->signUp(freshEmail(), kPassword)); }, "email_address_invalid", 400},
        {"over_request_rate_limit",
         inject("/auth/v1/token", 429, "over_request_rate_limit", "Request rate limit reached"),
         [&] { runTask(auth->signInWithPassword(existing, kPassword)); }, "over_request_rate_limit",
         429},
    };
    for (const Case& c : cases) {
        if (c.setUp) c.setUp();
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AuthError& e) {
            EXPECT_EQ(e.code(), QString::fromLatin1(c.code)) << c.name << ": " << e.what();
            EXPECT_EQ(e.status(), c.status) << c.name;
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
            EXPECT_EQ(QString::fromUtf8(e.what()).indexOf(kPassword), -1) << c.name;
        }
        server->clearFaults();
    }
    EXPECT_TRUE(auth->isSignedIn()) << "failed calls leave the session alone";
}

TEST_F(AuthFlow, WeakPasswordCarriesReasons) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    try {
        runTask(client->auth()->signUp(freshEmail(), "123"));
        FAIL();
    } catch (const AuthError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("weak_password"));
        EXPECT_EQ(e.weakPasswordReasons(), QStringList{"length"});
    }
}

// Failures without an answer or with a server failure carry no code; their
// texts hold no secret.
TEST_F(AuthFlow, TransportFailuresAndServerErrorsCarryNoCode) {
    MemorySessionStore store;
    const QString email = freshEmail();
    Session s;
    {
        auto setup = makeClient(&store);
        s = signUp(*setup, email);
        runTask(setup->auth()->signOut(AuthClient::LogoutScope::Local));
    }
    ClientOptions o = options();
    o.requestTimeout = std::chrono::milliseconds(1000);
    auto client = makeClient(&store, o);

    struct Case {
        const char* name;
        QJsonObject fault;
        bool network;
        bool timeout;
        int status;
    };
    const Case cases[] = {
        {"dropped", {{"path", "/auth/v1/token"}, {"drop", true}, {"count", -1}}, true, false, 0},
        {"late", {{"path", "/auth/v1/token"}, {"delay_ms", 2500}}, true, true, 0},
        {"500 json",
         {{"path", "/auth/v1/token"},
          {"status", 500},
          {"body", QJsonObject{{"code", "unexpected_failure"}, {"message", "Unexpected failure"}}}},
         false,
         false,
         500},
        {"503 html",
         {{"path", "/auth/v1/token"}, {"status", 503}, {"body", "<html>down</html>"}},
         false,
         false,
         503},
    };
    for (const Case& c : cases) {
        server->addFault(c.fault);
        try {
            runTask(client->auth()->signInWithPassword(email, kPassword));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AuthError& e) {
            EXPECT_TRUE(e.code().isEmpty()) << c.name;
            EXPECT_EQ(e.status(), c.status) << c.name;
            EXPECT_EQ(dynamic_cast<const NetworkError*>(&e) != nullptr, c.network) << c.name;
            EXPECT_EQ(dynamic_cast<const TimeoutError*>(&e) != nullptr, c.timeout) << c.name;
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
            for (const QString& secret :
                 {kPassword, DevServerProcess::publishableKey(), s.accessToken, s.refreshToken})
                EXPECT_EQ(QString::fromUtf8(e.what()).indexOf(secret), -1) << c.name;
        }
        server->clearFaults();
        EXPECT_FALSE(client->auth()->isSignedIn());
    }
    QThread::msleep(1700);  // the late answer's server thread
}

class ConfirmEmail : public ServerTest {
protected:
    ConfirmEmail() { args = {"--confirm-email", "--email-interval", "0"}; }
};

TEST_F(ConfirmEmail, SignUpWaitsForTheCode) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    EventLog log(client->auth());
    const QString email = freshEmail();

    const SignUpResult r =
        runTask(client->auth()->signUp(email, kPassword, {{"display_name", "Cy"}}));
    EXPECT_FALSE(r.session.has_value());
    ASSERT_TRUE(r.user.has_value());
    EXPECT_FALSE(r.user->emailConfirmedAt.has_value());
    EXPECT_FALSE(client->auth()->isSignedIn());
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_TRUE(log.events.empty());

    try {
        runTask(client->auth()->signInWithPassword(email, kPassword));
        FAIL();
    } catch (const AuthError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("email_not_confirmed"));
    }

    const Session s = runTask(client->auth()->verifyEmailCode(email, server->lastCode(email),
                                                              AuthClient::OtpType::Signup));
    EXPECT_TRUE(s.user.emailConfirmedAt.has_value());
    EXPECT_EQ(s.user.userMetadata.value("display_name").toString(), QStringLiteral("Cy"));
    EXPECT_EQ(log.events, std::vector<Event>{Event::SignedIn});
}

class RateLimited : public ServerTest {
protected:
    RateLimited() { args = {}; }  // the server's own 60 s interval between mails
};

TEST_F(RateLimited, SecondMailWithinTheIntervalIsRefused) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    const QString email = freshEmail();
    runTask(client->auth()->sendEmailCode(email));
    try {
        runTask(client->auth()->sendEmailCode(email));
        FAIL();
    } catch (const AuthError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("over_email_send_rate_limit"));
        EXPECT_EQ(e.status(), 429);
    }
}

// ---- session persistence and refresh --------------------------------------------------------

class SessionLife : public ServerTest {};

TEST_F(SessionLife, RestoredAfterARestart) {
    QTemporaryDir dir;
    FileSessionStore store(dir.filePath("session.json"));
    QString userId;
    {
        auto client = makeClient(&store);
        userId = signUp(*client, freshEmail()).user.id;
    }
    auto again = makeClient(&store);
    EventLog log(again->auth());
    ASSERT_TRUE(again->auth()->isSignedIn());
    EXPECT_EQ(again->auth()->currentUser()->id, userId);
    EXPECT_EQ(runTask(again->auth()->fetchUser()).id, userId);
    EXPECT_TRUE(log.events.empty()) << "a fresh restored session needs no refresh";
}

TEST_F(SessionLife, UnreadableStoredSessionIsDropped) {
    MemorySessionStore store;
    store.save("{\"access_token\": 12");
    auto client = makeClient(&store);
    EXPECT_FALSE(client->auth()->isSignedIn());
    EXPECT_TRUE(store.load().isEmpty());
}

TEST_F(SessionLife, ConcurrentCallersShareOneRefresh) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    const Session before = signUp(*client, freshEmail());
    EventLog log(client->auth());

    std::vector<Session> results;
    int done = 0;
    auto one = [&]() -> QCoro::Task<void> {
        results.push_back(co_await client->auth()->refreshSession());
        ++done;
    };
    auto a = one();
    auto b = one();
    auto c = one();
    ASSERT_TRUE(waitUntil([&] { return done == 3; }));
    EXPECT_EQ(log.events, std::vector<Event>{Event::TokenRefreshed});
    for (const Session& s : results) {
        EXPECT_EQ(s.refreshToken, results[0].refreshToken);
        EXPECT_EQ(s.accessToken, results[0].accessToken);
    }
    EXPECT_NE(results[0].refreshToken, before.refreshToken);
    EXPECT_EQ(client->auth()->session()->refreshToken, results[0].refreshToken);
    EXPECT_NE(store.load().indexOf(results[0].refreshToken.toUtf8()), -1)
        << "the new refresh token is stored";
    // The rotated token is the one that keeps working.
    EXPECT_NO_THROW(runTask(client->auth()->refreshSession()));
}

TEST_F(SessionLife, RefusedRefreshSignsOut) {
    MemorySessionStore storeA;
    auto a = makeClient(&storeA);
    const QString email = freshEmail();
    signUp(*a, email);
    signOutEverywhere(email);  // revokes a's refresh token too

    EventLog log(a->auth());
    try {
        runTask(a->auth()->refreshSession());
        FAIL();
    } catch (const AuthError& e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_FALSE(e.code().isEmpty());
    }
    EXPECT_FALSE(a->auth()->isSignedIn());
    EXPECT_TRUE(storeA.load().isEmpty());
    EXPECT_EQ(log.events, std::vector<Event>{Event::SignedOut});
}

TEST_F(SessionLife, ASessionEndedEverywhereIsOverAtTheUserEndpoint) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<User>(AuthClient&)> call;
    };
    const std::vector<Case> cases = {
        {"GET /user", [](AuthClient& auth) { return auth.fetchUser(); }},
        {"PUT /user", [](AuthClient& auth) {
             UserUpdate update;
             update.data = QJsonObject{{"display_name", "x"}};
             return auth.updateUser(update);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySessionStore storeA;
        auto a = makeClient(&storeA);
        const QString email = freshEmail();
        signUp(*a, email);
        // This one's access token still runs, but the service no longer knows its session.
        signOutEverywhere(email);

        EventLog log(a->auth());
        try {
            runTask(c.call(*a->auth()));
            ADD_FAILURE() << "no error";
        } catch (const AuthError& e) {
            EXPECT_EQ(e.code(), "session_not_found");
            EXPECT_EQ(e.status(), 403);
        }
        EXPECT_FALSE(a->auth()->isSignedIn());
        EXPECT_TRUE(storeA.load().isEmpty());
        EXPECT_EQ(log.events, std::vector<Event>{Event::SignedOut});
    }
}

TEST_F(SessionLife, ALostRefreshAnswerIsTakenBackByTheNextRefresh) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    const Session first = signUp(*client, freshEmail());
    EventLog log(client->auth());

    // The service rotates the token but the answer never arrives (Qt sends the request
    // once more when a connection closes without an answer: that answer is lost too).
    server->addFault({{"path", "/auth/v1/token"}, {"drop_answer", true}, {"count", 2}});
    EXPECT_THROW(runTask(client->auth()->refreshSession()), AuthNetworkError);
    ASSERT_TRUE(client->auth()->isSignedIn());
    EXPECT_EQ(client->auth()->session()->refreshToken, first.refreshToken) << "only the old token is known here";
    server->clearFaults();

    // Asking again with the old token gives the session's current tokens.
    const Session now = runTask(client->auth()->refreshSession());
    EXPECT_NE(now.refreshToken, first.refreshToken);
    EXPECT_EQ(log.events, std::vector<Event>{Event::TokenRefreshed});
    EXPECT_NE(store.load().indexOf(now.refreshToken.toUtf8()), -1);
    EXPECT_EQ(runTask(client->auth()->fetchUser()).id, first.user.id);
    EXPECT_NO_THROW(runTask(client->auth()->refreshSession())) << "and they rotate on as usual";
}

TEST_F(SessionLife, RevokedStoredSessionSignsOutAtStart) {
    MemorySessionStore store;
    const QString email = freshEmail();
    {
        auto first = makeClient(&store);
        signUp(*first, email);
    }
    signOutEverywhere(email);

    tamrivel::ManualClock clock(QDateTime::currentMSecsSinceEpoch() + 3590 * 1000);  // the stored token is due
    ClientOptions o = options();
    o.clock = &clock;
    auto client = makeClient(&store, o);
    EventLog log(client->auth());
    EXPECT_TRUE(client->auth()->isSignedIn()) << "taken up before the refresh answers";
    ASSERT_TRUE(waitUntil([&] { return !client->auth()->isSignedIn(); }));
    EXPECT_EQ(log.events, std::vector<Event>{Event::SignedOut});
    EXPECT_TRUE(store.load().isEmpty());
}

TEST_F(SessionLife, RefreshWithoutAnswerKeepsTheSession) {
    MemorySessionStore store;
    ClientOptions o = options();
    o.refreshTimeout = std::chrono::milliseconds(1000);
    auto client = makeClient(&store, o);
    signUp(*client, freshEmail());
    EventLog log(client->auth());

    server->addFault({{"path", "/auth/v1/token"}, {"delay_ms", 2500}});
    EXPECT_THROW(runTask(client->auth()->refreshSession()), AuthTimeoutError);
    EXPECT_TRUE(client->auth()->isSignedIn());
    server->addFault({{"path", "/auth/v1/token"}, {"drop", true}, {"count", -1}});
    EXPECT_THROW(runTask(client->auth()->refreshSession()), AuthNetworkError);
    server->clearFaults();
    server->addFault({{"path", "/auth/v1/token"}, {"status", 503}});
    EXPECT_THROW(runTask(client->auth()->refreshSession()), AuthError);
    EXPECT_TRUE(client->auth()->isSignedIn());
    EXPECT_FALSE(store.load().isEmpty());
    EXPECT_TRUE(log.events.empty());
    server->clearFaults();
    QThread::msleep(1700);
}

TEST_F(SessionLife, DueTokenIsRefreshedByTheTimer) {
    MemorySessionStore store;
    tamrivel::ManualClock clock(QDateTime::currentMSecsSinceEpoch());
    ClientOptions o = options();
    o.clock = &clock;
    o.autoRefreshTick = std::chrono::milliseconds(50);
    auto client = makeClient(&store, o);
    const Session s = signUp(*client, freshEmail());
    EventLog log(client->auth());

    clock.advance(200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.events.empty()) << "not due yet";

    clock.jumpWall((*s.expiresAt - clock.nowMs() / 1000 - 30) * 1000);  // 30 s left
    EXPECT_TRUE(log.events.empty()) << "only the tick refreshes";
    clock.advance(50);
    ASSERT_TRUE(waitUntil([&] { return !log.events.empty(); }));
    EXPECT_EQ(log.events.front(), Event::TokenRefreshed);
    EXPECT_NE(client->auth()->session()->refreshToken, s.refreshToken);
}

class ShortTokens : public ServerTest {
protected:
    ShortTokens() { args = {"--access-token-ttl", "2", "--email-interval", "0"}; }
};

TEST_F(ShortTokens, ExpiredSessionIsRefreshedBeforeARequest) {
    QTemporaryDir dir;
    FileSessionStore store(dir.filePath("session.json"));
    Session first;
    {
        auto client = makeClient(&store);
        first = signUp(*client, freshEmail());
    }
    QThread::msleep(3000);  // the stored access token has expired on the server too

    ClientOptions o = options();
    o.autoRefreshTick = std::chrono::hours(1);  // only the request itself may refresh
    auto client = makeClient(&store, o);
    EventLog log(client->auth());
    ASSERT_TRUE(client->auth()->isSignedIn());
    EXPECT_EQ(runTask(client->auth()->fetchUser()).id, first.user.id);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), Event::TokenRefreshed);
    const Session now = *client->auth()->session();
    EXPECT_NE(now.refreshToken, first.refreshToken);
    EXPECT_NE(store.load().indexOf(now.refreshToken.toUtf8()), -1);

    // REST calls take the same path.
    QThread::msleep(2500);
    const QString id = QStringLiteral("short-%1").arg(QCoreApplication::applicationPid());
    EXPECT_NO_THROW(runTask(
        client->rest()->insert("gardens", QJsonObject{{"id", id}, {"user_id", first.user.id}})));
}

// ---- REST ---------------------------------------------------------------------------------------

class Rest : public ServerTest {
protected:
    static QString newId() {
        static int n = 0;
        return QStringLiteral("0190a1b2-%1-7e5f-8a9b-%2")
            .arg(QCoreApplication::applicationPid())
            .arg(++n, 12, 10, QChar('0'));
    }
};

TEST_F(Rest, WritesByIdWithTheirStatuses) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    const QString uid = signUp(*client, freshEmail()).user.id;
    RestClient* rest = client->rest();
    const QString id = newId();

    runTask(rest->insert(
        "gardens", QJsonObject{{"id", id}, {"user_id", uid}, {"name", "One"}, {"sessions", 1}}));
    EXPECT_EQ(rowById("gardens", id).value("name").toString(), QStringLiteral("One"));

    // A merge upsert writes only the columns it carries.
    runTask(rest->upsert("gardens", QJsonObject{{"id", id}, {"user_id", uid}, {"name", "Two"}}));
    EXPECT_EQ(rowById("gardens", id).value("name").toString(), QStringLiteral("Two"));
    EXPECT_EQ(rowById("gardens", id).value("sessions").toInt(), 1);

    runTask(
        rest->update("gardens", id, QJsonObject{{"sessions", 5}, {"icon_key", QJsonValue::Null}}));
    EXPECT_EQ(rowById("gardens", id).value("sessions").toInt(), 5);
    runTask(rest->update("gardens", id, QJsonObject{}));                      // no-op
    runTask(rest->update("gardens", newId(), QJsonObject{{"sessions", 1}}));  // no row: no error

    runTask(rest->remove("gardens", id));
    EXPECT_TRUE(rowById("gardens", id).isEmpty());
    runTask(rest->remove("gardens", id));  // already gone: no error
}

TEST_F(Rest, IdsWithQueryCharactersStayOneValue) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    const QString uid = signUp(*client, freshEmail()).user.id;
    const QString odd = QStringLiteral("a&id=eq.b+c d,e(f)%20\"g\"花") + newId();
    const QString plain = QStringLiteral("a");

    runTask(client->rest()->insert(
        "gardens", QJsonArray{QJsonObject{{"id", odd}, {"user_id", uid}, {"name", "O"}},
                              QJsonObject{{"id", plain}, {"user_id", uid}, {"name", "P"}}}));
    runTask(client->rest()->update("gardens", odd, QJsonObject{{"name", "odd"}}));
    EXPECT_EQ(rowById("gardens", odd).value("name").toString(), QStringLiteral("odd"));
    EXPECT_EQ(rowById("gardens", plain).value("name").toString(), QStringLiteral("P"));
    runTask(client->rest()->remove("gardens", odd));
    EXPECT_TRUE(rowById("gardens", odd).isEmpty());
    EXPECT_FALSE(rowById("gardens", plain).isEmpty());
}

TEST_F(Rest, RefusalsCarryCodeAndStatus) {
    MemorySessionStore storeA, storeB;
    auto a = makeClient(&storeA);
    auto b = makeClient(&storeB);
    const QString ua = signUp(*a, freshEmail()).user.id;
    const QString ub = signUp(*b, freshEmail()).user.id;
    const QString idA = newId();
    runTask(
        a->rest()->insert("gardens", QJsonObject{{"id", idA}, {"user_id", ua}, {"name", "A's"}}));

    struct Case {
        const char* name;
        std::function<QCoro::Task<void>()> call;
        const char* code;
        int status;
    };
    const std::vector<Case> cases = {
        {"duplicate id",
         [&] {
             return a->rest()->insert("gardens", QJsonObject{{"id", idA}, {"user_id", ua}});
         },
         "23505", 409},
        {"another user's new row",
         [&] {
             return b->rest()->insert("gardens", QJsonObject{{"id", newId()}, {"user_id", ua}});
         },
         "42501", 403},
        {"upsert onto another user's row",
         [&] {
             return b->rest()->upsert("gardens",
                                      QJsonObject{{"id", idA}, {"user_id", ub}, {"name", "mine"}});
         },
         "42501", 403},
        {"unknown column",
         [&] {
             return a->rest()->insert("gardens",
                                      QJsonObject{{"id", newId()}, {"user_id", ua}, {"colour", 1}});
         },
         "PGRST204", 400},
        {"text into an integer",
         [&] {
             return a->rest()->update("gardens", idA, QJsonObject{{"sessions", "many"}});
         },
         "22P02", 400},
        {"missing owner",
         [&] {
             return a->rest()->insert("gardens", QJsonObject{{"id", newId()}});
         },
         "42501", 403},
        {"missing required column",
         [&] {
             return a->rest()->insert("analytics_events", QJsonObject{{"device_id", "d"}});
         },
         "23502", 400},
        {"unknown table",
         [&] {
             return a->rest()->insert("lawns", QJsonObject{{"id", newId()}});
         },
         "PGRST205", 404},
        {"missing procedure",
         [&] {
             return [](RestClient* r) -> QCoro::Task<void> {
                 co_await r->rpc("delete_everything");
             }(a->rest());
         },
         "PGRST202", 404},
    };
    for (const Case& c : cases) {
        try {
            runTask(c.call());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const RestError& e) {
            EXPECT_EQ(e.code(), QString::fromLatin1(c.code)) << c.name << ": " << e.what();
            EXPECT_EQ(e.status(), c.status) << c.name;
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
        }
    }
    // Another user's row is invisible to PATCH and DELETE: no error, no change.
    runTask(b->rest()->update("gardens", idA, QJsonObject{{"name", "taken"}}));
    runTask(b->rest()->remove("gardens", idA));
    EXPECT_EQ(rowById("gardens", idA).value("name").toString(), QStringLiteral("A's"));
}

TEST_F(Rest, SignedOutInsertUsesThePublishableKey) {
    MemorySessionStore store;
    auto client = makeClient(&store);
    const QString device = QStringLiteral("device-%1").arg(newId());
    runTask(client->rest()->insert(
        "analytics_events",
        QJsonArray{
            QJsonObject{
                {"device_id", device}, {"name", "launch"}, {"params", QJsonObject{{"a", 1}}}},
            QJsonObject{{"device_id", device}, {"name", "login"}, {"params", QJsonValue::Null}}}));
    int found = 0;
    for (const QJsonValue& r : rows("analytics_events"))
        if (r.toObject().value("device_id").toString() == device) ++found;
    EXPECT_EQ(found, 2);
    // Synced tables are not writable without an account.
    try {
        runTask(
            client->rest()->insert("gardens", QJsonObject{{"id", newId()}, {"user_id", device}}));
        FAIL();
    } catch (const RestError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("42501"));
        EXPECT_EQ(e.status(), 401);
    }
}

TEST_F(Rest, FailuresWithoutAnAnswer) {
    MemorySessionStore store;
    auto setup = makeClient(&store);
    const QString uid = signUp(*setup, freshEmail()).user.id;
    ClientOptions o = options();
    o.requestTimeout = std::chrono::milliseconds(1000);
    auto client = makeClient(&store, o);
    const QJsonObject row{{"id", newId()}, {"user_id", uid}};

    server->addFault({{"path", "/rest/v1/gardens"}, {"drop", true}, {"count", -1}});
    try {
        runTask(client->rest()->upsert("gardens", row));
        FAIL();
    } catch (const NetworkError& e) {
        EXPECT_EQ(dynamic_cast<const RestError*>(&e), nullptr);
        EXPECT_EQ(dynamic_cast<const TimeoutError*>(&e), nullptr);
        EXPECT_TRUE(e.code().isEmpty());
    }
    server->clearFaults();
    server->addFault({{"path", "/rest/v1/gardens"}, {"delay_ms", 2500}});
    EXPECT_THROW(runTask(client->rest()->upsert("gardens", row)), TimeoutError);
    server->addFault({{"path", "/rest/v1/gardens"},
                      {"status", 503},
                      {"body", QJsonObject{{"code", "23505"}, {"message", "unavailable"}}}});
    try {
        runTask(client->rest()->upsert("gardens", row));
        FAIL();
    } catch (const RestError& e) {
        EXPECT_EQ(e.status(), 503);
        EXPECT_TRUE(e.code().isEmpty()) << "a failing server never looks like a refusal of the row";
    }
    server->clearFaults();
    QThread::msleep(1700);
    EXPECT_NO_THROW(runTask(setup->rest()->upsert("gardens", row)));
}

TEST_F(Rest, DeleteAccountRemovesOnlyTheCallersRows) {
    MemorySessionStore storeA, storeB;
    auto a = makeClient(&storeA);
    auto b = makeClient(&storeB);
    const QString emailA = freshEmail();
    const QString ua = signUp(*a, emailA).user.id;
    const QString ub = signUp(*b, freshEmail()).user.id;
    const QString gA = newId(), gB = newId(), fA = newId(), sB = newId();
    runTask(a->rest()->insert("gardens", QJsonObject{{"id", gA}, {"user_id", ua}}));
    runTask(
        a->rest()->insert("flowers", QJsonObject{{"id", fA}, {"user_id", ua}, {"garden_id", gA}}));
    runTask(b->rest()->insert("gardens", QJsonObject{{"id", gB}, {"user_id", ub}}));
    runTask(b->rest()->insert("focus_sessions",
                              QJsonObject{{"id", sB}, {"user_id", ub}, {"garden_id", gB}}));

    EXPECT_TRUE(runTask(a->rest()->rpc("delete_account")).isNull());
    EXPECT_TRUE(rowById("gardens", gA).isEmpty());
    EXPECT_TRUE(rowById("flowers", fA).isEmpty());
    EXPECT_FALSE(rowById("gardens", gB).isEmpty());
    EXPECT_FALSE(rowById("focus_sessions", sB).isEmpty());

    runTask(a->auth()->signOut());
    try {
        runTask(a->auth()->signInWithPassword(emailA, kPassword));
        FAIL();
    } catch (const AuthError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("invalid_credentials"));
    }
    // Without an account the procedure is refused.
    try {
        runTask(a->rest()->rpc("delete_account"));
        FAIL();
    } catch (const RestError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("42501"));
    }
}

}  // namespace
