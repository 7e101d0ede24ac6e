#pragma once

// The desktop's light/dark preference, read from the freedesktop settings portal
// (org.freedesktop.appearance / color-scheme) on the session bus and followed while the
// program runs: when the portal appears on the bus and whenever it announces a change.

#include <QDBusConnection>
#include <QObject>
#include <QVariant>
#include <optional>

#include "host_api/host.h"

class QDBusMessage;
class QDBusServiceWatcher;

namespace tamrivel::runner {

using host::Brightness;

// The brightness a color-scheme value stands for: 1 (prefer dark) is dark; 0 (no
// preference), 2 (prefer light) and unknown numbers are light. The value may arrive
// wrapped in any number of D-Bus variants. Not a number at all: no answer.
std::optional<Brightness> brightnessFromColorScheme(const QVariant& value);

// The brightness after a reply to the portal's Read: `current` (known or not yet) on an
// error reply or a reply without a usable value.
std::optional<Brightness> brightnessAfterReadReply(std::optional<Brightness> current, const QDBusMessage& reply);

class AppearanceWatcher : public QObject {
    Q_OBJECT
public:
    explicit AppearanceWatcher(const QDBusConnection& bus, QObject* parent = nullptr);

    // Light until the portal has answered.
    Brightness brightness() const { return m_brightness.value_or(Brightness::Light); }
    // Whether the portal has told the preference yet.
    bool known() const { return m_brightness.has_value(); }

    // Asks the portal once and waits at most `timeoutMs` for the answer, so the app
    // starts with the right brightness. Later changes arrive by signal.
    void readNow(int timeoutMs);

signals:
    // Also when the first answer arrives, even if it is light.
    void brightnessChanged(tamrivel::host::Brightness brightness);

private slots:
    void onSettingChanged(const QDBusMessage& signal);
    void readLater();

private:
    void update(Brightness brightness);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::optional<Brightness> m_brightness;
    // Raised by every change signal; a Read answer from before the newest signal is stale.
    quint64 m_generation = 0;
};

}  // namespace tamrivel::runner
