#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QUuid>

#include "harness/test_env.h"
#include "platform/desktop/preferences.h"
#include "services/app_environment.h"
#include "services/user_store.h"

namespace {

using tamrivel::AccountSource;
using tamrivel::UserStore;
using tamrivel::desktop::Preferences;

class FakeAccount : public AccountSource {
public:
    std::optional<QString> currentUserId() const override { return id; }
    void signIn(const QString& account) {
        id = account;
        emit accountChanged();
    }
    void signOut() {
        id.reset();
        emit accountChanged();
    }
    std::optional<QString> id;
};

class UserStoreTest : public tamrivel::test::DataDirTest {
protected:
    QString prefsPath() const { return dataDir.dataHome() + "/co/tamrivel/preferences.json"; }
    std::unique_ptr<Preferences> openPrefs() { return Preferences::load(prefsPath()); }
};

bool isUuidV7(const QString& id) {
    const QUuid u(id);
    return !u.isNull() && id.size() == 36 && id.at(14) == QLatin1Char('7');
}

TEST_F(UserStoreTest, DeviceIdOnFirstStartAndFromEarlierVersions) {
    struct Case {
        const char* label;
        std::optional<QString> deviceId;  // stored before the start
        std::optional<QString> legacyUserId;
        std::optional<QString> expected;  // none: a new UUID
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt},
        {"empty device id, nothing else", QString(""), std::nullopt, std::nullopt},
        {"empty device id, legacy id", QString(""), QString("legacy-1"), QString("legacy-1")},
        {"only the legacy id", std::nullopt, QString("legacy-2"), QString("legacy-2")},
        {"empty legacy id", std::nullopt, QString(""), std::nullopt},
        {"device id wins over legacy", QString("dev-3"), QString("legacy-3"), QString("dev-3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(prefsPath());
        QFile::remove(prefsPath() + ".bak");
        {
            auto prefs = openPrefs();
            if (c.deviceId) prefs->setString("device_id", *c.deviceId);
            if (c.legacyUserId) prefs->setString("user_id", *c.legacyUserId);
        }
        auto prefs = openPrefs();
        UserStore store(prefs.get());
        store.load();
        if (c.expected) {
            EXPECT_EQ(store.deviceId(), *c.expected);
        } else {
            EXPECT_TRUE(isUuidV7(store.deviceId())) << store.deviceId().toStdString();
        }
        EXPECT_EQ(store.userId(), store.deviceId());
        EXPECT_FALSE(store.hasAccount());
        EXPECT_EQ(openPrefs()->getString("device_id"), store.deviceId()) << "kept on disk";
        EXPECT_EQ(openPrefs()->getString("user_id"), c.legacyUserId) << "legacy key never written";
    }
}

TEST_F(UserStoreTest, DeviceIdIsMadeOnceAndKeptAcrossRestarts) {
    QString first;
    {
        auto prefs = openPrefs();
        UserStore store(prefs.get());
        store.load();
        first = store.deviceId();
        store.load();  // a second load in the same run changes nothing
        EXPECT_EQ(store.deviceId(), first);
    }
    auto prefs = openPrefs();
    UserStore restarted(prefs.get());
    restarted.load();
    EXPECT_EQ(restarted.deviceId(), first);
}

TEST_F(UserStoreTest, EffectiveIdFollowsEverySignInAndSignOut) {
    auto prefs = openPrefs();
    FakeAccount account;
    UserStore store(prefs.get());
    store.setAccountSource(&account);
    store.load();
    const QString device = store.deviceId();
    QSignalSpy idSpy(&store, &UserStore::userIdChanged);
    QSignalSpy accountSpy(&store, &UserStore::hasAccountChanged);

    struct Step {
        const char* label;
        std::function<void()> event;
        QString userId;
        bool hasAccount;
        int notified;  // userIdChanged emitted by this step
    } steps[] = {
        {"sign in", [&] { account.signIn("acc-1"); }, "acc-1", true, 1},
        {"same account again", [&] { account.signIn("acc-1"); }, "acc-1", true, 0},
        {"sign out", [&] { account.signOut(); }, device, false, 1},
        {"signed-out event while signed out", [&] { account.signOut(); }, device, false, 0},
        {"another account", [&] { account.signIn("acc-2"); }, "acc-2", true, 1},
        {"refused refresh reported as signed out", [&] { account.signOut(); }, device, false, 1},
        {"empty id counts as signed out", [&] { account.signIn(""); }, device, false, 0},
        {"explicit resync without change", [&] { store.syncWithAuth(); }, device, false, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        idSpy.clear();
        s.event();
        EXPECT_EQ(store.userId(), s.userId);
        EXPECT_EQ(store.hasAccount(), s.hasAccount);
        EXPECT_EQ(idSpy.count(), s.notified);
        if (s.notified) {
            EXPECT_EQ(idSpy.last().at(0).toString(), s.userId);
        }
    }
    EXPECT_EQ(store.deviceId(), device) << "signing in and out never changes the device id";
    EXPECT_EQ(accountSpy.count(), 4);
}

TEST_F(UserStoreTest, WithoutAnAccountSourceTheUserIsSignedOut) {
    auto prefs = openPrefs();
    FakeAccount account;
    account.id = "acc-1";
    UserStore store(prefs.get());
    store.load();
    EXPECT_FALSE(store.hasAccount());
    EXPECT_EQ(store.userId(), store.deviceId());

    store.setAccountSource(&account);
    store.syncWithAuth();
    EXPECT_EQ(store.userId(), "acc-1");
    store.setAccountSource(nullptr);
    account.signOut();  // no longer followed
    EXPECT_EQ(store.userId(), "acc-1");
    store.syncWithAuth();
    EXPECT_EQ(store.userId(), store.deviceId());
}

TEST_F(UserStoreTest, ADamagedPreferencesFileStopsTheLoad) {
    QDir().mkpath(QFileInfo(prefsPath()).absolutePath());
    QFile f(prefsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not json");
    f.close();
    tamrivel::desktop::AppConfig config;
    config.companyName = "co";
    tamrivel::AppEnvironment::instance().configure(config, QString());
    UserStore store;  // over the app's preferences
    EXPECT_THROW(store.load(), tamrivel::desktop::PreferencesError);
    EXPECT_TRUE(store.deviceId().isEmpty());
    tamrivel::AppEnvironment::instance().configure(tamrivel::desktop::AppConfig{}, QString());
}

}  // namespace
