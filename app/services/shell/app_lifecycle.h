#pragma once

// How the app ends and what it does when it leaves the foreground: the one quit
// sequence (tray "Quit", SIGTERM or SIGINT, the close button without a tray), and the
// analytics flush whenever the application state leaves active.

#include <QCoroTask>
#include <QString>
#include <functional>

namespace tamrivel {

class Clock;

// Waits for data writes already started (at most 10 s), closes the database (at most
// 5 s), flushes analytics (at most 3 s), removes the tray icon, turns close prevention off, destroys the window and
// ends the event loop with exit code 0. A second call while the first runs does nothing.
QCoro::Task<void> quitApp();
bool quitInProgress();

inline constexpr int kQuitWriteBoundMs = 10000;
inline constexpr int kQuitFlushBoundMs = 3000;
inline constexpr int kQuitCloseBoundMs = 5000;

// The steps of the quit sequence, in the order they run; quitApp() uses the real ones.
struct QuitSteps {
    std::function<QCoro::Task<void>()> settleWrites;
    std::function<QCoro::Task<void>()> closeDatabase;
    std::function<QCoro::Task<void>(int boundMs)> flushAnalytics;
    std::function<void()> removeTray;
    std::function<void()> allowClose;
    std::function<void()> destroyWindow;
    std::function<void(int exitCode)> exit;
    // The clock of the close's bound; null: the app's clock.
    Clock* closeBoundClock = nullptr;
};
// Runs the steps: the write wait bounded by kQuitWriteBoundMs (a write still running
// then is logged and left), the database's close by kQuitCloseBoundMs, the flush by
// kQuitFlushBoundMs; a failing or late wait, close or flush is logged and the quit
// goes on.
QCoro::Task<void> runQuitSequence(QuitSteps steps);

// Starts the quit sequence on SIGTERM and SIGINT (a self-pipe read on the UI thread).
void installTerminationHandler();
// What SIGTERM and SIGINT do instead of the quit sequence (given the signal's name),
// once the start has failed and there is nothing to save.
void onTermination(std::function<void(const QString& signalName)> action);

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
