#include "platform/desktop/wake_lock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tamrivel::desktop {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
}  // namespace

DbusScreenInhibitor::DbusScreenInhibitor(QDBusConnection bus, QString applicationName, QString reason,
                                         QObject* parent)
    : ScreenInhibitor(parent),
      m_bus(std::move(bus)),
      m_applicationName(std::move(applicationName)),
      m_reason(std::move(reason)) {}

DbusScreenInhibitor::~DbusScreenInhibitor() {
    if (m_cookie) sendUnInhibit(*m_cookie);
}

void DbusScreenInhibitor::setInhibited(bool inhibited) {
    m_wanted = inhibited;
    if (inhibited) {
        if (!m_cookie && !m_pending) sendInhibit();
    } else if (m_cookie) {
        const uint cookie = *m_cookie;
        m_cookie.reset();
        sendUnInhibit(cookie);
    }
    // Released while Inhibit is on its way: the answer's cookie goes straight back.
}

void DbusScreenInhibitor::sendInhibit() {
    if (!m_bus.isConnected()) {
        emit failed(QStringLiteral("no session bus for the screen wake lock"));
        return;
    }
    m_pending = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << m_applicationName << m_reason;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_pending = false;
        QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            emit failed(QStringLiteral("Inhibit failed: ") + reply.error().message());
            return;
        }
        const uint cookie = reply.value();
        if (m_wanted) {
            m_cookie = cookie;
        } else {
            sendUnInhibit(cookie);
        }
    });
}

void DbusScreenInhibitor::sendUnInhibit(uint cookie) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError()) emit failed(QStringLiteral("UnInhibit failed: ") + w->error().message());
    });
}

}  // namespace tamrivel::desktop
