#pragma once

// The screen wake lock over org.freedesktop.ScreenSaver (Inhibit / UnInhibit) on the
// session bus. Calls are asynchronous so the UI thread never waits on the bus; a
// release that comes before Inhibit's answer gives the cookie back as soon as it
// arrives.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

namespace tamrivel::desktop {

class ScreenInhibitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScreenInhibitor() override = default;
    // Keeps the screen on (true) or lets it sleep again (false).
    virtual void setInhibited(bool inhibited) = 0;

signals:
    void failed(const QString& error);
};

class DbusScreenInhibitor final : public ScreenInhibitor {
    Q_OBJECT
public:
    // `applicationName` and `reason` are what the screen saver shows for the lock.
    DbusScreenInhibitor(QDBusConnection bus, QString applicationName, QString reason, QObject* parent = nullptr);
    ~DbusScreenInhibitor() override;

    void setInhibited(bool inhibited) override;
    // The cookie held now (for tests).
    std::optional<uint> cookie() const { return m_cookie; }

private:
    void sendInhibit();
    void sendUnInhibit(uint cookie);

    QDBusConnection m_bus;
    QString m_applicationName;
    QString m_reason;
    bool m_wanted = false;
    bool m_pending = false;  // an Inhibit call awaits its answer
    std::optional<uint> m_cookie;
};

}  // namespace tamrivel::desktop
