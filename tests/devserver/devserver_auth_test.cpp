// The stand-in's /auth/v1 against the hosted service's contract: sessions, tokens, codes,
// error codes in both error shapes.

#include "devserver_process.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <chrono>
#include <functional>
#include <thread>

using namespace tamrivel::test;

namespace {

QJsonObject creds(const std::string& email, const std::string& password) {
    return {{"email", QString::fromStdString(email)}, {"password", QString::fromStdString(password)}};
}

httplib::Headers with(httplib::Headers a, const httplib::Headers& b) {
    a.insert(b.begin(), b.end());
    return a;
}

class AuthTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        open = new DevServerProcess();
        confirming = new DevServerProcess({"--confirm-email"});
    }
    static void TearDownTestSuite() {
        delete open;
        delete confirming;
    }
    static DevServerProcess* open;        // sign-up signs in at once
    static DevServerProcess* confirming;  // sign-up waits for the e-mailed code
};
DevServerProcess* AuthTest::open = nullptr;
DevServerProcess* AuthTest::confirming = nullptr;

TEST_F(AuthTest, SignUpReturnsSessionWithTheClaimsOfTheHostedService) {
    const QJsonObject s = open->signUp("claims@example.com", "secret1", "Ann");
    EXPECT_EQ(s.value("token_type").toString(), "bearer");
    EXPECT_EQ(s.value("expires_in").toInteger(), 3600);
    EXPECT_GE(s.value("refresh_token").toString().size(), 12);
    const QJsonObject user = s.value("user").toObject();
    EXPECT_EQ(user.value("email").toString(), "claims@example.com");
    EXPECT_EQ(user.value("user_metadata").toObject().value("display_name").toString(), "Ann");
    EXPECT_TRUE(user.contains("email_confirmed_at"));
    EXPECT_TRUE(QDateTime::fromString(user.value("created_at").toString(), Qt::ISODateWithMs).isValid());

    const QJsonObject c = jwtClaims(s.value("access_token").toString().toStdString());
    EXPECT_EQ(c.value("sub").toString(), user.value("id").toString());
    EXPECT_EQ(c.value("aud").toString(), "authenticated");  // a string, not an array
    EXPECT_EQ(c.value("role").toString(), "authenticated");
    EXPECT_EQ(c.value("iss").toString().toStdString(), "http://127.0.0.1:" + std::to_string(open->port()) + "/auth/v1");
    EXPECT_EQ(c.value("exp").toInteger(), s.value("expires_at").toInteger());
    EXPECT_EQ(c.value("exp").toInteger() - c.value("iat").toInteger(), 3600);
    EXPECT_EQ(c.value("email").toString(), "claims@example.com");
    EXPECT_EQ(c.value("aal").toString(), "aal1");
    EXPECT_EQ(c.value("amr").toArray().at(0).toObject().value("method").toString(), "password");
    EXPECT_FALSE(c.value("session_id").toString().isEmpty());
    EXPECT_EQ(c.value("is_anonymous"), QJsonValue(false));
    EXPECT_EQ(c.value("user_metadata").toObject().value("display_name").toString(), "Ann");

    // Password sign-in, current user, and the e-mail is matched case-insensitively.
    const QJsonObject again = open->signIn("Claims@Example.com", "secret1");
    Reply me = open->get("/auth/v1/user", bearer(again));
    ASSERT_EQ(me.status, 200) << me.body;
    EXPECT_EQ(me.obj().value("id"), user.value("id"));
}

struct ErrorCase {
    const char* name;
    bool confirmingServer;
    std::function<Reply(const DevServerProcess&, const httplib::Headers&, const std::string& email)> act;
    int status;
    const char* code;
};

const std::vector<ErrorCase>& errorCases() {
    using H = const httplib::Headers&;
    using S = const DevServerProcess&;
    using E = const std::string&;
    static const std::vector<ErrorCase> cases = {
        {"wrong password", false, [](S s, H h, E e) {
             s.signUp(e, "secret1");
             return s.post("/auth/v1/token?grant_type=password", creds(e, "secret2"), h);
         }, 400, "invalid_credentials"},
        {"unknown address", false, [](S s, H h, E e) {
             return s.post("/auth/v1/token?grant_type=password", creds(e, "secret1"), h);
         }, 400, "invalid_credentials"},
        {"unconfirmed address", true, [](S s, H h, E e) {
             s.signUp(e, "secret1");
             return s.post("/auth/v1/token?grant_type=password", creds(e, "secret1"), h);
         }, 400, "email_not_confirmed"},
        {"unconfirmed address, wrong password", true, [](S s, H h, E e) {
             s.signUp(e, "secret1");
             return s.post("/auth/v1/token?grant_type=password", creds(e, "secret9"), h);
         }, 400, "invalid_credentials"},
        {"registered twice", false, [](S s, H h, E e) {
             s.signUp(e, "secret1");
             return s.post("/auth/v1/signup", creds(e, "secret1"), h);
         }, 422, "user_already_exists"},
        {"short password", false, [](S s, H h, E e) {
             return s.post("/auth/v1/signup", creds(e, "12345"), h);
         }, 422, "weak_password"},
        {"sign-up without password", false, [](S s, H h, E e) {
             return s.post("/auth/v1/signup", QJsonObject{{"email", QString::fromStdString(e)}}, h);
         }, 400, "validation_failed"},
        {"sign-up with a malformed address", false, [](S s, H h, E) {
             return s.post("/auth/v1/signup", creds("not-an-address", "secret1"), h);
         }, 400, "validation_failed"},
        {"sign-up with an undeliverable address", false, [](S s, H h, E) {
             return s.post("/auth/v1/signup", creds("someone@mail.invalid", "secret1"), h);
         }, 400, "email_address_invalid"},
        {"code to an undeliverable address", false, [](S s, H h, E) {
             return s.post("/auth/v1/otp", QJsonObject{{"email", "someone@mail.invalid"}}, h);
         }, 400, "email_address_invalid"},
        {"sign-up without address", false, [](S s, H h, E) {
             return s.post("/auth/v1/signup", QJsonObject{{"password", "secret1"}}, h);
         }, 422, "anonymous_provider_disabled"},
        {"broken JSON", false, [](S s, H h, E) {
             return s.send("POST", "/auth/v1/signup", "{\"email\": ", h);
         }, 400, "bad_json"},
        {"wrong code", false, [](S s, H h, E e) {
             s.post("/auth/v1/otp", QJsonObject{{"email", QString::fromStdString(e)}, {"create_user", true}});
             std::string code = s.lastCode(e);
             code[0] = code[0] == '9' ? '0' : char(code[0] + 1);
             return s.post("/auth/v1/verify", QJsonObject{{"type", "email"}, {"email", QString::fromStdString(e)},
                                                          {"token", QString::fromStdString(code)}}, h);
         }, 403, "otp_expired"},
        {"code for an unknown address", false, [](S s, H h, E e) {
             return s.post("/auth/v1/verify", QJsonObject{{"type", "email"}, {"email", QString::fromStdString(e)},
                                                          {"token", "123456"}}, h);
         }, 403, "otp_expired"},
        {"recovery code used as sign-up code", false, [](S s, H h, E e) {
             s.signUp(e, "secret1");
             s.post("/auth/v1/recover", QJsonObject{{"email", QString::fromStdString(e)}});
             return s.post("/auth/v1/verify", QJsonObject{{"type", "signup"}, {"email", QString::fromStdString(e)},
                                                          {"token", QString::fromStdString(s.lastCode(e))}}, h);
         }, 403, "otp_expired"},
        {"code without creating the user", false, [](S s, H h, E e) {
             return s.post("/auth/v1/otp", QJsonObject{{"email", QString::fromStdString(e)}, {"create_user", false}}, h);
         }, 422, "otp_disabled"},
        {"verify without type", false, [](S s, H h, E e) {
             return s.post("/auth/v1/verify", QJsonObject{{"email", QString::fromStdString(e)}, {"token", "123456"}}, h);
         }, 400, "validation_failed"},
        {"recovery without address", false, [](S s, H h, E) {
             return s.post("/auth/v1/recover", QJsonObject{}, h);
         }, 400, "validation_failed"},
        {"refresh token too short", false, [](S s, H h, E) {
             return s.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", "abc"}}, h);
         }, 400, "validation_failed"},
        {"unknown refresh token", false, [](S s, H h, E) {
             return s.post("/auth/v1/token?grant_type=refresh_token",
                           QJsonObject{{"refresh_token", "abcdefghijklmnopqrstuvwxyz"}}, h);
         }, 400, "refresh_token_not_found"},
        {"unknown grant", false, [](S s, H h, E e) {
             return s.post("/auth/v1/token?grant_type=magic", creds(e, "secret1"), h);
         }, 400, "invalid_credentials"},
        {"user without token", false, [](S s, H h, E) {
             return s.get("/auth/v1/user", h);
         }, 401, "no_authorization"},
        {"user with forged token", false, [](S s, H h, E e) {
             std::string token = s.signUp(e, "secret1").value("access_token").toString().toStdString();
             // The signature's first character: its last one carries two unused bits, and
             // changing only those leaves the signature as it was.
             char& c = token[token.rfind('.') + 1];
             c = c == 'A' ? 'B' : 'A';
             return s.get("/auth/v1/user", with(h, {{"Authorization", "Bearer " + token}}));
         }, 403, "bad_jwt"},
        {"same password again", false, [](S s, H h, E e) {
             const QJsonObject session = s.signUp(e, "secret1");
             return s.send("PUT", "/auth/v1/user", json(QJsonObject{{"password", "secret1"}}), with(h, bearer(session)));
         }, 422, "same_password"},
        {"weak new password", false, [](S s, H h, E e) {
             const QJsonObject session = s.signUp(e, "secret1");
             return s.send("PUT", "/auth/v1/user", json(QJsonObject{{"password", "123"}}), with(h, bearer(session)));
         }, 422, "weak_password"},
        {"logout with unknown scope", false, [](S s, H h, E e) {
             const QJsonObject session = s.signUp(e, "secret1");
             return s.send("POST", "/auth/v1/logout?scope=everyone", "", with(h, bearer(session)));
         }, 400, "validation_failed"},
    };
    return cases;
}

TEST_F(AuthTest, ErrorCodesInBothShapes) {
    int n = 0;
    for (const ErrorCase& c : errorCases()) {
        for (bool modern : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (modern ? " (2024-01-01 shape)" : " (legacy shape)"));
            const std::string email = "err" + std::to_string(n++) + "@example.com";
            httplib::Headers h;
            if (modern)
                h.emplace("X-Supabase-Api-Version", "2024-01-01");
            const Reply r = c.act(c.confirmingServer ? *confirming : *open, h, email);
            ASSERT_EQ(r.status, c.status) << r.body;
            const QJsonObject body = r.obj();
            if (modern) {
                EXPECT_EQ(body.value("code").toString().toStdString(), c.code) << r.body;
                EXPECT_TRUE(body.value("message").isString()) << r.body;
                EXPECT_EQ(r.header("X-Supabase-Api-Version"), "2024-01-01");
            } else {
                EXPECT_EQ(body.value("code").toInt(), c.status) << r.body;
                EXPECT_EQ(body.value("error_code").toString().toStdString(), c.code) << r.body;
                EXPECT_TRUE(body.value("msg").isString()) << r.body;
                EXPECT_EQ(r.header("x-sb-error-code"), c.code);
                EXPECT_EQ(r.header("X-Supabase-Api-Version"), "");
            }
            if (std::string(c.code) == "weak_password") {
                EXPECT_EQ(body.value("weak_password").toObject().value("reasons").toArray(), QJsonArray{"length"});
            }
        }
    }
}

TEST_F(AuthTest, GatewayRefusesRequestsWithoutTheKeyButLetsVerifyThrough) {
    Reply r = open->send("POST", "/auth/v1/signup", json(creds("nokey@example.com", "secret1")), {}, false);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.obj().value("message").toString(), "No API key found in request");
    r = open->send("POST", "/auth/v1/signup", json(creds("nokey@example.com", "secret1")), {{"apikey", "wrong"}}, false);
    EXPECT_EQ(r.status, 401);
    r = open->send("POST", "/rest/v1/analytics_events", "{}", {}, false);
    EXPECT_EQ(r.status, 401);
    // The key may also come as a query parameter.
    r = open->send("POST", "/auth/v1/signup?apikey=" + std::string(kAnonKey), json(creds("qkey@example.com", "secret1")),
                   {}, false);
    EXPECT_EQ(r.status, 200) << r.body;
    // /verify is open: a wrong code is refused by the auth server, not by the gateway.
    r = open->send("POST", "/auth/v1/verify",
                   json(QJsonObject{{"type", "email"}, {"email", "qkey@example.com"}, {"token", "000000"}}), {}, false);
    EXPECT_EQ(r.status, 403);
}

Reply refresh(const DevServerProcess& server, const QJsonObject& session) {
    return server.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", session.value("refresh_token")}},
                       {{"X-Supabase-Api-Version", "2024-01-01"}});
}

QJsonValue sessionId(const QJsonObject& session) {
    return jwtClaims(session.value("access_token").toString().toStdString()).value("session_id");
}

TEST_F(AuthTest, RefreshRotatesAndGivesALostAnswerBack) {
    const QJsonObject first = open->signUp("rotate@example.com", "secret1");
    Reply r = refresh(*open, first);
    ASSERT_EQ(r.status, 200) << r.body;
    const QJsonObject second = r.obj();
    EXPECT_NE(second.value("refresh_token"), first.value("refresh_token"));
    EXPECT_EQ(sessionId(second), sessionId(first));
    EXPECT_EQ(open->get("/auth/v1/user", bearer(second)).status, 200);

    // The client lost that answer and asks again with the rotated token: it gets the
    // session's current token back instead of a new one.
    r = refresh(*open, first);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.obj().value("refresh_token"), second.value("refresh_token"));
    EXPECT_EQ(sessionId(r.obj()), sessionId(first));
    EXPECT_EQ(open->get("/auth/v1/user", bearer(r.obj())).status, 200);

    // The current token rotates on; the older one, no longer the parent of the current
    // token, is swapped again while the reuse interval (10 s by default) lasts.
    r = refresh(*open, second);
    ASSERT_EQ(r.status, 200) << r.body;
    const QJsonObject third = r.obj();
    r = refresh(*open, first);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_NE(r.obj().value("refresh_token"), third.value("refresh_token"));
    EXPECT_NE(r.obj().value("refresh_token"), first.value("refresh_token"));
    EXPECT_EQ(refresh(*open, third).status, 200) << "the other branch keeps working";
}

TEST(AuthLimits, ReusePastTheIntervalRevokesTheSessionsRefreshTokens) {
    DevServerProcess server({"--refresh-token-reuse-interval", "0"});
    const QJsonObject first = server.signUp("reuse@example.com", "secret1");
    const QJsonObject second = refresh(server, first).obj();
    const QJsonObject third = refresh(server, second).obj();
    ASSERT_FALSE(third.value("refresh_token").toString().isEmpty());

    // The parent of the current token is a lost answer whatever the interval.
    Reply r = refresh(server, second);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.obj().value("refresh_token"), third.value("refresh_token"));

    // An older one past the interval: refused, and every refresh token of the session goes.
    r = refresh(server, first);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.code(), "refresh_token_already_used");
    r = refresh(server, third);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.code(), "refresh_token_already_used");
    // The session itself lives on until its access token runs out.
    EXPECT_EQ(server.get("/auth/v1/user", bearer(third)).status, 200);
}

TEST_F(AuthTest, ConfirmationCodeConfirmsAndSignsIn) {
    const std::string email = "confirm@example.com";
    const QJsonObject user = confirming->signUp(email, "secret1");
    EXPECT_FALSE(user.contains("access_token"));
    EXPECT_TRUE(user.value("id").isString());
    EXPECT_FALSE(user.contains("email_confirmed_at"));
    const QJsonArray mails = confirming->outbox(email);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].toObject().value("kind").toString(), "signup");
    const std::string code = mails[0].toObject().value("code").toString().toStdString();
    EXPECT_EQ(code.size(), 8u);

    const QJsonObject verify{{"type", "email"}, {"email", "Confirm@example.com "}, {"token", QString::fromStdString(code)}};
    Reply r = confirming->post("/auth/v1/verify", verify);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(r.obj().value("user").toObject().contains("email_confirmed_at"));
    EXPECT_EQ(r.obj().value("user").toObject().value("user_metadata").toObject().value("email_verified"), QJsonValue(true));
    // A code works once.
    EXPECT_EQ(confirming->post("/auth/v1/verify", verify).status, 403);
    confirming->signIn(email, "secret1");

    // Registering the confirmed address again discloses nothing: a made-up user, no mail.
    r = confirming->post("/auth/v1/signup", creds(email, "other-password"));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_NE(r.obj().value("id"), user.value("id"));
    EXPECT_EQ(r.obj().value("identities").toArray().size(), 0);
    EXPECT_FALSE(r.obj().contains("access_token"));
    EXPECT_EQ(confirming->outbox(email).size(), 1);
}

TEST_F(AuthTest, UnconfirmedSignUpAgainResendsTheCode) {
    const std::string email = "resend@example.com";
    confirming->signUp(email, "secret1");
    const QJsonObject again = confirming->signUp(email, "secret1");
    EXPECT_FALSE(again.contains("access_token"));
    const QJsonArray mails = confirming->outbox(email);
    ASSERT_EQ(mails.size(), 2);
    const auto verify = [&](const QJsonValue& code) {
        return confirming->post("/auth/v1/verify", QJsonObject{{"type", "signup"}, {"email", QString::fromStdString(email)},
                                                               {"token", code}});
    };
    // The new code replaces the old one.
    if (mails[0].toObject().value("code") != mails[1].toObject().value("code")) {
        EXPECT_EQ(verify(mails[0].toObject().value("code")).status, 403);
    }
    Reply r = verify(mails[1].toObject().value("code"));
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(r.obj().value("access_token").isString());
}

TEST_F(AuthTest, LoginCodeCreatesTheAccountWhenAllowed) {
    // Confirmation on: a new address gets the sign-up code; off: the user is confirmed at once
    // and gets a sign-in code.
    for (auto [server, kind] : {std::pair{confirming, "signup"}, std::pair{open, "magiclink"}}) {
        SCOPED_TRACE(kind);
        const std::string email = std::string("code-") + kind + "@example.com";
        Reply r = server->post("/auth/v1/otp", QJsonObject{{"email", QString::fromStdString(email)},
                                                           {"data", QJsonObject()}, {"create_user", true}});
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.obj(), QJsonObject());
        const QJsonArray mails = server->outbox(email);
        ASSERT_EQ(mails.size(), 1);
        EXPECT_EQ(mails[0].toObject().value("kind").toString(), kind);
        r = server->post("/auth/v1/verify", QJsonObject{{"type", "email"}, {"email", QString::fromStdString(email)},
                                                        {"token", QString::fromStdString(server->lastCode(email))}});
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_TRUE(r.obj().value("access_token").isString());
        EXPECT_EQ(jwtClaims(r.obj().value("access_token").toString().toStdString())
                      .value("amr").toArray().at(0).toObject().value("method").toString(), "otp");
        // A later code for the now confirmed account is a sign-in code.
        server->post("/auth/v1/otp", QJsonObject{{"email", QString::fromStdString(email)}});
        EXPECT_EQ(server->outbox(email).last().toObject().value("kind").toString(), "magiclink");
        r = server->post("/auth/v1/verify", QJsonObject{{"type", "magiclink"}, {"email", QString::fromStdString(email)},
                                                        {"token", QString::fromStdString(server->lastCode(email))}});
        EXPECT_EQ(r.status, 200) << r.body;
    }
}

TEST_F(AuthTest, RecoveryCodeSignsInAndConfirms) {
    const std::string email = "recover@example.com";
    confirming->signUp(email, "secret1");
    // Unknown addresses are answered alike and get no mail.
    Reply r = confirming->post("/auth/v1/recover", QJsonObject{{"email", "nobody@example.com"}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(confirming->outbox("nobody@example.com").size(), 0);

    r = confirming->post("/auth/v1/recover", QJsonObject{{"email", QString::fromStdString(email)}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(confirming->outbox(email).last().toObject().value("kind").toString(), "recovery");
    r = confirming->post("/auth/v1/verify", QJsonObject{{"type", "recovery"}, {"email", QString::fromStdString(email)},
                                                        {"token", QString::fromStdString(confirming->lastCode(email))}});
    ASSERT_EQ(r.status, 200) << r.body;
    const QJsonObject session = r.obj();
    EXPECT_EQ(jwtClaims(session.value("access_token").toString().toStdString())
                  .value("amr").toArray().at(0).toObject().value("method").toString(), "recovery");
    EXPECT_TRUE(session.value("user").toObject().contains("email_confirmed_at"));

    // The recovery session sets a new password; the old one stops working.
    r = confirming->send("PUT", "/auth/v1/user", json(QJsonObject{{"password", "brand-new"}}), bearer(session));
    ASSERT_EQ(r.status, 200) << r.body;
    confirming->signIn(email, "brand-new");
    EXPECT_EQ(confirming->post("/auth/v1/token?grant_type=password", creds(email, "secret1")).status, 400);
}

TEST_F(AuthTest, UpdateMergesUserDataAndNullRemovesAKey) {
    const QJsonObject session = open->signUp("data@example.com", "secret1", "Ann");
    Reply r = open->send("PUT", "/auth/v1/user",
                         json(QJsonObject{{"data", QJsonObject{{"display_name", "Bea"}, {"theme", "dark"}}}}), bearer(session));
    ASSERT_EQ(r.status, 200) << r.body;
    r = open->send("PUT", "/auth/v1/user", json(QJsonObject{{"data", QJsonObject{{"theme", QJsonValue()}}}}), bearer(session));
    ASSERT_EQ(r.status, 200) << r.body;
    const QJsonObject meta = open->get("/auth/v1/user", bearer(session)).obj().value("user_metadata").toObject();
    EXPECT_EQ(meta.value("display_name").toString(), "Bea");
    EXPECT_FALSE(meta.contains("theme"));
    // A refreshed token carries the new data.
    r = open->post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", session.value("refresh_token")}});
    EXPECT_EQ(jwtClaims(r.obj().value("access_token").toString().toStdString())
                  .value("user_metadata").toObject().value("display_name").toString(), "Bea");
}

TEST_F(AuthTest, LogoutScopes) {
    const std::string email = "logout@example.com";
    const QJsonObject a = open->signUp(email, "secret1");
    const QJsonObject b = open->signIn(email, "secret1");
    const QJsonObject c = open->signIn(email, "secret1");

    Reply r = open->send("POST", "/auth/v1/logout?scope=local", "", bearer(a));
    EXPECT_EQ(r.status, 204);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(open->get("/auth/v1/user", bearer(a)).code(), "session_not_found");
    EXPECT_EQ(open->get("/auth/v1/user", bearer(b)).status, 200);

    EXPECT_EQ(open->send("POST", "/auth/v1/logout?scope=others", "", bearer(b)).status, 204);
    EXPECT_EQ(open->get("/auth/v1/user", bearer(b)).status, 200);
    EXPECT_EQ(open->get("/auth/v1/user", bearer(c)).status, 403);

    EXPECT_EQ(open->send("POST", "/auth/v1/logout", "", bearer(b)).status, 204);
    EXPECT_EQ(open->get("/auth/v1/user", bearer(b)).status, 403);
    r = open->post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", b.value("refresh_token")}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.code(), "refresh_token_not_found");
}

TEST(AuthLimits, MailsToOneUserAreRateLimited) {
    DevServerProcess server({"--email-interval", "60"});
    const QJsonObject email{{"email", "limit@example.com"}};
    server.signUp("limit@example.com", "secret1");
    EXPECT_EQ(server.post("/auth/v1/recover", email).status, 200);
    Reply r = server.post("/auth/v1/recover", email, {{"X-Supabase-Api-Version", "2024-01-01"}});
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.code(), "over_email_send_rate_limit");
    // /otp shares the timer with /recover.
    EXPECT_EQ(server.post("/auth/v1/otp", email).status, 429);
    EXPECT_EQ(server.outbox("limit@example.com").size(), 1);
}

TEST(AuthLimits, CodesExpire) {
    DevServerProcess server({"--otp-ttl", "1"});
    const std::string email = "expire@example.com";
    server.post("/auth/v1/otp", QJsonObject{{"email", QString::fromStdString(email)}});
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    Reply r = server.post("/auth/v1/verify", QJsonObject{{"type", "email"}, {"email", QString::fromStdString(email)},
                                                         {"token", QString::fromStdString(server.lastCode(email))}},
                          {{"X-Supabase-Api-Version", "2024-01-01"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.code(), "otp_expired");
}

TEST(AuthLimits, ExpiredAccessTokenIsRefusedAndRefreshRecovers) {
    DevServerProcess server({"--access-token-ttl", "1"});
    const QJsonObject session = server.signUp("ttl@example.com", "secret1");
    EXPECT_EQ(session.value("expires_in").toInteger(), 1);
    const std::string uid = session.value("user").toObject().value("id").toString().toStdString();
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    Reply r = server.get("/auth/v1/user", with(bearer(session), {{"X-Supabase-Api-Version", "2024-01-01"}}));
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.code(), "bad_jwt");
    const QJsonObject row{{"id", "ttl-garden"}, {"user_id", QString::fromStdString(uid)}};
    r = server.post("/rest/v1/gardens", row, bearer(session));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.code(), "PGRST303");
    EXPECT_NE(r.header("WWW-Authenticate").find("invalid_token"), std::string::npos);

    r = server.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", session.value("refresh_token")}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(server.post("/rest/v1/gardens", row, bearer(r.obj())).status, 201);
}

}  // namespace
