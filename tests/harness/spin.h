#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace tamrivel::test {

// Runs the event loop until `done` holds, at most `ms`; true as soon as it holds once.
// (Asking again afterwards would be a second reading: a check that runs a query spins
// the event loop, and the state may move on.)
inline bool spinFor(int ms, const std::function<bool()>& done) {
    QDeadlineTimer deadline(ms);
    while (true) {
        if (done()) return true;
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Runs the event loop for `ms`.
inline void spinMs(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace tamrivel::test
