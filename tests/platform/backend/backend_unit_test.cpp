// Pure pieces of the backend client: base-URL checks, query encoding, error
// decoding, the session's JSON form and the file-backed session store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "platform/backend/endpoint.h"
#include "platform/backend/error_decoding.h"
#include "platform/backend/errors.h"
#include "platform/backend/rest_client.h"
#include "platform/backend/session.h"
#include "platform/backend/session_store.h"

using namespace tamrivel::backend;

namespace {

struct UrlCase {
    const char* url;
    bool accepted;
};

TEST(BaseUrl, OnlyHttpsOrLoopbackHttp) {
    const UrlCase cases[] = {
        {"https://abcd.example.co", true},
        {"https://abcd.example.co/", true},
        {"HTTPS://ABCD.example.co", true},
        {"http://127.0.0.1:54321", true},
        {"http://127.5.6.7:80", true},
        {"http://localhost:8080", true},
        {"http://LOCALHOST:8080", true},
        {"http://[::1]:9000", true},
        {"http://[::ffff:127.0.0.1]:9000", true},
        {"http://abcd.example.co", false},
        {"http://128.0.0.1", false},
        {"http://10.0.0.1", false},
        {"http://localhost.example.com", false},
        {"http://[::2]", false},
        {"http://0.0.0.0:80", false},
        {"ftp://abcd.example.co", false},
        {"abcd.example.co", false},
        {"", false},
        {"https://", false},
        {"https://user:pw@abcd.example.co", false},
        {"https://abcd.example.co/?x=1", false},
    };
    for (const UrlCase& c : cases) {
        bool accepted = true;
        try {
            checkedBaseUrl(QString::fromUtf8(c.url));
        } catch (const ConfigurationError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.url;
    }
}

TEST(BaseUrl, RefusalNamesTheRuleNotTheUrl) {
    try {
        checkedBaseUrl(QStringLiteral("http://secret-host.example.net"));
        FAIL();
    } catch (const ConfigurationError& e) {
        EXPECT_NE(std::string(e.what()).find("https"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("secret-host"), std::string::npos);
    }
}

TEST(BaseUrl, ClientRefusesBeforeSending) {
    QNetworkAccessManager nam;
    ClientOptions options;
    options.baseUrl = QStringLiteral("http://backend.example.net");
    options.apiKey = QStringLiteral("key");
    EXPECT_THROW(RestClient(&nam, options, nullptr), ConfigurationError);
    options.baseUrl = QStringLiteral("https://backend.example.net");
    options.apiKey = QStringLiteral("  ");
    EXPECT_THROW(RestClient(&nam, options, nullptr), ConfigurationError);
}

TEST(QueryEncoding, IdFilterEncodesEverythingButUnreserved) {
    const std::pair<const char*, const char*> cases[] = {
        {"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", "id=eq.0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"},
        {"a&b=c", "id=eq.a%26b%3Dc"},
        {"a+b c", "id=eq.a%2Bb%20c"},
        {"x,y(z)", "id=eq.x%2Cy%28z%29"},
        {"\"q\"", "id=eq.%22q%22"},
        {"a.b_c~d", "id=eq.a.b_c~d"},
        {"%41", "id=eq.%2541"},
        {"花", "id=eq.%E8%8A%B1"},
        {"", "id=eq."},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(idFilter(QString::fromUtf8(id)), QByteArray(expected)) << id;
}

TEST(QueryEncoding, EncodedIdSurvivesIntoTheRequestUrl) {
    QNetworkAccessManager nam;
    ClientOptions options;
    options.baseUrl = QStringLiteral("https://abcd.example.co/");
    options.apiKey = QStringLiteral("key");
    const RestClient rest(&nam, options, nullptr);
    const QUrl url =
        rest.tableUrl(QStringLiteral("gardens"), idFilter(QStringLiteral("a&b=c+d,e %")));
    EXPECT_EQ(url.toEncoded(),
              QByteArray("https://abcd.example.co/rest/v1/gardens?id=eq.a%26b%3Dc%2Bd%2Ce%20%25"));
}

TEST(QueryEncoding, ColumnsOfAnArrayInsertAreTheUnionOfKeys) {
    const QJsonArray rows{QJsonObject{{"a", 1}, {"b", 2}}, QJsonObject{{"b", 3}, {"c", 4}}};
    EXPECT_EQ(RestClient::columnsQuery(rows), QByteArray("columns=%22a%22%2C%22b%22%2C%22c%22"));
    EXPECT_TRUE(RestClient::columnsQuery(QJsonObject{{"a", 1}}).isEmpty());
}

TEST(Identifiers, TableAndProcedureNamesArePlain) {
    for (const char* ok : {"gardens", "focus_sessions", "delete_account", "_x1"})
        EXPECT_NO_THROW(checkIdentifier(QString::fromLatin1(ok), "table")) << ok;
    for (const char* bad : {"", "1abc", "a/b", "../x", "a?b", "a b", "rpc/x", "gärten"})
        EXPECT_THROW(checkIdentifier(QString::fromUtf8(bad), "table"), ConfigurationError) << bad;
}

TEST(StorageKey, FirstLabelOfTheHost) {
    EXPECT_EQ(sessionStorageKey(QUrl(QStringLiteral("https://abcd.example.co"))),
              QStringLiteral("sb-abcd-auth-token"));
    EXPECT_EQ(sessionStorageKey(QUrl(QStringLiteral("http://127.0.0.1:5000"))),
              QStringLiteral("sb-127-auth-token"));
}

struct AuthDecodeCase {
    const char* name;
    int status;
    const char* apiVersion;
    const char* body;
    const char* code;
    const char* message;
    QStringList reasons;
};

TEST(AuthErrorDecoding, ShapesAndPrecedence) {
    const AuthDecodeCase cases[] = {
        {"2024 shape",
         400,
         "2024-01-01",
         R"({"code":"invalid_credentials","message":"Invalid login credentials"})",
         "invalid_credentials",
         "Invalid login credentials",
         {}},
        {"2024 shape, later version",
         403,
         "2025-06-30",
         R"({"code":"otp_expired","message":"Token has expired or is invalid"})",
         "otp_expired",
         "Token has expired or is invalid",
         {}},
        {"legacy shape: int code is the status",
         400,
         "",
         R"({"code":400,"error_code":"email_not_confirmed","msg":"Email not confirmed"})",
         "email_not_confirmed",
         "Email not confirmed",
         {}},
        {"string code without version echo is not taken",
         400,
         "",
         R"({"code":"23505","message":"duplicate key"})",
         "",
         "duplicate key",
         {}},
        {"older version echo",
         400,
         "2023-12-31",
         R"({"code":"x","error_code":"y","msg":"m"})",
         "y",
         "m",
         {}},
        {"msg wins over message",
         422,
         "2024-01-01",
         R"({"code":"c","msg":"first","message":"second"})",
         "c",
         "first",
         {}},
        {"oauth shape",
         400,
         "",
         R"({"error":"invalid_client","error_description":"Client mismatch"})",
         "",
         "Client mismatch",
         {}},
        {"weak password 2024",
         422,
         "2024-01-01",
         R"({"code":"weak_password","message":"Password should be at least 6 characters.","weak_password":{"reasons":["length"]}})",
         "weak_password",
         "Password should be at least 6 characters.",
         {"length"}},
        {"weak password legacy, reasons only",
         422,
         "",
         R"({"code":422,"msg":"Password is weak","weak_password":{"reasons":["length","characters"]}})",
         "weak_password",
         "Password is weak",
         {"length", "characters"}},
        {"weak password, reasons not texts",
         422,
         "",
         R"({"code":422,"msg":"m","weak_password":{"reasons":[1]}})",
         "",
         "m",
         {}},
        {"gateway without key",
         401,
         "",
         R"({"message":"No API key found in request","hint":"No `apikey` request header or url param was found."})",
         "",
         "No API key found in request",
         {}},
        {"500 with code keeps none",
         500,
         "2024-01-01",
         R"({"code":"unexpected_failure","message":"Unexpected failure"})",
         "",
         "Unexpected failure",
         {}},
        {"502 html",
         502,
         "",
         "<html><body>Bad gateway</body></html>",
         "",
         "Unexpected answer from the server (HTTP 502)",
         {}},
        {"empty 4xx", 404, "", "", "", "Unexpected answer from the server (HTTP 404)", {}},
        {"json array",
         400,
         "2024-01-01",
         "[1,2]",
         "",
         "Unexpected answer from the server (HTTP 400)",
         {}},
    };
    for (const AuthDecodeCase& c : cases) {
        const AuthError e = decodeAuthError(c.status, c.apiVersion, c.body);
        EXPECT_EQ(e.code(), QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(e.status(), c.status) << c.name;
        EXPECT_EQ(e.weakPasswordReasons(), c.reasons) << c.name;
        EXPECT_EQ(QString::fromStdString(e.what()), QString::fromUtf8(c.message)) << c.name;
    }
}

struct RestDecodeCase {
    const char* name;
    int status;
    const char* body;
    const char* code;
    const char* message;
    const char* details;
    const char* hint;
};

TEST(RestErrorDecoding, BodiesAndStatuses) {
    const RestDecodeCase cases[] = {
        {"duplicate key", 409,
         R"({"code":"23505","message":"duplicate key value violates unique constraint \"x_pkey\"","details":"Key (id)=(1) already exists.","hint":null})",
         "23505", "duplicate key value violates unique constraint \"x_pkey\"",
         "Key (id)=(1) already exists.", ""},
        {"rls refusal", 403,
         R"({"code":"42501","message":"new row violates row-level security policy for table \"gardens\"","details":null,"hint":null})",
         "42501", "new row violates row-level security policy for table \"gardens\"", "", ""},
        {"missing function", 404,
         R"({"code":"PGRST202","message":"Could not find the function public.delete_account without parameters in the schema cache","details":"Searched","hint":"Perhaps"})",
         "PGRST202",
         "Could not find the function public.delete_account without parameters in the schema cache",
         "Searched", "Perhaps"},
        {"minimal verbosity", 400, R"({"code":"22P02","message":"invalid input syntax"})", "22P02",
         "invalid input syntax", "", ""},
        {"jwt expired", 401,
         R"({"code":"PGRST303","message":"JWT expired","details":null,"hint":null})", "PGRST303",
         "JWT expired", "", ""},
        {"5xx keeps no code", 503, R"({"code":"23505","message":"pool busy"})", "", "pool busy", "",
         ""},
        {"not json", 400, "oops", "", "Unexpected answer from the server (HTTP 400)", "", ""},
        {"empty", 404, "", "", "Unexpected answer from the server (HTTP 404)", "", ""},
    };
    for (const RestDecodeCase& c : cases) {
        const RestError e = decodeRestError(c.status, c.body);
        EXPECT_EQ(e.code(), QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(e.details(), QString::fromUtf8(c.details)) << c.name;
        EXPECT_EQ(e.hint(), QString::fromUtf8(c.hint)) << c.name;
        EXPECT_EQ(e.status(), c.status) << c.name;
    }
}

TEST(ErrorTypes, TransportFailuresOfAuthCallsAreAuthErrorsWithoutCode) {
    try {
        throw AuthNetworkError(QStringLiteral("Connection refused"));
    } catch (const AuthError& e) {
        EXPECT_TRUE(e.code().isEmpty());
        EXPECT_EQ(e.message(), QStringLiteral("Connection refused"));
        EXPECT_NE(dynamic_cast<const NetworkError*>(&e), nullptr);
    }
    try {
        throw AuthTimeoutError(QStringLiteral("late"));
    } catch (const NetworkError& e) {
        EXPECT_NE(dynamic_cast<const TimeoutError*>(&e), nullptr);
        EXPECT_NE(dynamic_cast<const AuthError*>(&e), nullptr);
    }
    try {
        throw TimeoutError(QStringLiteral("late"));
    } catch (const std::exception& e) {
        EXPECT_EQ(dynamic_cast<const AuthError*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "late");
    }
}

const char* kSession = R"({
  "access_token": "eyJ.a.b", "token_type": "bearer", "expires_in": 3600, "expires_at": 1767225600,
  "refresh_token": "abcdefghijkl",
  "user": {"id": "5b1c0d2e-0000-4000-8000-000000000001", "email": "a@example.com",
           "user_metadata": {"display_name": " Ann "}, "created_at": "2024-05-01T10:20:30.123456Z",
           "email_confirmed_at": "2024-05-01T10:21:00Z", "aud": "authenticated"}
})";

TEST(SessionJson, ParsesAndRoundTrips) {
    const QJsonObject o = QJsonDocument::fromJson(kSession).object();
    const Session s = Session::fromJson(o, 1000);
    EXPECT_EQ(s.accessToken, QStringLiteral("eyJ.a.b"));
    EXPECT_EQ(s.refreshToken, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(s.expiresAt, 1767225600);
    EXPECT_EQ(s.user.id, QStringLiteral("5b1c0d2e-0000-4000-8000-000000000001"));
    EXPECT_EQ(s.user.userMetadata.value("display_name").toString(), QStringLiteral(" Ann "));
    EXPECT_EQ(s.user.emailConfirmedAt, QStringLiteral("2024-05-01T10:21:00Z"));
    const Session again = Session::fromJson(s.toJson(), 5);
    EXPECT_EQ(again.toJson(), s.toJson());
    EXPECT_EQ(again.user.raw.value("aud").toString(), QStringLiteral("authenticated"));
}

TEST(SessionJson, ExpiryFromExpiresInAndRejects) {
    QJsonObject o = QJsonDocument::fromJson(kSession).object();
    o.remove("expires_at");
    EXPECT_EQ(Session::fromJson(o, 1000).expiresAt, 4600);

    QJsonObject unconfirmed = o.value("user").toObject();
    unconfirmed.remove("email_confirmed_at");
    EXPECT_FALSE(User::fromJson(unconfirmed).emailConfirmedAt.has_value());

    for (const char* key : {"access_token", "refresh_token", "expires_in"}) {
        QJsonObject broken = o;
        broken.remove(key);
        EXPECT_FALSE(Session::looksLikeSession(broken)) << key;
        EXPECT_THROW(Session::fromJson(broken, 0), std::invalid_argument) << key;
    }
    QJsonObject noUser = o;
    noUser.insert("user", QJsonObject{{"email", "x"}});
    EXPECT_THROW(Session::fromJson(noUser, 0), std::invalid_argument);
}

TEST(FileSessionStore, KeepsTheBlobPrivate) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.json");
    FileSessionStore store(path);
    EXPECT_TRUE(store.load().isEmpty());
    store.save("{\"a\":1}");
    store.save("{\"a\":2}");
    EXPECT_EQ(store.load(), QByteArray("{\"a\":2}"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    store.clear();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_THROW(FileSessionStore(dir.filePath("missing/x.json")).save("x"), std::runtime_error);
}

}  // namespace
