#pragma once

// Keeps the screen awake while any owner (a running focus or break screen) holds the
// lock: the first acquire turns it on, the release of the last owner turns it off.
// An owner that is destroyed without releasing lets go too. A failure of the
// platform's lock is written to the log and never reaches the caller.

#include <QObject>

#include <memory>

#include "platform/desktop/wake_lock.h"

namespace tamrivel {

class WakeLockService {
public:
    static void acquire(QObject* owner);
    // Releasing an owner that holds nothing does nothing.
    static void release(QObject* owner);
    static bool isHeld();
    static int ownerCount();

    // Tests put their own inhibitor in (the default is desktopInhibitor()). Owners
    // are forgotten.
    static void setInhibitor(std::unique_ptr<desktop::ScreenInhibitor> inhibitor);
    // The screen saver's lock on `bus`, in the app's name and with its reason.
    static std::unique_ptr<desktop::DbusScreenInhibitor> desktopInhibitor(
        QDBusConnection bus = QDBusConnection::sessionBus());
};

}  // namespace tamrivel
