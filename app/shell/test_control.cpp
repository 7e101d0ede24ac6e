#include "shell/test_control.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QQuickView>

#include <functional>
#include <optional>

#include "host_api/host.h"
#include "l10n/texts.h"
#include "pages/account/login_entry.h"
#include "services/auth_service.h"
#include "services/device/window_service.h"
#include "services/log/app_file_logger.h"
#include "services/settings/setting_stores.h"
#include "services/sync_service.h"
#include "utils/detached.h"
#include "services/tray/tray_controller.h"
#include "services/user_store.h"
#include "theme/theme.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {

QPointer<QQuickView> g_view;
// Wall-clock time of the first frame drawn with the root view in place (benchmarks).
qint64 g_firstFrameEpochMs = 0;
// Wall-clock time of the first frame whose shell's tabs belong to the signed-in account
// (benchmarks); 0 while signed out, and again after each sign-out.
qint64 g_signedInFrameEpochMs = 0;
// A property a benchmark waits for: the wall-clock time it first held, heard from its
// change signal (0 until then, and when its object did not exist yet when the watch
// began), and the time of the first frame drawn once it held.
struct Watch {
    QString name;
    QByteArray property;
    QJsonValue value;
    qint64 heldEpochMs = 0;
    qint64 frameEpochMs = 0;
    QPointer<QObject> listener;
};
Watch g_watch;

bool watchHolds(QObject* watched);

bool effectivelyVisible(QQuickItem* item) { return item && item->isVisible() && item->opacity() > 0; }

// The first object named `name` under `object` that is no item or a shown item; the
// first hidden item of that name goes to `hidden`.
// Items are reached both as object children and as visual children: each is visited
// once, or the walk doubles at every level of the tree.
QObject* findIn(QObject* object, const QString& name, QObject*& hidden, QSet<QObject*>& seen) {
    if (!object || seen.contains(object)) return nullptr;
    seen.insert(object);
    if (object->objectName() == name) {
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item || effectivelyVisible(item)) return object;
        if (!hidden) hidden = object;
    }
    for (QObject* child : object->children())
        if (QObject* found = findIn(child, name, hidden, seen)) return found;
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            if (QObject* found = findIn(child, name, hidden, seen)) return found;
    return nullptr;
}

// Pages stacked in the navigator share their controls' names: the one shown wins.
QObject* find(const QString& name) {
    if (!g_view) return nullptr;
    QObject* hidden = nullptr;
    QSet<QObject*> seen;
    if (QObject* found = findIn(g_view->rootObject(), name, hidden, seen)) return found;
    if (QObject* found = findIn(g_view->contentItem(), name, hidden, seen)) return found;
    return hidden;
}

QJsonObject state() {
    QJsonObject result;
    result[QStringLiteral("firstFrameEpochMs")] = static_cast<double>(g_firstFrameEpochMs);
    result[QStringLiteral("signedInFrameEpochMs")] = static_cast<double>(g_signedInFrameEpochMs);
    result[QStringLiteral("rootPlaced")] = g_view && g_view->rootObject() != nullptr;
    result[QStringLiteral("windowVisible")] = g_view && g_view->isVisible();
    result[QStringLiteral("winId")] = g_view && g_view->handle() ? QString::number(g_view->winId()) : QString();
    result[QStringLiteral("visibility")] = g_view ? static_cast<int>(g_view->visibility()) : 0;
    result[QStringLiteral("fullScreen")] = WindowService::control().isFullScreen();
    TrayController& tray = TrayController::instance();
    result[QStringLiteral("trayActive")] = tray.active();
    result[QStringLiteral("trayToolTip")] = tray.tray().toolTip();
    QJsonArray menu;
    for (const auto& item : tray.tray().menu()) {
        QJsonObject entry;
        entry[QStringLiteral("key")] = item.key;
        entry[QStringLiteral("label")] = item.label;
        entry[QStringLiteral("separator")] = item.type == desktop::TrayMenuItem::Type::Separator;
        menu.append(entry);
    }
    result[QStringLiteral("trayMenu")] = menu;
    result[QStringLiteral("screenZh")] = Texts::instance().isZh();
    result[QStringLiteral("isDark")] = Theme::instance().isDark();
    result[QStringLiteral("userId")] = UserStore::instance().userId();
    result[QStringLiteral("hasAccount")] = UserStore::instance().hasAccount();
    result[QStringLiteral("email")] = AuthService::instance().email().value_or(QString());
    result[QStringLiteral("watchHeldEpochMs")] = static_cast<double>(g_watch.heldEpochMs);
    result[QStringLiteral("watchFrameEpochMs")] = static_cast<double>(g_watch.frameEpochMs);
    QObject* shellState = find(QStringLiteral("appShellState"));
    result[QStringLiteral("shell")] = shellState != nullptr;
    result[QStringLiteral("onboarding")] = find(QStringLiteral("onboardingPage")) != nullptr;
    if (shellState) {
        // Only with the shell up: after a failed start the sync service would read the
        // damaged preferences file that failed it.
        result[QStringLiteral("syncEnabled")] = SyncService::instance().enabled();
        result[QStringLiteral("syncState")] = SyncService::instance().stateValue();
        result[QStringLiteral("selectedIndex")] = shellState->property("selectedIndex").toInt();
        result[QStringLiteral("tabKeys")] = QJsonArray::fromStringList(shellState->property("tabKeys").toStringList());
    }
    result[QStringLiteral("navigatorDepth")] = Navigator::instance().depth();
    QQuickItem* top = Navigator::instance().topPage();
    result[QStringLiteral("topPage")] = top ? top->objectName() : QString();
    return result;
}

// The centre of the part of `item` a person can see (inside the window and every
// clipping ancestor), on the screen in device pixels; none when nothing of it shows.
std::optional<QPoint> visibleCentreOnScreen(QQuickItem* item) {
    if (!g_view || !item || item->window() != g_view || !item->isVisible()) return std::nullopt;
    QRectF seen = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    seen &= QRectF(QPointF(0, 0), QSizeF(g_view->size()));
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        if (!up->isVisible() || up->opacity() <= 0) return std::nullopt;
        if (up != item && up->clip()) seen &= up->mapRectToScene(up->clipRect());
    }
    if (seen.width() < 1 || seen.height() < 1) return std::nullopt;
    const QPointF global = QPointF(g_view->mapToGlobal(QPoint(0, 0))) + seen.center();
    return (global * g_view->devicePixelRatio()).toPoint();
}

QJsonValue toJson(const QVariant& value) { return QJsonValue::fromVariant(value); }

bool watchHolds(QObject* watched) {
    return watched && toJson(watched->property(g_watch.property.constData())) == g_watch.value;
}

// Hears the watched property's change signal.
class WatchListener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public slots:
    void changed() {
        if (!g_watch.heldEpochMs && watchHolds(parent())) g_watch.heldEpochMs = QDateTime::currentMSecsSinceEpoch();
    }
};

QJsonObject handle(const QJsonObject& command) {
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    QJsonObject reply;
    reply[QStringLiteral("ok")] = true;
    if (cmd == QStringLiteral("state")) return state();
    if (cmd == QStringLiteral("find")) {
        QObject* object = find(command.value(QStringLiteral("name")).toString());
        reply[QStringLiteral("exists")] = object != nullptr;
        auto* item = qobject_cast<QQuickItem*>(object);
        reply[QStringLiteral("visible")] = effectivelyVisible(item);
        if (item && g_view) {
            // Where a pointer through the X server presses it: the centre of the part a
            // person sees, or of the whole item while none of it is in sight.
            const QPoint whole =
                g_view->mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
            const std::optional<QPoint> seen = visibleCentreOnScreen(item);
            const QPoint centre = seen ? QPoint((QPointF(*seen) / g_view->devicePixelRatio()).toPoint()) : whole;
            reply[QStringLiteral("inSight")] = seen.has_value();
            reply[QStringLiteral("screenX")] = centre.x();
            reply[QStringLiteral("screenY")] = centre.y();
            reply[QStringLiteral("itemScreenY")] = whole.y();
            reply[QStringLiteral("enabled")] = item->isEnabled();
        }
        if (object) {
            for (const QString& property : {QStringLiteral("text"), QStringLiteral("objectName")})
                if (object->metaObject()->indexOfProperty(property.toLatin1().constData()) >= 0)
                    reply[property] = toJson(object->property(property.toLatin1().constData()));
            const QString wanted = command.value(QStringLiteral("property")).toString();
            if (!wanted.isEmpty()) reply[QStringLiteral("value")] = toJson(object->property(wanted.toLatin1().constData()));
        }
        return reply;
    }
    if (cmd == QStringLiteral("invoke")) {
        QObject* object = find(command.value(QStringLiteral("name")).toString());
        const QByteArray method = command.value(QStringLiteral("method")).toString().toLatin1();
        const QJsonArray args = command.value(QStringLiteral("args")).toArray();
        bool invoked = false;
        if (object) {
            if (args.isEmpty())
                invoked = QMetaObject::invokeMethod(object, method.constData(), Qt::DirectConnection);
            else if (args.size() == 1) {
                const QVariant arg = args.at(0).toVariant();
                if (arg.typeId() == QMetaType::Int || arg.typeId() == QMetaType::Double ||
                    arg.typeId() == QMetaType::LongLong)
                    invoked = QMetaObject::invokeMethod(object, method.constData(), Qt::DirectConnection,
                                                        Q_ARG(int, arg.toInt()));
                if (!invoked)
                    invoked = QMetaObject::invokeMethod(object, method.constData(), Qt::DirectConnection,
                                                        Q_ARG(QVariant, arg));
                if (!invoked)
                    invoked = QMetaObject::invokeMethod(object, method.constData(), Qt::DirectConnection,
                                                        Q_ARG(QString, arg.toString()));
            }
        }
        reply[QStringLiteral("ok")] = invoked;
        return reply;
    }
    if (cmd == QStringLiteral("click")) {
        auto* item = qobject_cast<QQuickItem*>(find(command.value(QStringLiteral("name")).toString()));
        if (!item || !g_view || !effectivelyVisible(item)) {
            reply[QStringLiteral("ok")] = false;
            return reply;
        }
        const QPointF local(item->width() / 2, item->height() / 2);
        const QPointF scene = item->mapToScene(local);
        const QPointF global = g_view->mapToGlobal(scene.toPoint());
        QMouseEvent press(QEvent::MouseButtonPress, scene, scene, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(g_view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(g_view, &release);
        return reply;
    }
    if (cmd == QStringLiteral("geometry")) {
        // Where a person's pointer would go: tests click there through the X server.
        const auto centre =
            visibleCentreOnScreen(qobject_cast<QQuickItem*>(find(command.value(QStringLiteral("name")).toString())));
        reply[QStringLiteral("ok")] = centre.has_value();
        if (centre) {
            reply[QStringLiteral("x")] = centre->x();
            reply[QStringLiteral("y")] = centre->y();
        }
        return reply;
    }
    if (cmd == QStringLiteral("type")) {
        // Key presses of each character to the item that has the keyboard focus.
        if (!g_view || !g_view->activeFocusItem()) {
            reply[QStringLiteral("ok")] = false;
            return reply;
        }
        for (const QChar c : command.value(QStringLiteral("text")).toString()) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(g_view, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(g_view, &release);
        }
        return reply;
    }
    if (cmd == QStringLiteral("key")) {
        const int key = command.value(QStringLiteral("key")).toInt();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(g_view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(g_view, &release);
        return reply;
    }
    if (cmd == QStringLiteral("set")) {
        QObject* object = find(command.value(QStringLiteral("name")).toString());
        reply[QStringLiteral("ok")] =
            object && object->setProperty(command.value(QStringLiteral("property")).toString().toLatin1().constData(),
                                          command.value(QStringLiteral("value")).toVariant());
        return reply;
    }
    if (cmd == QStringLiteral("fullScreen")) {
        if (g_view) g_view->showFullScreen();
        return reply;
    }
    if (cmd == QStringLiteral("trayClick")) {
        emit TrayController::instance().tray().menuItemClicked(command.value(QStringLiteral("key")).toString());
        return reply;
    }
    if (cmd == QStringLiteral("trayIconDown")) {
        emit TrayController::instance().tray().iconMouseDown();
        return reply;
    }
    if (cmd == QStringLiteral("screenshot")) {
        const QString path = command.value(QStringLiteral("path")).toString();
        reply[QStringLiteral("ok")] = g_view && g_view->isVisible() && g_view->grabWindow().save(path);
        return reply;
    }
    if (cmd == QStringLiteral("setLocale")) {
        const QString value = command.value(QStringLiteral("value")).toString();
        detachedWrite(LocaleStore::instance().setLocale(value.isEmpty() || value == QStringLiteral("system")
                                                       ? std::nullopt
                                                       : std::optional<QString>(value)),
                 QStringLiteral("Test control: locale"));
        return reply;
    }
    if (cmd == QStringLiteral("signIn")) {
        detached(AuthService::instance().signIn(command.value(QStringLiteral("email")).toString(),
                                                command.value(QStringLiteral("password")).toString()),
                 QStringLiteral("Test control: sign-in"));
        return reply;
    }
    if (cmd == QStringLiteral("openLogin")) {
        detached(showLoginPage(), QStringLiteral("Test control: the sign-in page"));
        return reply;
    }
    if (cmd == QStringLiteral("signOut")) {
        detached(AuthService::instance().signOut(), QStringLiteral("Test control: sign-out"));
        return reply;
    }
    if (cmd == QStringLiteral("watch")) {
        delete g_watch.listener;
        g_watch = {command.value(QStringLiteral("name")).toString(),
                   command.value(QStringLiteral("property")).toString().toLatin1(),
                   command.value(QStringLiteral("value")), 0, 0, nullptr};
        if (QObject* watched = find(g_watch.name)) {
            const QMetaProperty property =
                watched->metaObject()->property(watched->metaObject()->indexOfProperty(g_watch.property.constData()));
            if (property.hasNotifySignal()) {
                auto* listener = new WatchListener(watched);
                g_watch.listener = listener;
                QObject::connect(watched, property.notifySignal(), listener,
                                 listener->metaObject()->method(listener->metaObject()->indexOfSlot("changed()")));
            }
        }
        return reply;
    }
    if (cmd == QStringLiteral("setThemeMode")) {
        const QString mode = command.value(QStringLiteral("value")).toString();
        detachedWrite(ThemeStore::instance().setMode(settings::parseThemeMode(mode)), QStringLiteral("Test control: theme"));
        return reply;
    }
    reply[QStringLiteral("ok")] = false;
    reply[QStringLiteral("error")] = QStringLiteral("unknown command");
    return reply;
}

}  // namespace

void showInTestControl(QQuickView* view) {
    if (!qEnvironmentVariable("TAMRIVEL_TEST_CONTROL").isEmpty()) g_view = view;
}

void startTestControl(host::Host* host) {
    const QString path = qEnvironmentVariable("TAMRIVEL_TEST_CONTROL");
    if (path.isEmpty() || !host) return;
    g_view = host->view();
    if (g_view)
        QObject::connect(g_view, &QQuickWindow::frameSwapped, g_view, [] {
            if (!g_firstFrameEpochMs && g_view && g_view->rootObject())
                g_firstFrameEpochMs = QDateTime::currentMSecsSinceEpoch();
            if (!g_watch.name.isEmpty() && !g_watch.frameEpochMs && watchHolds(find(g_watch.name)))
                g_watch.frameEpochMs = QDateTime::currentMSecsSinceEpoch();
            if (!UserStore::instance().hasAccount()) {
                g_signedInFrameEpochMs = 0;
            } else if (!g_signedInFrameEpochMs) {
                static QPointer<QObject> shellState;
                if (!shellState) shellState = find(QStringLiteral("appShellState"));
                const QStringList keys = shellState ? shellState->property("tabKeys").toStringList() : QStringList();
                if (!keys.isEmpty() && keys.first().endsWith(QLatin1Char('-') + UserStore::instance().userId()))
                    g_signedInFrameEpochMs = QDateTime::currentMSecsSinceEpoch();
            }
        });
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        appFileLogger().warning(QStringLiteral("Test control socket failed: ") + server->errorString());
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                while (socket->canReadLine()) {
                    const QJsonObject command = QJsonDocument::fromJson(socket->readLine()).object();
                    const QJsonObject reply = handle(command);
                    socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
                    socket->flush();
                }
            });
        }
    });
}

}  // namespace tamrivel

#include "test_control.moc"
