#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QtGlobal>

#include <functional>

namespace tamrivel::test {

// How many times longer a wait for a condition may take: TAMRIVEL_TEST_WAIT_SCALE, set by
// slow builds (the sanitisers), else 1. Waits for a fixed time are not scaled.
inline int waitScale() {
    static const int scale = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("TAMRIVEL_TEST_WAIT_SCALE", &ok);
        return ok && value > 1 ? value : 1;
    }();
    return scale;
}

// Runs the event loop until `done` holds, at most `ms` (times waitScale()); true as soon
// as it holds once.
// (Asking again afterwards would be a second reading: a check that runs a query spins
// the event loop, and the state may move on.)
inline bool spinFor(int ms, const std::function<bool()>& done) {
    QDeadlineTimer deadline(qint64(ms) * waitScale());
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
