// Where the signed-in session is kept between runs, with the account service as the app
// wires it against the real stand-in server: in a real Secret Service (gnome-keyring on
// a private session bus, unlocked for the test) the refresh token is in the keyring
// under the app's name and in no file of the data folder, a restart reads it back, and
// a session found in the preferences file moves into the keyring; with no Secret
// Service the session stays in the 0600 preferences file, a restart keeps the user
// signed in, and the fallback is logged once per start.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "devserver_process.h"
#include "harness/run_task.h"
#include "harness/spin.h"
#include "harness/test_env.h"
#include "platform/backend/backend_client.h"
#include "platform/desktop/app_config.h"
#include "platform/desktop/preferences.h"
#include "platform/desktop/secret_service.h"
#include "private_bus.h"
#include "services/analytics_service.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/session_keyring_store.h"
#include "services/session_preferences_store.h"
#include "services/user_store.h"
#include "suite_logs.h"

using namespace tamrivel;
using tamrivel::test::DevServerProcess;
using tamrivel::test::runTask;
using tamrivel::test::SuiteLogs;

namespace {

[[maybe_unused]] ::testing::Environment* const kLogs = tamrivel::test::registerSuiteLogs(
    QStringLiteral("session_keyring_") + qEnvironmentVariable("TAMRIVEL_KEYRING_CASE"));

const char* const kFallbackLine = "No Secret Service answers";

QString freshEmail() {
    static int n = 0;
    return QStringLiteral("keyring%1.%2@example.test").arg(QCoreApplication::applicationPid()).arg(++n);
}

QString freshPassword() {
    static int n = 0;
    const QString password = QStringLiteral("Pw-kr-%1-%2-secret").arg(QCoreApplication::applicationPid()).arg(++n);
    SuiteLogs::addSecret(password);
    return password;
}

// Every file under `folder` that holds `secret`.
QStringList filesHolding(const QString& folder, const QString& secret) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8())) found << file.fileName();
    }
    return found;
}

// How often the suite's log holds `line` so far.
int logCount(const char* line) {
    SuiteLogs* logs = SuiteLogs::current();
    if (!logs) return -1;
    logs->flush();
    QFile file(logs->folder() + QStringLiteral("/latest.log"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return int(file.readAll().count(QByteArray(line)));
}

// The app's services over one data folder, started as the start sequence starts them.
struct App {
    explicit App(const QString& backendUrl) {
        desktop::AppConfig config;
        config.backendUrl = backendUrl;
        config.backendPublishableKey = DevServerProcess::publishableKey();
        AppEnvironment::instance().configure(config, QString());
        prefs = &AppEnvironment::instance().preferences();
        users = std::make_unique<UserStore>(prefs);
        analytics = std::make_unique<AnalyticsService>(
            []() -> std::unique_ptr<DesktopAnalyticsSink> { throw std::runtime_error("not sent here"); });
        auth = std::make_unique<AuthService>(*users, *analytics, LocalDataSteps{});
        runTask(auth->initialize());
        users->load();
    }
    ~App() {
        if (auth && auth->isSignedIn()) {
            SuiteLogs::addSecret(auth->client()->auth()->session()->accessToken);
            SuiteLogs::addSecret(auth->client()->auth()->session()->refreshToken);
        }
    }
    SessionKeyringStore* store() const { return dynamic_cast<SessionKeyringStore*>(auth->sessionStore()); }
    QString key() const { return store()->key(); }
    QString refreshToken() const { return auth->client()->auth()->session()->refreshToken; }

    desktop::Preferences* prefs = nullptr;
    std::unique_ptr<UserStore> users;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<AuthService> auth;
};

// ---- a real Secret Service

class Keyring : public tamrivel::test::DataDirTest {
protected:
    static void SetUpTestSuite() {
        bus = std::make_unique<tamrivel::test::PrivateBus>();
        ASSERT_TRUE(bus->ok()) << "dbus-daemon did not start";
        // libsecret connects once per process, to the bus named here.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        keyringHome = std::make_unique<QTemporaryDir>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus->address());
        env.insert("HOME", keyringHome->path());
        env.insert("XDG_DATA_HOME", keyringHome->path() + "/data");
        env.insert("XDG_RUNTIME_DIR", keyringHome->path());
        env.remove("DISPLAY");  // nothing may ask the user
        keyring = std::make_unique<QProcess>();
        keyring->setProcessEnvironment(env);
        keyring->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring->start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
        ASSERT_TRUE(keyring->waitForStarted(5000)) << "gnome-keyring-daemon is missing (scripts/setup installs it)";
        keyring->write("test-keyring-password");
        keyring->closeWriteChannel();
        ASSERT_TRUE(tamrivel::test::spinFor(10000, [] { return desktop::SecretService::isRunning(); }))
            << "gnome-keyring-daemon did not take the Secret Service's name";
        server = std::make_unique<DevServerProcess>(QStringList{"--email-interval", "0"});
    }
    static void TearDownTestSuite() {
        server.reset();
        if (keyring) {
            keyring->terminate();
            keyring->waitForFinished(3000);
        }
        keyring.reset();
        bus.reset();
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    std::optional<QByteArray> inKeyring(const QString& key) {
        desktop::SecretService secrets(QStringLiteral("tamrivel"));
        return runTask(secrets.read(key));
    }

    static inline std::unique_ptr<tamrivel::test::PrivateBus> bus;
    static inline std::unique_ptr<QTemporaryDir> keyringHome;
    static inline std::unique_ptr<QProcess> keyring;
    static inline std::unique_ptr<DevServerProcess> server;
};

TEST_F(Keyring, TheSessionIsKeptInTheKeyringOnlyAndReadBackAtStart) {
    QString account, token, key;
    {
        App app(server->baseUrl());
        ASSERT_EQ(app.store()->place(), SessionKeyringStore::Place::Keyring);
        ASSERT_TRUE(runTask(app.auth->signUp("Kim", freshEmail(), freshPassword())).signedIn);
        account = *app.auth->currentUserId();
        token = app.refreshToken();
        key = app.key();
        runTask(app.store()->settled());
        const std::optional<QByteArray> kept = inKeyring(key);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->contains(token.toUtf8()));
        EXPECT_EQ(filesHolding(dataDir.root(), token), QStringList());
        EXPECT_FALSE(app.prefs->contains(key));
    }
    EXPECT_EQ(logCount(kFallbackLine), 0);

    // The next start reads it from the keyring.
    {
        App again(server->baseUrl());
        EXPECT_EQ(again.auth->currentUserId(), account);
        EXPECT_EQ(again.users->userId(), account);
        // Signing out takes it out of the keyring.
        runTask(again.auth->signOut());
        runTask(again.store()->settled());
        EXPECT_EQ(inKeyring(key), std::nullopt);
    }
    App third(server->baseUrl());
    EXPECT_FALSE(third.auth->isSignedIn());
}

TEST_F(Keyring, ASessionInThePreferencesFileMovesIntoTheKeyringAndLeavesTheFile) {
    const QString email = freshEmail();
    const QString password = freshPassword();
    QString account, token, key;
    {
        // As an earlier version kept it: in the preferences file.
        desktop::AppConfig config;
        config.backendUrl = server->baseUrl();
        AppEnvironment::instance().configure(config, QString());
        backend::ClientOptions options;
        options.baseUrl = server->baseUrl();
        options.apiKey = DevServerProcess::publishableKey();
        key = SessionPreferencesStore::storageKey(options.baseUrl);
        SessionPreferencesStore file(AppEnvironment::instance().preferences(), key);
        backend::BackendClient client(options, &file);
        runTask(client.auth()->signUp(email, password));
        ASSERT_TRUE(client.auth()->isSignedIn());
        account = client.auth()->session()->user.id;
        token = client.auth()->session()->refreshToken;
        SuiteLogs::addSecret(client.auth()->session()->accessToken);
        SuiteLogs::addSecret(token);
        ASSERT_FALSE(filesHolding(dataDir.root(), token).isEmpty());
    }
    ASSERT_EQ(inKeyring(key), std::nullopt);
    const int movedBefore = logCount("Moved the signed-in session from the preferences file into the desktop keyring");

    App app(server->baseUrl());
    EXPECT_EQ(app.store()->place(), SessionKeyringStore::Place::Keyring);
    EXPECT_EQ(app.auth->currentUserId(), account);
    const std::optional<QByteArray> kept = inKeyring(key);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->contains(token.toUtf8()));
    EXPECT_FALSE(app.prefs->contains(key));
    EXPECT_EQ(filesHolding(dataDir.root(), token), QStringList());
    EXPECT_EQ(logCount("Moved the signed-in session from the preferences file into the desktop keyring"),
              movedBefore + 1);
    runTask(app.auth->signOut());
    runTask(app.store()->settled());
}

// ---- no Secret Service at all

class NoKeyring : public tamrivel::test::DataDirTest {
protected:
    static void SetUpTestSuite() { server = std::make_unique<DevServerProcess>(QStringList{"--email-interval", "0"}); }
    static void TearDownTestSuite() { server.reset(); }
    static inline std::unique_ptr<DevServerProcess> server;
};

TEST_F(NoKeyring, TheSessionStaysInThePrivatePreferencesFileAndARestartKeepsTheUserSignedIn) {
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    const int before = logCount(kFallbackLine);
    QString account, key;
    {
        App app(server->baseUrl());
        EXPECT_EQ(app.store()->place(), SessionKeyringStore::Place::PreferencesFile);
        EXPECT_EQ(logCount(kFallbackLine), before + 1);
        ASSERT_TRUE(runTask(app.auth->signUp("Lou", freshEmail(), freshPassword())).signedIn);
        account = *app.auth->currentUserId();
        key = app.key();
        EXPECT_TRUE(app.prefs->getString(key).value_or(QString()).contains(app.refreshToken()));
        EXPECT_EQ(QFile(app.prefs->filePath()).permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
        // Once per start, not once per write.
        EXPECT_EQ(logCount(kFallbackLine), before + 1);
    }
    App again(server->baseUrl());
    EXPECT_EQ(again.auth->currentUserId(), account);
    EXPECT_EQ(again.users->userId(), account);
    EXPECT_TRUE(again.users->hasAccount());
}

}  // namespace
