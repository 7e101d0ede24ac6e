// A sign-in hands the device's rows to the account through the real garden
// repository and the process-wide user store: the rows move, the two default gardens
// become one, and a sign-out leaves the device a new, empty default garden.
#include <QCoreApplication>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "devserver_process.h"
#include "harness/test_env.h"
#include "platform/backend/backend_client.h"
#include "platform/crypt/crypt.h"
#include "platform/desktop/app_config.h"
#include "harness/run_task.h"
#include "services/analytics_service.h"
#include "services/app_db.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/garden_repository.h"
#include "services/user_store.h"
#include "suite_logs.h"

using namespace tamrivel;
using tamrivel::test::DevServerProcess;
using tamrivel::test::runTask;
using tamrivel::test::SuiteLogs;

namespace {

[[maybe_unused]] ::testing::Environment* const kLogs = tamrivel::test::registerSuiteLogs("account_claim");

qint64 count(const QString& sql, const QString& user) {
    QVariantList args{user};
    AppDb db = runTask(AppDatabase::instance().db());
    return firstIntValue(runTask(db.rawQuery(sql, args))).value_or(-1);
}

qint64 rowsOf(const QString& table, const QString& user) {
    return count("SELECT COUNT(*) FROM " + table + " WHERE user_id = ?", user);
}

// The user's default gardens as "sessions/minutes/flowers".
QStringList defaultGardens(const QString& user) {
    QVariantList args{user};
    AppDb db = runTask(AppDatabase::instance().db());
    QStringList out;
    const QString sql =
        "SELECT sessions, nectar_minutes, flowers FROM gardens WHERE is_default = 1 AND user_id = "
        "?";
    for (const DbRow& row : runTask(db.rawQuery(sql, args)))
        out << QString("%1/%2/%3")
                   .arg(row.value(0).toInt())
                   .arg(row.value(1).toInt())
                   .arg(row.value(2).toInt());
    return out;
}

// One completed 25-minute session in the effective user's default garden, and a flower.
void recordWork(const QString& flowerTitle) {
    GardenRepository& repo = GardenRepository::instance();
    runTask(repo.flowerDefaultsIfEmpty());
    const QList<Garden> gardens = runTask(repo.getAllGardens());
    ASSERT_EQ(gardens.size(), 1);
    const QDateTime now = QDateTime::currentDateTime();
    runTask(repo.recordSession(now, 25, std::nullopt, gardens.first().id, now.addSecs(-1500)));
    Flower flower;
    flower.gardenId = *gardens.first().id;
    flower.title = flowerTitle;
    runTask(repo.insertFlower(flower));
}

TEST(AccountClaim, SignInMovesTheDeviceRowsAndMergesTheDefaultGardens) {
    ASSERT_TRUE(DevServerProcess::available())
        << "tamrivel-devserver not built at " << DevServerProcess::programPath().toStdString();
    tamrivel::test::TempDataDir dataDir;
    DevServerProcess server;
    crypt::registerCodec();
    desktop::AppConfig config;
    config.backendUrl = server.baseUrl();
    config.backendPublishableKey = DevServerProcess::publishableKey();
    AppEnvironment::instance().configure(config, dataDir.root());

    UserStore& users = UserStore::instance();
    users.load();
    AnalyticsService analytics([]() -> std::unique_ptr<DesktopAnalyticsSink> {
        throw std::runtime_error("not sent in this test");
    });
    AuthService auth(users, analytics, gardenRepositorySteps());
    runTask(auth.initialize());
    ASSERT_TRUE(auth.isAvailable());
    const QString device = users.deviceId();

    // Signed out: the device's work.
    recordWork("guest flower");
    EXPECT_EQ(defaultGardens(device), QStringList{"1/25/1"});

    const QString email = QString("claim%1@example.test").arg(QCoreApplication::applicationPid());
    const QString password = QString("Pw-claim-%1-secret").arg(QCoreApplication::applicationPid());
    SuiteLogs::addSecret(password);
    ASSERT_TRUE(runTask(auth.signUp("Gil", email, password)).signedIn);
    SuiteLogs::addSecret(auth.client()->auth()->session()->accessToken);
    SuiteLogs::addSecret(auth.client()->auth()->session()->refreshToken);
    const QString account = *auth.currentUserId();
    EXPECT_EQ(users.userId(), account);
    for (const char* table : {"gardens", "flowers", "focus_sessions"}) {
        EXPECT_EQ(rowsOf(table, device), 0) << table;
        EXPECT_EQ(rowsOf(table, account), 1) << table;
    }
    EXPECT_EQ(defaultGardens(account), QStringList{"1/25/1"});

    // Signed out again: the account's rows stay; the device starts with an empty garden.
    runTask(auth.signOut());
    EXPECT_EQ(users.userId(), device);
    EXPECT_EQ(defaultGardens(device), QStringList{"0/0/0"});
    EXPECT_EQ(defaultGardens(account), QStringList{"1/25/1"});
    recordWork("second guest flower");

    // The next sign-in merges the device's default garden into the account's.
    runTask(auth.signIn(email, password));
    SuiteLogs::addSecret(auth.client()->auth()->session()->accessToken);
    SuiteLogs::addSecret(auth.client()->auth()->session()->refreshToken);
    EXPECT_EQ(users.userId(), account);
    EXPECT_EQ(
        rowsOf("gardens", device) + rowsOf("flowers", device) + rowsOf("focus_sessions", device),
        0);
    EXPECT_EQ(defaultGardens(account), QStringList{"2/50/2"});
    EXPECT_EQ(rowsOf("focus_sessions", account), 2);
    EXPECT_EQ(rowsOf("flowers", account), 2);

    runTask(auth.signOut());
    users.setAccountSource(nullptr);
}

}  // namespace
