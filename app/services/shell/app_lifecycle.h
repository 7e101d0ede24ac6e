#pragma once

// How the app ends and what it does when it leaves the foreground: the one quit
// sequence (tray "Quit", SIGTERM, the close button without a tray), and the analytics
// flush whenever the application state leaves active.

#include <QCoroTask>
#include <functional>

namespace tamrivel {

// Flush analytics (at most 3 s), remove the tray icon, turn close prevention off,
// destroy the window, end the event loop with exit code 0. A second call while the
// first runs does nothing.
QCoro::Task<void> quitApp();
bool quitInProgress();

// Starts the quit sequence on SIGTERM (a self-pipe read on the UI thread).
void installTerminationHandler();

// Starts an analytics flush, without waiting, whenever the application state
// changes to anything but active.
void followApplicationState();

// The analytics operations the lifecycle uses; the start sequence sets them once the
// analytics service exists (until then they do nothing).
struct LifecycleAnalytics {
    std::function<QCoro::Task<void>()> flush;
    std::function<QCoro::Task<void>(int boundMs)> flushWithin;
};
void setLifecycleAnalytics(LifecycleAnalytics analytics);

}  // namespace tamrivel
