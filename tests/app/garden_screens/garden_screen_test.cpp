#include "garden_screen_test.h"

#include <QTest>

#include "harness/test_env.h"
#include "l10n/texts.h"
#include "services/device/assets.h"
#include "utils/notice_host.h"

namespace tamrivel::garden::test {

using tamrivel::test::exec;

qint64 localMs(int y, int m, int d, int h, int mi) {
    return QDateTime(QDate(y, m, d), QTime(h, mi)).toMSecsSinceEpoch();
}

void GardenScreenTest::SetUp() {
    tamrivel::test::programDataFolder();
    tamrivel::test::resetDatabase();
    tamrivel::test::setEffectiveUser(kMe);
    setNow(localMs(2026, 3, 10, 10, 0));
    Clock::setInstance(&clock);
    setAppAssetDir(tamrivel::test::buildDir() + QStringLiteral("/data/app_assets"));
    focus::FocusEnvironment::setInstance(&env);
    Texts::instance().setLanguageSetting(QStringLiteral("en"));
    NoticeHost::instance().clear();
}

void GardenScreenTest::TearDown() {
    screen.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    focus::FocusEnvironment::setInstance(nullptr);
    Clock::setInstance(nullptr);
    Texts::instance().setLanguageSetting(std::nullopt);
}

void GardenScreenTest::load(const QString& inner, QSize size) {
    screen = std::make_unique<tamrivel::test::Screen>(
        QStringLiteral("import QtQuick\nimport Tamrivel\nNavigatorHost {\n%1\n}\n").arg(inner), size);
    screen->settle();
}

void GardenScreenTest::setChinese(bool zh) {
    Texts::instance().setLanguageSetting(zh ? QStringLiteral("zh") : QStringLiteral("en"));
}

void GardenScreenTest::setNow(qint64 epochMs) { clock.jumpWall(epochMs - clock.nowMs()); }

void GardenScreenTest::seed(const GardenRow& g) {
    exec(QStringLiteral("INSERT INTO gardens (id, user_id, name, accent_color, icon_key, icon_color, icon_background, "
                        "sessions, nectar_minutes, flowers, created_at, is_default, sort_order) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {g.id, kMe, g.name, qint64(g.accent), g.iconKey, qint64(g.accent), qint64((g.accent & 0x00FFFFFF) | 0x2E000000),
          g.sessions, g.minutes, g.flowers, g.createdAt, g.isDefault ? 1 : 0, g.sortOrder});
}

void GardenScreenTest::seed(const FlowerRow& f) {
    exec(QStringLiteral("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, completed_pomodoros, "
                        "is_completed, scheduled_date, sort_order, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {f.id, kMe, f.garden, f.title, f.estimated, f.completed, f.done ? 1 : 0,
          f.scheduled ? QVariant(*f.scheduled) : QVariant(), f.sortOrder, f.createdAt});
}

void GardenScreenTest::seed(const SessionRow& s) {
    const auto opt = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    exec(QStringLiteral("INSERT INTO focus_sessions (id, user_id, garden_id, flower_id, started_at, completed_at, "
                        "duration_minutes, is_completed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.id, kMe, opt(s.garden), opt(s.flower), s.completedAt - s.minutes * 60000, s.completedAt,
          s.completed ? s.minutes : 0, s.completed ? 1 : 0});
}

QQuickItem* GardenScreenTest::item(const QString& name) const {
    auto* i = screen->find<QQuickItem>(name);
    EXPECT_TRUE(i) << name.toStdString();
    return i;
}

QQuickItem* GardenScreenTest::itemIn(QQuickItem* within, const QString& name) const {
    if (!within) return nullptr;
    std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
        for (QQuickItem* child : at->childItems()) {
            if (child->objectName() == name) return child;
            if (QQuickItem* found = walk(child)) return found;
        }
        return nullptr;
    };
    QQuickItem* found = walk(within);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

QString GardenScreenTest::text(const QString& name) const {
    auto* i = item(name);
    return i ? i->property("text").toString() : QString();
}

bool GardenScreenTest::visible(const QString& name) const {
    auto* i = screen->find<QQuickItem>(name);
    return i && tamrivel::test::visibleCentre(i).has_value();
}

void GardenScreenTest::waitShown(const QString& name) {
    ASSERT_TRUE(screen->waitFor([&] { return visible(name); })) << name.toStdString();
    screen->settle(350);
}

void GardenScreenTest::waitGone(const QString& name) {
    ASSERT_TRUE(screen->waitFor([&] { return !screen->findObject(name); })) << name.toStdString();
    screen->settle(50);
}

void GardenScreenTest::scrollIntoView(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_TRUE(target);
    const QPointF over(screen->window()->width() / 2.0, screen->window()->height() / 2.0);
    for (int turn = 0; turn < 60; ++turn) {
        const QRectF at = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        if (at.top() >= 0 && at.bottom() <= screen->window()->height()) break;
        ASSERT_TRUE(screen->pointer().scroll(over, at.top() < 0 ? 1 : -1));
        screen->settle(30);
    }
    screen->settle(100);
}

void GardenScreenTest::click(const QString& name) { ASSERT_TRUE(screen->click(item(name))) << name.toStdString(); }

void GardenScreenTest::click(QQuickItem* control) { ASSERT_TRUE(control && screen->click(control)); }

void GardenScreenTest::type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(screen->window(), c.toLatin1());
    screen->settle();
}

void GardenScreenTest::clickOutside(const QString& name) {
    auto* scrim = screen->find<QQuickItem>(name);
    ASSERT_TRUE(scrim) << name.toStdString();
    ASSERT_TRUE(screen->click(scrim, QPointF(scrim->width() / 2, 8)));
    screen->settle(350);
}

}  // namespace tamrivel::garden::test
