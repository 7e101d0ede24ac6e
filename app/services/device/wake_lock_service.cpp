#include "services/device/wake_lock_service.h"

#include <QSet>

#include "services/app_environment.h"
#include "services/log/app_file_logger.h"

namespace tamrivel {

namespace {
struct State {
    QSet<QObject*> owners;
    std::unique_ptr<desktop::ScreenInhibitor> inhibitor;
    QObject context;  // receiver of the owners' destroyed() connections
};

State& state() {
    static State* s = new State();
    return *s;
}

desktop::ScreenInhibitor& inhibitor() {
    State& s = state();
    if (!s.inhibitor) WakeLockService::setInhibitor(WakeLockService::desktopInhibitor());
    return *s.inhibitor;
}
}  // namespace

std::unique_ptr<desktop::DbusScreenInhibitor> WakeLockService::desktopInhibitor(QDBusConnection bus) {
    return std::make_unique<desktop::DbusScreenInhibitor>(std::move(bus), QString::fromLatin1(kProductName),
                                                          QString::fromLatin1(kWakeLockReason));
}

void WakeLockService::setInhibitor(std::unique_ptr<desktop::ScreenInhibitor> next) {
    State& s = state();
    for (QObject* owner : std::as_const(s.owners)) QObject::disconnect(owner, nullptr, &s.context, nullptr);
    s.owners.clear();
    s.inhibitor = std::move(next);
    if (s.inhibitor) {
        QObject::connect(s.inhibitor.get(), &desktop::ScreenInhibitor::failed, &s.context, [](const QString& error) {
            appFileLogger().warning(QStringLiteral("Screen wake lock failed"), error);
        });
    }
}

void WakeLockService::acquire(QObject* owner) {
    if (!owner) return;
    State& s = state();
    if (s.owners.contains(owner)) return;
    const bool wasEmpty = s.owners.isEmpty();
    s.owners.insert(owner);
    QObject::connect(owner, &QObject::destroyed, &s.context, [owner] { release(owner); });
    if (wasEmpty) inhibitor().setInhibited(true);
}

void WakeLockService::release(QObject* owner) {
    State& s = state();
    if (!s.owners.remove(owner)) return;
    QObject::disconnect(owner, nullptr, &s.context, nullptr);
    if (s.owners.isEmpty()) inhibitor().setInhibited(false);
}

bool WakeLockService::isHeld() { return !state().owners.isEmpty(); }

int WakeLockService::ownerCount() { return static_cast<int>(state().owners.size()); }

}  // namespace tamrivel
