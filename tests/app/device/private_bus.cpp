#include "private_bus.h"

namespace tamrivel::test {

PrivateBus::PrivateBus() {
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) return;
    while (m_daemon.state() == QProcess::Running && !m_daemon.canReadLine()) m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString& name : m_names) QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    const_cast<QStringList&>(m_names) << name;
    return QDBusConnection::connectToBus(m_address, name);
}

}  // namespace tamrivel::test
