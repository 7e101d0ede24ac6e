#include "storage_test.h"

#include <QCoreApplication>
#include <QTest>

#include <ctime>

#include "harness/test_env.h"
#include "l10n/texts.h"
#include "platform/backend/client_options.h"
#include "services/analytics_service.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/device/assets.h"
#include "utils/notice_host.h"

namespace tamrivel::storage::test {

using tamrivel::test::exec;

qint64 localMs(int y, int m, int d, int h, int mi) {
    return QDateTime(QDate(y, m, d), QTime(h, mi)).toMSecsSinceEpoch();
}

bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

ManualClock& StorageTest::clock() {
    // One for the whole program: the analytics queue keeps the clock it was made with.
    static auto* c = new ManualClock();
    return *c;
}

void StorageTest::SetUpTestSuite() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    // Before anything reads the zone: this week in March 2026 holds Berlin's clock change.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    Clock::setInstance(&clock());
    tamrivel::test::programDataFolder();
    desktop::AppConfig config = AppEnvironment::instance().config();
    config.productSite = kSite;
    AppEnvironment::instance().configure(config, AppEnvironment::instance().programDir());
    // Analytics record into the real service's queue; nothing is sent while the clock
    // stands (the address is a closed loopback port, so a flush fails and requeues).
    backend::ClientOptions options;
    options.baseUrl = QStringLiteral("http://127.0.0.1:9");
    options.apiKey = QStringLiteral("storage-test");
    AuthService::instance().initializeWith(options, std::make_unique<backend::MemorySessionStore>());
    AnalyticsService::instance().init();
    AnalyticsService::instance().logEvent(QStringLiteral("storage_test_start"), {});
}

void StorageTest::SetUp() {
    tamrivel::test::resetDatabase();
    // After the service above, so the test's account stays the user store's source.
    tamrivel::test::setEffectiveUser(kMe);
    Clock::setInstance(&clock());
    setNow(localMs(2026, 3, 25, 10, 0));  // a Wednesday
    setAppAssetDir(tamrivel::test::buildDir() + QStringLiteral("/data/app_assets"));
    Texts::instance().setLanguageSetting(QStringLiteral("en"));
    NoticeHost::instance().clear();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(shareHome.path()));
    DesktopAnalyticsSink* sink = AnalyticsService::instance().sink();
    ASSERT_TRUE(sink);
    ASSERT_TRUE(waitUntil([sink] { return !sink->inFlight(); }));
    m_eventsBefore = static_cast<qsizetype>(sink->queue().size());
}

void StorageTest::TearDown() {
    screen.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    Texts::instance().setLanguageSetting(std::nullopt);
    qunsetenv("XDG_CACHE_HOME");
}

void StorageTest::setNow(qint64 epochMs) { clock().jumpWall(epochMs - clock().nowMs()); }

void StorageTest::setChinese(bool zh) {
    Texts::instance().setLanguageSetting(zh ? QStringLiteral("zh") : QStringLiteral("en"));
}

void StorageTest::garden(const QString& id, const QString& name, bool isDefault, int sortOrder) {
    exec(QStringLiteral("INSERT INTO gardens (id, user_id, name, is_default, sort_order, created_at, sessions, "
                        "nectar_minutes, flowers) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0)"),
         {id, kMe, name, isDefault ? 1 : 0, sortOrder, 1000 + sortOrder});
}

void StorageTest::flower(const QString& id, const QString& garden, const QString& title, qint64 createdAt) {
    exec(QStringLiteral("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, "
                        "completed_pomodoros, is_completed, sort_order, created_at) VALUES (?, ?, ?, ?, 1, 0, 0, 0, ?)"),
         {id, kMe, garden, title, createdAt});
}

void StorageTest::session(const SessionRow& s) {
    const auto nullable = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    exec(QStringLiteral("INSERT INTO focus_sessions (id, user_id, garden_id, flower_id, started_at, completed_at, "
                        "duration_minutes, is_completed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.id, kMe, nullable(s.garden), nullable(s.flower), s.completedAt - qint64(s.minutes) * 60000,
          s.completedAt, s.minutes, s.completed ? 1 : 0});
}

QStringList StorageTest::loggedEvents() const {
    QStringList names;
    const auto& queue = AnalyticsService::instance().sink()->queue();
    for (qsizetype i = m_eventsBefore; i < static_cast<qsizetype>(queue.size()); ++i)
        names << queue[static_cast<size_t>(i)].name;
    return names;
}

void StorageTest::load(const QString& inner, QSize size) {
    screen = std::make_unique<tamrivel::test::Screen>(
        QStringLiteral("import QtQuick\nimport Tamrivel\nNavigatorHost {\n%1\n}\n").arg(inner), size);
    screen->settle();
}

QQuickItem* StorageTest::item(const QString& name) const {
    auto* found = screen->find<QQuickItem>(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

QString StorageTest::text(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
}

bool StorageTest::visible(const QString& name) const {
    auto* found = screen->find<QQuickItem>(name);
    return found && tamrivel::test::visibleCentre(found).has_value();
}

void StorageTest::waitShown(const QString& name) {
    ASSERT_TRUE(screen->waitFor([&] { return visible(name); })) << name.toStdString();
    screen->settle(350);
}

void StorageTest::waitGone(const QString& name) {
    ASSERT_TRUE(screen->waitFor([&] { return !screen->findObject(name); })) << name.toStdString();
    screen->settle(50);
}

void StorageTest::click(const QString& name) { ASSERT_TRUE(screen->click(item(name))) << name.toStdString(); }

}  // namespace tamrivel::storage::test

namespace tamrivel::storage::test {

void StorageTest::scrollTo(const QString& name) {
    QQuickItem* target = item(name);
    QQuickItem* flickable = target;
    while (flickable && !flickable->inherits("QQuickFlickable")) flickable = flickable->parentItem();
    ASSERT_TRUE(flickable) << name.toStdString() << " is not in a scrolling area";
    const auto inView = [&] {
        const QRectF r = target->mapRectToItem(flickable, target->boundingRect());
        return r.top() >= 0 && r.bottom() <= flickable->height();
    };
    const QPointF at = flickable->mapToScene(QPointF(flickable->width() / 2, flickable->height() / 2));
    for (int i = 0; i < 40; ++i) {
        screen->waitFor([&] { return !flickable->property("moving").toBool(); });
        if (inView()) break;
        const bool below = target->mapRectToItem(flickable, target->boundingRect()).bottom() > flickable->height();
        ASSERT_TRUE(screen->pointer().scroll(at, below ? -1 : 1));
        screen->settle(100);
    }
    ASSERT_TRUE(inView()) << name.toStdString() << " " << target->mapRectToItem(flickable, target->boundingRect()).top()
                          << ".." << target->mapRectToItem(flickable, target->boundingRect()).bottom() << " in "
                          << flickable->height() << " contentY " << flickable->property("contentY").toReal() << " of "
                          << flickable->property("contentHeight").toReal();
    screen->settle(50);
}

QQuickItem* StorageTest::within(const QString& owner, const QString& name) const {
    std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
        for (QQuickItem* child : at->childItems()) {
            if (child->objectName() == name) return child;
            if (QQuickItem* found = walk(child)) return found;
        }
        return nullptr;
    };
    QQuickItem* root = item(owner);
    QQuickItem* found = root ? walk(root) : nullptr;
    EXPECT_TRUE(found) << owner.toStdString() << "/" << name.toStdString();
    return found;
}

}  // namespace tamrivel::storage::test
