#include "account_screen_test.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "harness/run_task.h"
#include "harness/spin.h"
#include "harness/test_env.h"
#include "l10n/texts.h"
#include "pages/account/login_entry.h"
#include "platform/backend/backend_client.h"
#include "platform/crypt/crypt.h"
#include "platform/desktop/app_config.h"
#include "platform/desktop/preferences.h"
#include "services/analytics_service.h"
#include "services/app_db.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/device/assets.h"
#include "services/device/link_opener.h"
#include "services/garden_repository.h"
#include "services/settings/settings_keys.h"
#include "services/user_store.h"
#include "suite_logs.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel::account::test {

using tamrivel::test::DevServerProcess;
using tamrivel::test::runTask;
using tamrivel::test::SuiteLogs;

namespace {

struct Program {
    tamrivel::test::TempDataDir dir;
    std::unique_ptr<DevServerProcess> server;
    ManualClock clock{QDateTime::currentMSecsSinceEpoch()};
    QStringList links;
    bool linksFail = false;
};
Program* g_program = nullptr;

class RecordingOpener final : public desktop::UrlOpener {
public:
    bool open(const QUrl& url) override {
        g_program->links << url.toString();
        return !g_program->linksFail;
    }
};

QString backendChoice() {
    const QString choice = qEnvironmentVariable("TAMRIVEL_ACCOUNT_BACKEND");
    return choice.isEmpty() ? QStringLiteral("plain") : choice;
}

std::shared_ptr<syncdb::SyncDatabase> database() { return runTask(AppDatabase::instance().database()); }

[[maybe_unused]] ::testing::Environment* const kLogs =
    tamrivel::test::registerSuiteLogs(QStringLiteral("account_screens_") + backendChoice());

const char* const kClaimFault =
    "CREATE TRIGGER IF NOT EXISTS test_claim_fault BEFORE UPDATE OF user_id ON gardens "
    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END";

}  // namespace

QString freshEmail() {
    static int n = 0;
    return QStringLiteral("screen%1.%2@example.test").arg(QCoreApplication::applicationPid()).arg(++n);
}

QString freshPassword() {
    static int n = 0;
    const QString password = QStringLiteral("Pw-%1-%2-secret").arg(QCoreApplication::applicationPid()).arg(++n);
    SuiteLogs::addSecret(password);
    return password;
}

void AccountScreenTest::SetUpTestSuite() {
    if (g_program) return;
    // Lives until the program ends: the services are the program's own.
    g_program = new Program();
    crypt::registerCodec();
    Clock::setInstance(&g_program->clock);
    desktop::AppConfig config;
    config.productSite = QStringLiteral("https://tamrivel.example");
    const QString choice = backendChoice();
    if (choice != QLatin1String("none")) {
        QStringList args{QStringLiteral("--email-interval"), QStringLiteral("0")};
        if (choice == QLatin1String("confirming")) args << QStringLiteral("--confirm-email");
        g_program->server = std::make_unique<DevServerProcess>(args);
        config.backendUrl = g_program->server->baseUrl();
        config.backendPublishableKey = DevServerProcess::publishableKey();
    }
    AppEnvironment::instance().configure(config, g_program->dir.root());
    setUrlOpener(std::make_unique<RecordingOpener>());
    AnalyticsService::instance().init();
    runTask(AuthService::instance().initialize());
    UserStore::instance().load();
    database();
}

void AccountScreenTest::TearDownTestSuite() {}

DevServerProcess& AccountScreenTest::server() { return *g_program->server; }
ManualClock& AccountScreenTest::clock() { return g_program->clock; }
QStringList& AccountScreenTest::openedLinks() { return g_program->links; }
bool& AccountScreenTest::linksFail() { return g_program->linksFail; }

void AccountScreenTest::SetUp() {
    ASSERT_TRUE(g_program);
    if (backendChoice() != QLatin1String("none")) {
        ASSERT_TRUE(g_program->server) << "the stand-in server did not start";
        server().clearFaults();
    }
    Texts::instance().setLanguageSetting(QStringLiteral("en"));
    NoticeHost::instance().clear();
    g_program->links.clear();
    g_program->linksFail = false;
    if (AuthService::instance().isSignedIn()) runTask(AuthService::instance().signOut());
    resetData();
    AppEnvironment::instance().preferences().remove(QString::fromLatin1(prefs::kDeferredClaimAccount));
    if (AuthService::instance().isAvailable()) newEvents();  // what earlier tests sent
}

void AccountScreenTest::TearDown() {
    screen.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    failClaims(false);
    if (AuthService::instance().isSignedIn()) {
        const auto& session = AuthService::instance().client()->auth()->session();
        SuiteLogs::addSecret(session->accessToken);
        SuiteLogs::addSecret(session->refreshToken);
    }
    Texts::instance().setLanguageSetting(std::nullopt);
}

void AccountScreenTest::load(QSize size) {
    screen = std::make_unique<tamrivel::test::Screen>(
        QStringLiteral("import QtQuick\nimport Tamrivel\nNavigatorHost {\n"
                       "AppPage { objectName: 'pageBelow'; anchors.fill: parent }\n}\n"),
        size);
    screen->settle();
}

void AccountScreenTest::openLogin() {
    if (!screen) load();
    login = {};
    keep(showLoginPage(), &login);
    waitShown(QStringLiteral("loginEmailField"));
    ASSERT_TRUE(login.error.isEmpty()) << login.error.toStdString();
}

void AccountScreenTest::setChinese(bool zh) {
    Texts::instance().setLanguageSetting(zh ? QStringLiteral("zh") : QStringLiteral("en"));
    if (screen) screen->settle();
}

QQuickItem* AccountScreenTest::item(const QString& name) const {
    // The pages share their controls' names: the one on top is the one a person sees.
    QQuickItem* i = nullptr;
    if (QQuickItem* top = Navigator::instance().topPage())
        i = top->objectName() == name ? top : itemIn(top, name);
    if (!i) i = screen->find<QQuickItem>(name);
    EXPECT_TRUE(i) << name.toStdString();
    return i;
}

void AccountScreenTest::reveal(QQuickItem* target) {
    QQuickItem* top = Navigator::instance().topPage();
    QQuickItem* scroller = top ? itemIn(top, QStringLiteral("authScroller")) : nullptr;
    if (!target || !scroller) return;
    // As a person does: the wheel over the form until the control is in sight.
    for (int turn = 0; turn < 40 && !tamrivel::test::visibleCentre(target); ++turn) {
        const qreal targetY = target->mapToScene(QPointF(0, target->height() / 2)).y();
        const qreal bottom = scroller->mapToScene(QPointF(0, scroller->height())).y();
        const int notches = targetY > bottom ? -1 : 1;
        const QPointF over = scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
        ASSERT_TRUE(screen->pointer().scroll(over, notches)) << screen->pointer().lastError().toStdString();
        screen->waitFor([&] { return !scroller->property("moving").toBool(); });
    }
    if (!tamrivel::test::visibleCentre(target))
        ADD_FAILURE() << "still out of sight: " << target->objectName().toStdString() << " at "
                      << target->mapToScene(QPointF(0, 0)).y() << ", contentY "
                      << scroller->property("contentY").toDouble() << " of "
                      << scroller->property("contentHeight").toDouble() << ", view " << scroller->height();
}

QQuickItem* AccountScreenTest::itemIn(QQuickItem* within, const QString& name) const {
    if (!within) return nullptr;
    std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
        for (QQuickItem* child : at->childItems()) {
            if (child->objectName() == name) return child;
            if (QQuickItem* found = walk(child)) return found;
        }
        return nullptr;
    };
    return walk(within);
}

bool AccountScreenTest::visible(const QString& name) const {
    QQuickItem* i = nullptr;
    if (QQuickItem* top = Navigator::instance().topPage()) i = top->objectName() == name ? top : itemIn(top, name);
    if (!i) i = screen->find<QQuickItem>(name);
    if (!i || !i->isVisible() || !i->window()) return false;
    // Shown, though perhaps scrolled out of sight.
    for (QQuickItem* up = i; up; up = up->parentItem())
        if (up->opacity() <= 0) return false;
    return true;
}

QString AccountScreenTest::text(const QString& name) const {
    QQuickItem* i = item(name);
    return i ? i->property("text").toString() : QString();
}

void AccountScreenTest::waitShown(const QString& name) {
    ASSERT_TRUE(screen->waitFor([&] { return visible(name); })) << name.toStdString();
    // Whatever brought it has come in.
    screen->waitFor([&] {
        QQuickItem* top = Navigator::instance().topPage();
        return !top || top->opacity() >= 1;
    });
    screen->settle(50);
}

void AccountScreenTest::waitGone(const QString& name) {
    ASSERT_TRUE(screen->waitFor([&] { return !screen->findObject(name); })) << name.toStdString();
    screen->settle(50);
}

void AccountScreenTest::click(const QString& name) {
    QQuickItem* control = item(name);
    reveal(control);
    ASSERT_TRUE(screen->click(control)) << name.toStdString();
}

void AccountScreenTest::click(QQuickItem* control) {
    ASSERT_TRUE(control);
    reveal(control);
    ASSERT_TRUE(screen->click(control));
}

void AccountScreenTest::fill(const QString& field, const QString& text) {
    QQuickItem* input = item(field);
    ASSERT_TRUE(input);
    click(input);
    ASSERT_TRUE(screen->waitFor([&] { return input->hasActiveFocus(); })) << field.toStdString();
    QTest::keyClick(screen->window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(screen->window(), Qt::Key_Delete);
    for (const QChar c : text) QTest::keyClick(screen->window(), c.toLatin1());
    screen->settle();
    EXPECT_EQ(input->property("text").toString(), text) << field.toStdString();
}

QString AccountScreenTest::fieldError(const QString& field) const {
    QQuickItem* line = itemIn(item(field), QStringLiteral("textFieldError"));
    if (!line || !line->isVisible()) return {};
    return line->property("text").toString();
}

QString AccountScreenTest::banner() const {
    QQuickItem* box = item(QStringLiteral("authErrorBanner"));
    if (!box || !box->isVisible()) return {};
    return itemIn(box, QStringLiteral("authErrorText"))->property("text").toString();
}

QString AccountScreenTest::noticeText() const {
    return NoticeHost::instance().visible() ? NoticeHost::instance().text() : QString();
}

QStringList AccountScreenTest::takeNotices() {
    QStringList shown;
    while (NoticeHost::instance().visible()) {
        shown << NoticeHost::instance().text();
        NoticeHost::instance().dismiss();
    }
    return shown;
}

bool AccountScreenTest::busy() const {
    QQuickItem* top = Navigator::instance().topPage();
    QQuickItem* submit = top ? itemIn(top, QStringLiteral("authSubmit")) : nullptr;
    return submit && submit->property("busy").toBool();
}

void AccountScreenTest::waitIdle() {
    ASSERT_TRUE(screen->waitFor([&] { return !busy(); }, 15000));
    screen->settle(20);
}

QString AccountScreenTest::topPageName() const {
    QQuickItem* top = Navigator::instance().topPage();
    return top ? top->objectName() : QString();
}

QString AccountScreenTest::registerOnServer(const QString& email, const QString& password, const QString& name) {
    QJsonObject body{{"email", email}, {"password", password}};
    if (!name.isEmpty()) body.insert("data", QJsonObject{{"display_name", name}});
    const auto reply = server().request("POST", "/auth/v1/signup", QJsonDocument(body).toJson(),
                                        {{"Content-Type", "application/json"}});
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    return QJsonDocument::fromJson(reply.body).object().value("user").toObject().value("id").toString();
}

QString AccountScreenTest::lastCode(const QString& email, const QString& kind) {
    const QJsonArray mails = server().devGet("/__dev/outbox?email=" + email).array();
    for (qsizetype i = mails.size(); i-- > 0;) {
        const QJsonObject mail = mails.at(i).toObject();
        if (kind.isEmpty() || mail.value("kind").toString() == kind) return mail.value("code").toString();
    }
    return {};
}

void AccountScreenTest::fault(const QJsonObject& f) { server().addFault(f); }

int AccountScreenTest::faultRemaining(const QString& path) {
    for (const QJsonValue& v : server().devGet("/__dev/faults").array())
        if (v.toObject().value("path").toString() == path) return v.toObject().value("remaining").toInt();
    return 0;
}

QStringList AccountScreenTest::newEvents() {
    // Until every queued event is on the server: a flush while a batch is on its way
    // returns at once.
    for (int turn = 0; turn < 500; ++turn) {
        DesktopAnalyticsSink* sink = AnalyticsService::instance().sink();
        if (!sink || (!sink->inFlight() && sink->queue().empty())) break;
        if (sink->inFlight())
            tamrivel::test::spinMs(10);
        else
            runTask(AnalyticsService::instance().flush());
    }

    QStringList all;
    for (const QJsonValue& v : server().devGet("/__dev/rows?table=analytics_events").array()) {
        const QJsonObject row = v.toObject();
        if (row.value("device_id").toString() != deviceId()) continue;
        all << row.value("name").toString() + " " +
                   QString::fromUtf8(QJsonDocument(row.value("params").toObject()).toJson(QJsonDocument::Compact));
    }
    const QStringList fresh = all.mid(m_seenEvents);
    m_seenEvents = int(all.size());
    return fresh;
}

void AccountScreenTest::resetData() {
    runTask(database()->disconnectAndClear());
    runTask(GardenRepository::instance().flowerDefaultsIfEmpty());
}

int AccountScreenTest::rowsOf(const QString& table, const QString& user) {
    const syncdb::Rows rows =
        runTask(database()->getAll(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE user_id = ?").arg(table), {user}));
    return rows.isEmpty() ? -1 : rows.first().values().value(0).toInt();
}

void AccountScreenTest::seedGuestWork() {
    GardenRepository& repo = GardenRepository::instance();
    const QList<Garden> gardens = runTask(repo.getAllGardens());
    ASSERT_FALSE(gardens.isEmpty());
    const QDateTime now = Clock::instance().now();
    runTask(repo.recordSession(now, 25, std::nullopt, gardens.first().id, now.addSecs(-1500)));
}

void AccountScreenTest::failClaims(bool fail) {
    if (fail)
        runTask(database()->execute(QString::fromLatin1(kClaimFault)));
    else
        runTask(database()->execute(QStringLiteral("DROP TRIGGER IF EXISTS test_claim_fault")));
}

QString AccountScreenTest::deviceId() const { return UserStore::instance().deviceId(); }
QString AccountScreenTest::userId() const { return UserStore::instance().userId(); }
bool AccountScreenTest::signedIn() const { return UserStore::instance().hasAccount(); }

std::optional<QString> AccountScreenTest::deferredClaim() const {
    return AppEnvironment::instance().preferences().getString(QString::fromLatin1(prefs::kDeferredClaimAccount));
}

}  // namespace tamrivel::account::test
