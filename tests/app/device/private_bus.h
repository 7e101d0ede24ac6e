#pragma once

// A private D-Bus session bus for one test: its own dbus-daemon, ended afterwards.

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace tamrivel::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool ok() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to the bus under its own name.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

}  // namespace tamrivel::test
