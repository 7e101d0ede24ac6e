// The update check against the real stand-in server's manifest (its --manifest file,
// rewritten per case), with time on a manual clock; and the sidebar's version footer
// showing the process-wide check's status.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/ui_infra/screen_test.h"
#include "devserver_process.h"
#include "harness/run_task.h"
#include "harness/spin.h"
#include "harness/test_env.h"
#include "l10n/texts.h"
#include "platform/clock/manual_clock.h"
#include "platform/desktop/app_config.h"
#include "services/app_environment.h"
#include "services/device/link_opener.h"
#include "services/update/app_version_service.h"
#include "suite_logs.h"
#include "utils/notice_host.h"

namespace tamrivel {

void PrintTo(const AppVersionStatus& s, std::ostream* os) {
    *os << "{" << s.currentVersion.toStdString() << ", " << s.latestVersion.value_or("none").toStdString() << ", "
        << s.updateUrl.value_or("none").toStdString() << ", " << s.hasUpdate << "}";
}

namespace {

using test::DevServerProcess;
using test::runTask;

[[maybe_unused]] ::testing::Environment* const kLogs = test::registerSuiteLogs("update_check");

const QString kPath = QString::fromLatin1(AppVersionService::kManifestPath);

struct World {
    test::TempDataDir dir;
    QTemporaryDir manifestDir;
    QString manifest = manifestDir.path() + QStringLiteral("/versions.json");
    std::unique_ptr<DevServerProcess> server;
    ManualClock clock;
    QStringList links;
};
World* g_world = nullptr;

class RecordingOpener final : public desktop::UrlOpener {
public:
    bool open(const QUrl& url) override {
        g_world->links << url.toString();
        return true;
    }
};

class UpdateCheck : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (g_world) return;
        g_world = new World();  // the process-wide services keep what they met first
        writeManifest("{}");  // the stand-in wants the file there when it starts
        g_world->server = std::make_unique<DevServerProcess>(QStringList{"--manifest", g_world->manifest});
        Clock::setInstance(&g_world->clock);
        desktop::AppConfig config;
        config.updateHost = g_world->server->baseUrl();
        AppEnvironment::instance().configure(config, g_world->dir.root());
        setUrlOpener(std::make_unique<RecordingOpener>());
    }

    void SetUp() override {
        ASSERT_TRUE(g_world && g_world->server);
        server().clearFaults();
        Texts::instance().setLanguageSetting(QStringLiteral("en"));
        NoticeHost::instance().clear();
        g_world->links.clear();
        writeManifest(R"({"linux": {"version": "1.6.0", "updateUrl": "https://tamrivel.example/download"}})");
    }

    static DevServerProcess& server() { return *g_world->server; }
    static ManualClock& clock() { return g_world->clock; }

    static void writeManifest(const QByteArray& body) {
        QFile file(g_world->manifest);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body);
    }

    // A service of its own per case, with the app at `appVersion`, against `host`.
    std::unique_ptr<AppVersionService> service(const QString& appVersion = QStringLiteral("1.5.0"),
                                               std::optional<QString> host = std::nullopt) {
        AppVersionService::Dependencies deps;
        deps.manifestHost = host.value_or(server().baseUrl());
        deps.appVersion = [appVersion] { return appVersion; };
        deps.print = [this](const QString& line) { lines << line; };
        return std::make_unique<AppVersionService>(std::move(deps));
    }

    // Manifest GETs the server answered since the last call: each passes through a
    // one-request fault that only counts (a 0 ms delay).
    int remainingCounted() {
        for (const QJsonValue& v : server().devGet(QStringLiteral("/__dev/faults")).array())
            if (v.toObject().value("path").toString() == kPath) return v.toObject().value("remaining").toInt();
        return 0;
    }

    QStringList lines;
};

AppVersionStatus status(const char* latest, const char* url, bool hasUpdate) {
    AppVersionStatus s;
    s.currentVersion = QStringLiteral("1.5.0");
    if (latest) s.latestVersion = QString::fromLatin1(latest);
    if (url) s.updateUrl = QString::fromLatin1(url);
    s.hasUpdate = hasUpdate;
    return s;
}

TEST_F(UpdateCheck, TheManifestsLinuxReleaseAgainstTheAppsVersion) {
    struct Case {
        const char* manifest;
        const char* appVersion;
        AppVersionStatus expected;
        const char* failure;  // the console line's reason; empty: none
    };
    const char* download = "https://tamrivel.example/download";
    const Case cases[] = {
        {R"({"linux": {"version": "1.6.0", "updateUrl": "https://tamrivel.example/download"}})", "1.5.0",
         status("1.6.0", download, true), ""},
        {R"({"linux": {"version": "1.5.0", "updateUrl": "https://tamrivel.example/download"}})", "1.5.0",
         status("1.5.0", download, false), ""},
        {R"({"linux": {"version": "1.5", "updateUrl": "https://tamrivel.example/download"}})", "1.5.0",
         status("1.5", download, false), ""},
        {R"({"linux": {"version": "1.4.9", "updateUrl": "https://tamrivel.example/download"}})", "1.5.0",
         status("1.4.9", download, false), ""},
        // Other platforms and keys are not read.
        {R"({"windows": {"version": "9.0.0", "updateUrl": "https://w.example"},
             "linux": {"version": "1.5.1-beta.1", "updateUrl": "https://tamrivel.example/download", "size": 3}})",
         "1.5.0", status("1.5.1-beta.1", download, true), ""},
        // The stand-in's own address: plain http on loopback is accepted.
        {R"({"linux": {"version": "1.6.0", "updateUrl": "http://127.0.0.1:9/download"}})", "1.5.0",
         status("1.6.0", "http://127.0.0.1:9/download", true), ""},
        {R"({"linux": {"version": "1.6.0\n", "updateUrl": "https://tamrivel.example/download"}})", "1.5.0",
         status(nullptr, nullptr, false), "Release version is missing or invalid."},
        {R"({"linux": {"version": "v1.6.0", "updateUrl": "https://tamrivel.example/download"}})", "1.5.0",
         status(nullptr, nullptr, false), "Release version is missing or invalid."},
        {R"({"linux": {"version": "1.6.0", "updateUrl": "ftp://tamrivel.example/download"}})", "1.5.0",
         status(nullptr, nullptr, false), "Release updateUrl must be a string."},
        {R"({"linux": {"version": "1.6.0", "updateUrl": "http://tamrivel.example/download"}})", "1.5.0",
         status(nullptr, nullptr, false), "Release updateUrl must be a string."},
        {R"({"linux": {"version": "1.6.0"}})", "1.5.0", status(nullptr, nullptr, false),
         "Version manifest has no updateUrl for platform \"linux\"."},
        {R"({"windows": {"version": "1.6.0", "updateUrl": "https://tamrivel.example/download"}})", "1.5.0",
         status(nullptr, nullptr, false), "Version manifest has no release for platform \"linux\"."},
        {R"({"linux": null})", "1.5.0", status(nullptr, nullptr, false),
         "Version manifest has no release for platform \"linux\"."},
        {R"(["linux"])", "1.5.0", status(nullptr, nullptr, false), "Version manifest must be a JSON object."},
        {R"({"linux": )", "1.5.0", status(nullptr, nullptr, false), "Version manifest is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        writeManifest(c.manifest);
        lines.clear();
        auto check = service(QString::fromLatin1(c.appVersion));
        runTask(check->checkForUpdates());
        EXPECT_EQ(check->status(), c.expected);
        if (*c.failure) {
            ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines.first().startsWith(QStringLiteral("应用版本检查失败: ") + QString::fromUtf8(c.failure)))
                << lines.first().toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        }
    }
}

TEST_F(UpdateCheck, AMissingManifestIsAFailedRequest) {
    QFile::remove(g_world->manifest);
    auto check = service();
    runTask(check->checkForUpdates());
    EXPECT_EQ(check->status(), status(nullptr, nullptr, false));
    EXPECT_EQ(lines, QStringList{"应用版本检查失败: Version manifest request failed with HTTP 404."});
}

TEST_F(UpdateCheck, AManifestHostThatIsNotHttpsIsRefusedWithoutARequest) {
    server().addFault({{"path", kPath}, {"delay_ms", 0}, {"count", 1}});
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("http://tamrivel.example"), "The version manifest address must be an https address."},
        {QStringLiteral("ftp://127.0.0.1"), "The version manifest address must be an https address."},
        {QString(), "The version manifest address is not configured."},
    };
    for (const auto& [host, reason] : cases) {
        lines.clear();
        auto check = service(QStringLiteral("1.5.0"), host);
        runTask(check->checkForUpdates());
        EXPECT_EQ(check->status(), status(nullptr, nullptr, false)) << host.toStdString();
        EXPECT_EQ(lines, QStringList{QStringLiteral("应用版本检查失败: ") + reason});
    }
    EXPECT_EQ(remainingCounted(), 1);  // nothing reached the server
}

TEST_F(UpdateCheck, AReplyAfterNineSecondsHasAlreadyTimedOut) {
    // The stand-in holds its answer; meanwhile the app's clock passes 8 seconds.
    server().addFault({{"path", kPath}, {"delay_answer_ms", 1500}, {"count", 1}});
    auto check = service();
    bool done = false;
    // Named: the coroutine reads its captures through the lambda.
    const auto waitingBody = [&]() -> QCoro::Task<void> {
        co_await check->checkForUpdates();
        done = true;
    };
    auto waiting = waitingBody();
    // The request is out and the version already shown.
    ASSERT_TRUE(test::spinFor(5000, [&] { return remainingCounted() == 0; }));
    EXPECT_EQ(check->status(), status(nullptr, nullptr, false));
    clock().advance(AppVersionService::kTimeoutMs - 1);
    test::spinMs(100);
    EXPECT_FALSE(done) << "timed out early";
    clock().advance(1000);
    ASSERT_TRUE(test::spinFor(3000, [&] { return done; }));
    EXPECT_EQ(lines, QStringList{"应用版本检查失败: The server did not answer within 8 s"});
    // The late answer changes nothing.
    test::spinMs(2000);
    EXPECT_EQ(check->status(), status(nullptr, nullptr, false));
    EXPECT_EQ(lines.size(), 1);
}

TEST_F(UpdateCheck, TwoCallersShareOneRequest) {
    // Two counted requests allowed; only one may be used.
    server().addFault({{"path", kPath}, {"delay_ms", 300}, {"count", 2}});
    auto check = service();
    int finished = 0;
    auto caller = [&]() -> QCoro::Task<void> {
        co_await check->checkForUpdates();
        ++finished;
    };
    auto first = caller();
    auto second = caller();
    ASSERT_TRUE(test::spinFor(10000, [&] { return finished == 2; }));
    EXPECT_EQ(remainingCounted(), 1);
    EXPECT_EQ(check->status(), status("1.6.0", "https://tamrivel.example/download", true));
    // A later call returns at once, and still sends nothing.
    runTask(check->checkForUpdates());
    EXPECT_EQ(remainingCounted(), 1);
}

// The footer of the sidebar reads the process-wide check.
class VersionFooter : public UpdateCheck {
public:
    void load() {
        screen = std::make_unique<test::Screen>(
            QStringLiteral("import QtQuick\nimport Tamrivel\nAppSidebar { height: 600 }"), QSize(240, 600));
        screen->settle();
    }
    QQuickItem* item(const QString& name) { return screen->find<QQuickItem>(name); }
    std::unique_ptr<test::Screen> screen;
};

TEST_F(VersionFooter, ShowsTheVersionOnceReadAndTheUpdateButtonOnceFetched) {
    server().addFault({{"path", kPath}, {"delay_answer_ms", 800}, {"count", 1}});
    load();
    QQuickItem* footer = item("appVersionFooter");
    ASSERT_TRUE(footer);
    // Before the check has read the app's version: nothing, taking no space.
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(footer->height(), 0);

    bool done = false;
    // Named: the coroutine reads its captures through the lambda.
    const auto checkingBody = [&]() -> QCoro::Task<void> {
        co_await AppVersionService::instance().checkForUpdates();
        done = true;
    };
    auto checking = checkingBody();
    // The version shows before the manifest has come.
    ASSERT_TRUE(screen->waitFor([&] { return footer->isVisible(); }));
    EXPECT_FALSE(done);
    EXPECT_EQ(item("appVersionText")->property("text").toString(), "Version 1.5.0");
    EXPECT_FALSE(item("appUpdateButton")->isVisible());

    ASSERT_TRUE(screen->waitFor([&] { return done; }, 10000));
    QQuickItem* button = item("appUpdateButton");
    ASSERT_TRUE(screen->waitFor([&] { return button->isVisible(); }));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->property("toolTip").toString(), "A new version is available. Click to update.");
    ASSERT_TRUE(screen->click(button));
    EXPECT_EQ(g_world->links, QStringList{"https://tamrivel.example/download"});

    Texts::instance().setLanguageSetting(QStringLiteral("zh"));
    screen->settle();
    EXPECT_EQ(item("appVersionText")->property("text").toString(), "版本 1.5.0");
    EXPECT_EQ(button->property("toolTip").toString(), "有新版本可用，点击前往更新");
}

TEST_F(VersionFooter, AnUpdateWithoutAnHttpsAddressOpensNothing) {
    struct Case {
        const char* url;
        bool enabled;
    };
    const Case cases[] = {{"", false}, {"http://127.0.0.1:9/download", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        screen = std::make_unique<test::Screen>(
            QStringLiteral("import QtQuick\nimport Tamrivel\nAppVersionFooter { width: 208; currentVersion: '1.5.0'; "
                           "hasUpdate: true; updateUrl: '%1' }")
                .arg(QString::fromLatin1(c.url)),
            QSize(240, 80));
        screen->settle();
        QQuickItem* button = item("appUpdateButton");
        ASSERT_TRUE(button && button->isVisible());
        EXPECT_EQ(button->isEnabled(), c.enabled);
        if (c.enabled) {
            ASSERT_TRUE(screen->click(button));
            EXPECT_EQ(NoticeHost::instance().text(), "Unable to open the website. Please try again later.");
        }
        EXPECT_TRUE(g_world->links.isEmpty());
        NoticeHost::instance().clear();
    }
}

}  // namespace
}  // namespace tamrivel
