// The account service against the real stand-in server: registration with and
// without e-mail confirmation, password and code sign-in, recovery, sign-out (also
// with the server gone), the hand-over of the device's rows, the events it sends,
// and the words shown for each error.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "auth_error_cases.h"
#include "devserver_process.h"
#include "harness/test_env.h"
#include "l10n/texts.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/errors.h"
#include "platform/crypt/crypt.h"
#include "platform/desktop/app_config.h"
#include "platform/desktop/preferences.h"
#include "harness/run_task.h"
#include "services/analytics_service.h"
#include "services/app_db.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/session_preferences_store.h"
#include "services/user_store.h"
#include "suite_logs.h"
#include "platform/clock/manual_clock.h"

using namespace tamrivel;
using tamrivel::test::DevServerProcess;
using tamrivel::test::runTask;
using tamrivel::test::SuiteLogs;

namespace {

[[maybe_unused]] ::testing::Environment* const kLogs = tamrivel::test::registerSuiteLogs("account");

QString freshEmail() {
    static int n = 0;
    return QStringLiteral("acct%1.%2@example.test")
        .arg(QCoreApplication::applicationPid())
        .arg(++n);
}

// Distinctive, so that the log scan can look for it.
QString freshPassword() {
    static int n = 0;
    return QStringLiteral("Pw-%1-%2-secret").arg(QCoreApplication::applicationPid()).arg(++n);
}

// ---- the local data steps over the test's own database

struct StepCalls {
    QStringList calls;  // "claim <from> <to>", "defaults <user>"
};

QCoro::Task<int> claimRows(AppDb db, std::shared_ptr<StepCalls> calls, QString from, QString to) {
    calls->calls << QStringLiteral("claim %1 %2").arg(from, to);
    if (from.isEmpty() || to.isEmpty() || from == to) co_return 0;
    int moved = 0;
    const QStringList tables{QStringLiteral("gardens"), QStringLiteral("flowers"),
                             QStringLiteral("focus_sessions")};
    for (const QString& table : tables) {
        RowValues values;
        values << qMakePair(QStringLiteral("user_id"), QVariant(to));
        QVariantList args;
        args << from;
        const QString where = QStringLiteral("user_id = ?");
        moved += co_await db.update(table, values, where, args);
    }
    co_return moved;
}

QCoro::Task<void> ensureDefaultGarden(AppDb db, std::shared_ptr<StepCalls> calls,
                                      UserStore* users) {
    const QString user = users->userId();
    calls->calls << QStringLiteral("defaults %1").arg(user);
    QVariantList args;
    args << user;
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM gardens WHERE is_default = 1 AND user_id = ?");
    const DbRows rows = co_await db.rawQuery(sql, args);
    if (firstIntValue(rows).value_or(0) > 0) co_return;
    RowValues garden;
    garden << qMakePair(QStringLiteral("user_id"), QVariant(user))
           << qMakePair(QStringLiteral("name"), QVariant(QStringLiteral("万花园")))
           << qMakePair(QStringLiteral("is_default"), QVariant(1));
    const QString table = QStringLiteral("gardens");
    co_await db.insert(table, garden);
}

// ---- fixture

class AuthServiceTest : public tamrivel::test::DataDirTest {
protected:
    static void SetUpTestSuite() {
        crypt::registerCodec();
        if (!DevServerProcess::available()) return;
        server = std::make_unique<DevServerProcess>(QStringList{"--email-interval", "0"});
        confirmingServer = std::make_unique<DevServerProcess>(
            QStringList{"--email-interval", "0", "--confirm-email"});
    }
    static void TearDownTestSuite() {
        server.reset();
        confirmingServer.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(server) << "tamrivel-devserver not built at "
                            << DevServerProcess::programPath().toStdString();
        server->clearFaults();
        Clock::setInstance(&clock);
    }

    // Everything as the app wires it, against `backend` (null: no backend configured).
    void start(DevServerProcess* backend) {
        desktop::AppConfig config;
        if (backend) {
            config.backendUrl = backend->baseUrl();
            config.backendPublishableKey = DevServerProcess::publishableKey();
        }
        AppEnvironment::instance().configure(config, dataDir.root());
        prefs = &AppEnvironment::instance().preferences();
        databaseOwner = std::make_unique<AppDatabase>();
        db = std::make_unique<AppDb>(runTask(databaseOwner->db()));
        users = std::make_unique<UserStore>(prefs);
        users->load();
        analytics = std::make_unique<AnalyticsService>([this]() {
            backend::BackendClient* client = auth->client();
            if (!client) throw std::runtime_error("the backend client was not created");
            auto send = [client](QJsonArray rows) {
                return client->rest()->insert(QStringLiteral("analytics_events"), rows);
            };
            return std::make_unique<DesktopAnalyticsSink>(
                send, [u = users.get()] { return u->deviceId(); }, analyticsPlatform(),
                analyticsAppVersion());
        });
        analytics->init();
        LocalDataSteps steps;
        steps.claimLocalData = [d = *db, c = calls](QString from, QString to) {
            return claimRows(d, c, from, to);
        };
        steps.flowerDefaultsIfEmpty = [d = *db, c = calls, u = users.get()]() {
            return ensureDefaultGarden(d, c, u);
        };
        auth = std::make_unique<AuthService>(*users, *analytics, steps);
        runTask(auth->initialize());
        server_ = backend;
    }

    void TearDown() override {
        auth.reset();
        analytics.reset();
        users.reset();
        db.reset();
        databaseOwner.reset();
        Clock::setInstance(nullptr);
    }

    // Signs an account up on the server directly (auto-confirming server).
    QString registerAccount(const QString& email, const QString& password) {
        const QJsonObject body{{"email", email}, {"password", password}};
        const auto reply = server->request("POST", "/auth/v1/signup", QJsonDocument(body).toJson(),
                                           {{"Content-Type", "application/json"}});
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return QJsonDocument::fromJson(reply.body)
            .object()
            .value("user")
            .toObject()
            .value("id")
            .toString();
    }

    // Puts the default garden, a flower and a session of `user` into the local database.
    void seedRows(const QString& user, const QString& tag) {
        RowValues garden{
            {"id", "g-" + tag}, {"user_id", user}, {"name", "Mine"}, {"is_default", 1}};
        RowValues flower{
            {"id", "f-" + tag}, {"user_id", user}, {"garden_id", "g-" + tag}, {"title", "t"}};
        RowValues session{{"id", "s-" + tag},
                          {"user_id", user},
                          {"garden_id", "g-" + tag},
                          {"duration_minutes", 25},
                          {"is_completed", 1}};
        runTask(db->insert("gardens", garden));
        runTask(db->insert("flowers", flower));
        runTask(db->insert("focus_sessions", session));
    }

    int rowsOf(const QString& table, const QString& user) {
        QVariantList args{user};
        return int(firstIntValue(runTask(db->rawQuery(
                                     "SELECT COUNT(*) FROM " + table + " WHERE user_id = ?", args)))
                       .value_or(-1));
    }
    int defaultGardensOf(const QString& user) {
        QVariantList args{user};
        return int(
            firstIntValue(
                runTask(db->rawQuery(
                    "SELECT COUNT(*) FROM gardens WHERE is_default = 1 AND user_id = ?", args)))
                .value_or(-1));
    }

    // The events this device sent, as "name {params}".
    QStringList sentEvents() {
        runTask(analytics->flush());
        QStringList out;
        const QJsonArray rows = server_->devGet("/__dev/rows?table=analytics_events").array();
        for (const QJsonValue& v : rows) {
            const QJsonObject row = v.toObject();
            if (row.value("device_id").toString() != users->deviceId()) continue;
            out << row.value("name").toString() + " " +
                       QString::fromUtf8(QJsonDocument(row.value("params").toObject())
                                             .toJson(QJsonDocument::Compact));
        }
        return out;
    }

    // The secrets of the current session, for the log scan.
    void recordSessionSecrets() {
        if (!auth->client()) return;
        const auto& session = auth->client()->auth()->session();
        if (!session) return;
        SuiteLogs::addSecret(session->accessToken);
        SuiteLogs::addSecret(session->refreshToken);
    }

    QString storedSession() {
        return prefs->getString(SessionPreferencesStore::storageKey(server_->baseUrl()))
            .value_or(QString());
    }

    static inline std::unique_ptr<DevServerProcess> server;
    static inline std::unique_ptr<DevServerProcess> confirmingServer;
    DevServerProcess* server_ = nullptr;
    ManualClock clock{QDateTime::currentMSecsSinceEpoch()};
    desktop::Preferences* prefs = nullptr;
    std::unique_ptr<AppDatabase> databaseOwner;
    std::unique_ptr<AppDb> db;
    std::unique_ptr<UserStore> users;
    std::unique_ptr<AnalyticsService> analytics;
    std::shared_ptr<StepCalls> calls = std::make_shared<StepCalls>();
    std::unique_ptr<AuthService> auth;
};

TEST_F(AuthServiceTest, RegistrationThatSignsInHandsTheDeviceRowsToTheAccount) {
    start(server.get());
    const QString device = users->deviceId();
    seedRows(device, "a");
    const QString password = freshPassword();
    SuiteLogs::addSecret(password);

    EXPECT_TRUE(runTask(auth->signUp("  Ann Lee ", "  " + freshEmail() + " ", password)).signedIn);
    recordSessionSecrets();
    ASSERT_TRUE(auth->isSignedIn());
    const QString account = *auth->currentUserId();
    EXPECT_EQ(auth->displayName(), QString("Ann Lee"));
    EXPECT_EQ(users->userId(), account);
    EXPECT_TRUE(users->hasAccount());
    for (const char* table : {"gardens", "flowers", "focus_sessions"}) {
        EXPECT_EQ(rowsOf(table, account), 1) << table;
        EXPECT_EQ(rowsOf(table, device), 0) << table;
    }
    EXPECT_EQ(calls->calls,
              (QStringList{"claim " + device + " " + account, "defaults " + account}));
    EXPECT_EQ(sentEvents(), QStringList{R"(sign_up {"email_verified":1,"method":"email"})"});

    // The session is kept in the private preferences file under the project's key.
    EXPECT_TRUE(storedSession().contains(auth->client()->auth()->session()->refreshToken));
    EXPECT_EQ(QFile(prefs->filePath()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // A second service over the same preferences restores the session.
    AuthService again(*users, *analytics, LocalDataSteps{});
    runTask(again.initialize());
    EXPECT_EQ(again.currentUserId(), account);
    users->setAccountSource(auth.get());
}

TEST_F(AuthServiceTest, RegistrationAwaitingConfirmationChangesNothingUntilTheCodeIsVerified) {
    start(confirmingServer.get());
    const QString device = users->deviceId();
    seedRows(device, "b");
    const QString email = freshEmail();
    const QString password = freshPassword();
    SuiteLogs::addSecret(password);

    EXPECT_FALSE(runTask(auth->signUp("Bo", email, password)).signedIn);
    EXPECT_FALSE(auth->isSignedIn());
    EXPECT_EQ(users->userId(), device);
    EXPECT_EQ(rowsOf("gardens", device), 1);
    EXPECT_TRUE(calls->calls.isEmpty());
    EXPECT_EQ(sentEvents(), QStringList{R"(sign_up {"email_verified":0,"method":"email"})"});

    // The confirmation code signs in: a code sign-in of a new account is a registration.
    const QString code = confirmingServer->lastCode(email);
    ASSERT_FALSE(code.isEmpty());
    runTask(auth->verifyLoginCode(" " + email + " ", " " + code + " "));
    recordSessionSecrets();
    ASSERT_TRUE(auth->isSignedIn());
    EXPECT_EQ(users->userId(), *auth->currentUserId());
    EXPECT_EQ(rowsOf("gardens", device), 0);
    EXPECT_EQ(sentEvents(), (QStringList{R"(sign_up {"email_verified":0,"method":"email"})",
                                         R"(sign_up {"email_verified":1,"method":"email_code"})"}));
}

TEST_F(AuthServiceTest, PasswordAndCodeSignInAndSignOut) {
    start(server.get());
    const QString email = freshEmail();
    const QString password = freshPassword();
    SuiteLogs::addSecret(password);
    const QString account = registerAccount(email, password);
    const QString device = users->deviceId();

    runTask(auth->signIn(" " + email.toUpper() + " ", password));
    recordSessionSecrets();
    EXPECT_EQ(auth->currentUserId(), account);
    EXPECT_EQ(auth->email(), email);
    EXPECT_EQ(auth->displayName(), std::nullopt);

    runTask(auth->signOut());
    EXPECT_FALSE(auth->isSignedIn());
    EXPECT_EQ(users->userId(), device);
    EXPECT_TRUE(storedSession().isEmpty());
    EXPECT_EQ(defaultGardensOf(device), 1);

    // A code sign-in more than ten minutes after the account was made is a sign-in.
    clock.jumpWall(11 * 60 * 1000);
    runTask(auth->sendLoginCode(" " + email + " "));
    const QString code = server->lastCode(email);
    ASSERT_FALSE(code.isEmpty());
    runTask(auth->verifyLoginCode(email, code));
    recordSessionSecrets();
    EXPECT_EQ(users->userId(), account);
    EXPECT_EQ(calls->calls, (QStringList{"claim " + device + " " + account, "defaults " + account,
                                         "defaults " + device, "claim " + device + " " + account,
                                         "defaults " + account}));
    EXPECT_EQ(sentEvents(),
              (QStringList{R"(login {"method":"email"})", R"(login {"method":"email_code"})"}));
}

TEST_F(AuthServiceTest, RecoveryCodeSignsInAndThePasswordAndNameCanBeChanged) {
    start(server.get());
    const QString email = freshEmail();
    const QString oldPassword = freshPassword();
    const QString newPassword = freshPassword();
    SuiteLogs::addSecret(oldPassword);
    SuiteLogs::addSecret(newPassword);
    const QString account = registerAccount(email, oldPassword);

    runTask(auth->sendPasswordResetCode(email));
    const QJsonArray mails = server->devGet("/__dev/outbox?email=" + email).array();
    ASSERT_FALSE(mails.isEmpty());
    EXPECT_EQ(mails.last().toObject().value("kind").toString(), "recovery");
    runTask(auth->verifyRecoveryCode(email, mails.last().toObject().value("code").toString()));
    recordSessionSecrets();
    EXPECT_EQ(users->userId(), account);

    runTask(auth->updatePassword(newPassword));
    runTask(auth->updateDisplayName("  Cy  "));
    EXPECT_EQ(auth->displayName(), QString("Cy"));
    runTask(auth->updateDisplayName("   "));
    EXPECT_EQ(auth->displayName(), std::nullopt);

    runTask(auth->signOut());
    EXPECT_THROW(runTask(auth->signIn(email, oldPassword)), backend::AuthError);
    runTask(auth->signIn(email, newPassword));
    recordSessionSecrets();
    EXPECT_EQ(sentEvents(),
              (QStringList{R"(login {"method":"recovery_code"})", R"(login {"method":"email"})"}));
}

TEST_F(AuthServiceTest, SignOutSucceedsLocallyWhateverTheLogoutRequestMeets) {
    struct Case {
        const char* label;
        int status;  // a refusal of the logout request; 0: the server is gone
    } cases[] = {{"401", 401}, {"403", 403}, {"404", 404}, {"server stopped", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        Clock::setInstance(&clock);
        calls->calls.clear();
        auto own = c.status ? nullptr : std::make_unique<DevServerProcess>();
        DevServerProcess* backend = c.status ? server.get() : own.get();
        start(backend);
        const QString email = freshEmail();
        const QString password = freshPassword();
        SuiteLogs::addSecret(password);
        runTask(auth->signUp("Di", email, password));
        recordSessionSecrets();
        ASSERT_TRUE(users->hasAccount());
        const QString device = users->deviceId();

        if (c.status)
            server->addFault(
                QJsonObject{{"path", "/auth/v1/logout"}, {"status", c.status}, {"count", 1}});
        else
            own.reset();
        EXPECT_NO_THROW(runTask(auth->signOut()));
        EXPECT_FALSE(auth->isSignedIn());
        EXPECT_EQ(users->userId(), device);
        EXPECT_FALSE(users->hasAccount());
        EXPECT_TRUE(
            prefs
                ->getString(SessionPreferencesStore::storageKey(
                    backend == server.get() ? server->baseUrl() : QString("http://127.0.0.1")))
                .value_or(QString())
                .isEmpty());
        EXPECT_EQ(calls->calls.last(), "defaults " + device);
        EXPECT_EQ(defaultGardensOf(device), 1);
        server->clearFaults();
    }
}

TEST_F(AuthServiceTest, ASessionEndedElsewhereReturnsTheIdToTheDevice) {
    // Signed out of every session on another device: the next refresh or the next call to
    // the user endpoint here finds the session gone.
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>()> call;
    } cases[] = {
        {"refresh", [this]() -> QCoro::Task<void> { co_await auth->client()->auth()->refreshSession(); }},
        {"name change", [this]() -> QCoro::Task<void> { co_await auth->updateDisplayName("Fay"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        Clock::setInstance(&clock);
        start(server.get());
        const QString email = freshEmail();
        const QString password = freshPassword();
        SuiteLogs::addSecret(password);
        runTask(auth->signUp("Fay", email, password));
        recordSessionSecrets();
        ASSERT_TRUE(users->hasAccount());

        const QJsonObject body{{"email", email}, {"password", password}};
        const auto other = server->request("POST", "/auth/v1/token?grant_type=password",
                                           QJsonDocument(body).toJson(), {{"Content-Type", "application/json"}});
        const QByteArray bearer =
            "Bearer " + QJsonDocument::fromJson(other.body).object().value("access_token").toString().toUtf8();
        EXPECT_EQ(server->request("POST", "/auth/v1/logout?scope=global", {}, {{"Authorization", bearer}}).status, 204);

        EXPECT_THROW(runTask(c.call()), backend::AuthError);
        EXPECT_FALSE(auth->isSignedIn());
        EXPECT_EQ(users->userId(), users->deviceId());
        EXPECT_FALSE(users->hasAccount());
    }
}

TEST_F(AuthServiceTest, AFailedSignInChangesNothingAndIsWordedByItsCode) {
    start(server.get());
    const QString email = freshEmail();
    const QString password = freshPassword();
    SuiteLogs::addSecret(password);
    registerAccount(email, password);
    const QString device = users->deviceId();

    std::exception_ptr error;
    try {
        runTask(auth->signIn(email, password + "x"));
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(authErrorMessage(error, false), "Incorrect email or password");
    EXPECT_EQ(authErrorMessage(error, true), "邮箱或密码不正确");
    EXPECT_FALSE(auth->isSignedIn());
    EXPECT_EQ(users->userId(), device);
    EXPECT_TRUE(calls->calls.isEmpty());
    EXPECT_TRUE(sentEvents().isEmpty());

    // A wrong code.
    try {
        runTask(auth->verifyLoginCode(email, "000000"));
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(authErrorMessage(error, false), "The code is incorrect or has expired");
}

TEST_F(AuthServiceTest, AnUnreachableBackendShowsTheNetworkErrorsOwnText) {
    auto own = std::make_unique<DevServerProcess>();
    start(own.get());
    own.reset();
    std::exception_ptr error;
    try {
        runTask(auth->signIn(freshEmail(), "whatever-1"));
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    QString own_message;
    try {
        std::rethrow_exception(error);
    } catch (const backend::AuthNetworkError& e) {
        own_message = e.message();
    } catch (...) {
        ADD_FAILURE() << "not an authentication network error";
    }
    EXPECT_FALSE(own_message.isEmpty());
    EXPECT_EQ(authErrorMessage(error, false), own_message);
    EXPECT_EQ(authErrorMessage(error, true), own_message);
}

TEST_F(AuthServiceTest, WithoutABackendTheServiceIsUnavailableAndOperationsFail) {
    start(nullptr);
    EXPECT_FALSE(auth->isAvailable());
    EXPECT_FALSE(auth->isSignedIn());
    EXPECT_EQ(auth->currentUser(), std::nullopt);
    EXPECT_EQ(users->userId(), users->deviceId());
    std::exception_ptr error;
    try {
        runTask(auth->signIn("a@example.test", "secret-1"));
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(authErrorMessage(error, false), "Sign-in failed. Please try again.");
    EXPECT_THROW(runTask(auth->signOut()), std::runtime_error);
    EXPECT_THROW(runTask(auth->deleteAccount()), std::runtime_error);
}

TEST_F(AuthServiceTest, DeletingTheAccountRemovesItOnTheServer) {
    start(server.get());
    const QString email = freshEmail();
    const QString password = freshPassword();
    SuiteLogs::addSecret(password);
    runTask(auth->signUp("Ed", email, password));
    recordSessionSecrets();

    // A server without the procedure.
    server->addFault(QJsonObject{
        {"path", "/rest/v1/rpc/delete_account"},
        {"status", 404},
        {"body",
         QJsonObject{
             {"code", "PGRST202"},
             {"message", "Could not find the function public.delete_account without parameters"}}},
        {"count", 1}});
    std::exception_ptr error;
    try {
        runTask(auth->deleteAccount());
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(deleteAccountErrorMessage(error, false),
              "Account deletion isn't set up on the server yet (the delete_account function is "
              "missing).");

    runTask(auth->deleteAccount());
    runTask(auth->signOut());
    EXPECT_THROW(runTask(auth->signIn(email, password)), backend::AuthError);
}

TEST(AccountErrorTexts, AuthenticationErrorsByCode) {
    for (const tamrivel::test::AuthErrorCase& c : tamrivel::test::kAuthErrorCases) {
        SCOPED_TRACE(c.code);
        const auto error =
            std::make_exception_ptr(backend::AuthError(tamrivel::test::kOwnMessage, c.code, 400));
        EXPECT_EQ(authErrorMessage(error, false), QString::fromUtf8(c.english));
        EXPECT_EQ(authErrorMessage(error, true), QString::fromUtf8(c.chinese));
        // Deletion words authentication errors the same way.
        EXPECT_EQ(deleteAccountErrorMessage(error, false), QString::fromUtf8(c.english));
    }

    // Not authentication errors: the fixed text, whatever code they carry.
    const std::exception_ptr others[] = {
        std::make_exception_ptr(std::runtime_error("database is locked")),
        std::make_exception_ptr(backend::RestError("nope", "invalid_credentials", 400, {}, {})),
        std::make_exception_ptr(backend::NetworkError("Connection refused")),
        std::make_exception_ptr(42),
        std::exception_ptr(),
    };
    for (const auto& e : others) {
        EXPECT_EQ(authErrorMessage(e, false), "Sign-in failed. Please try again.");
        EXPECT_EQ(authErrorMessage(e, true), "操作失败，请稍后重试");
    }
    // The language of the active texts.
    Texts::instance().setLanguageSetting(QString("zh"));
    const auto expired = std::make_exception_ptr(backend::AuthError("x", "otp_expired", 403));
    EXPECT_EQ(authErrorMessage(expired, Texts::instance()), "验证码不正确或已过期");
    EXPECT_EQ(deleteAccountErrorMessage(std::make_exception_ptr(42), Texts::instance()),
              "删除账号失败，请稍后重试");
    Texts::instance().setLanguageSetting(QString("en"));
    EXPECT_EQ(authErrorMessage(expired, Texts::instance()), "The code is incorrect or has expired");
    Texts::instance().setLanguageSetting(std::nullopt);

    // A transport failure of an authentication call shows its own text.
    const auto offline = std::make_exception_ptr(backend::AuthNetworkError("Connection refused"));
    EXPECT_EQ(authErrorMessage(offline, false), "Connection refused");
}

TEST(AccountErrorTexts, DeletionErrors) {
    const char* missingEn =
        "Account deletion isn't set up on the server yet (the delete_account function is missing).";
    const char* missingZh = "服务端还没部署删除账号接口（缺少 delete_account 函数）。";
    const char* deniedEn =
        "The server refused the deletion: the delete_account function is missing its execute "
        "permission or "
        "isn't SECURITY DEFINER.";
    const char* deniedZh =
        "服务端拒绝了删除操作：delete_account 函数缺少 EXECUTE 权限，或没写成 SECURITY DEFINER。";
    const char* otherEn = "Couldn't delete the account. Please try again.";
    const char* otherZh = "删除账号失败，请稍后重试";
    struct Case {
        const char* code;
        const char* message;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"PGRST202", "x", missingEn, missingZh},
        {"PGRST203", "x", missingEn, missingZh},
        {"", "Could NOT find the function public.DELETE_ACCOUNT", missingEn, missingZh},
        {"", "could not find the function public.other", otherEn, otherZh},
        {"42501", "x", deniedEn, deniedZh},
        {"", "Permission denied for function delete_account", deniedEn, deniedZh},
        {"23505", "duplicate key", otherEn, otherZh},
        {"", "", otherEn, otherZh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.message);
        const auto error =
            std::make_exception_ptr(backend::RestError(c.message, c.code, 400, {}, {}));
        EXPECT_EQ(deleteAccountErrorMessage(error, false), QString::fromUtf8(c.english));
        EXPECT_EQ(deleteAccountErrorMessage(error, true), QString::fromUtf8(c.chinese));
    }
    EXPECT_EQ(deleteAccountErrorMessage(std::make_exception_ptr(std::runtime_error("x")), false),
              otherEn);
    EXPECT_EQ(
        deleteAccountErrorMessage(std::make_exception_ptr(backend::NetworkError("down")), true),
        otherZh);
}

TEST(AccountIdentity, ACodeSignInCountsAsRegistrationWithinTenWholeMinutes) {
    const qint64 created =
        QDateTime::fromString("2026-03-05T01:07:03.000Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
    const qint64 minute = 60'000;
    struct Case {
        const char* createdAt;
        qint64 nowMs;
        bool isNew;
    } cases[] = {
        {"2026-03-05T01:07:03Z", created + 10 * minute - 1000, true},  // 9 min 59 s
        {"2026-03-05T01:07:03Z", created + 10 * minute, false},
        {"2026-03-05T01:07:03Z", created - 10 * minute + 1000, true},  // created "in the future"
        {"2026-03-05T01:07:03Z", created - 10 * minute, false},
        {"2026-03-05T01:07:03.123456789Z", created + 10 * minute, true},  // 9 min 59.877 s
        {"2026-03-05T01:07:03.5Z", created, true},
        {"2026-03-05T02:07:03+01:00", created + 5 * minute, true},
        {"2026-03-05T02:07:03+0100", created + 5 * minute, true},
        {"2026-03-05T01:07:03", created, true},
        {"", created, false},
        {"yesterday", created, false},
        {"2026-13-05T01:07:03Z", created, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.createdAt) + " at " + std::to_string(c.nowMs - created));
        EXPECT_EQ(AuthService::isNewAccount(c.createdAt, c.nowMs), c.isNew);
    }
}

TEST(AccountIdentity, SessionKeyIsTheFirstLabelOfTheBackendHost) {
    EXPECT_EQ(SessionPreferencesStore::storageKey("https://abcdefgh.example.co"),
              "sb-abcdefgh-auth-token");
    EXPECT_EQ(SessionPreferencesStore::storageKey("http://127.0.0.1:54321"), "sb-127-auth-token");
}

}  // namespace
