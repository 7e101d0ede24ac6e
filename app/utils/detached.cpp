#include "utils/detached.h"

#include <QCoroSignal>
#include <QObject>

#include <memory>
#include <vector>

#include "platform/clock/clock.h"
#include "utils/warnings.h"

namespace tamrivel {

namespace {

// One waiter: resumed by the end it waits for or by its bound, whichever comes first.
class Wait : public QObject {
    Q_OBJECT
public:
    bool ended = false;
    void end() {
        if (ended) return;
        ended = true;
        emit done();
    }
signals:
    void done();
};

int g_pendingWrites = 0;
std::vector<std::shared_ptr<Wait>> g_writeWaiters;

QCoro::Task<bool> waitWithin(std::shared_ptr<Wait> wait, int boundMs, Clock* clock = nullptr) {
    if (wait->ended) co_return true;
    bool inTime = true;
    TimerHandle bound = (clock ? *clock : Clock::instance()).singleShot(boundMs, [w = wait.get(), &inTime] {
        inTime = w->ended;
        emit w->done();
    });
    co_await qCoro(wait.get(), &Wait::done);
    co_return inTime && wait->ended;
}

QCoro::Task<void> runThenEnd(QCoro::Task<void> task, std::shared_ptr<Wait> wait, QString what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        detail::logDetachedFailure(what, QString::fromUtf8(e.what()));
    } catch (...) {
        detail::logDetachedFailure(what, QStringLiteral("unknown error"));
    }
    wait->end();
}

}  // namespace

namespace detail {

void logDetachedFailure(const QString& what, const QString& error) {
    reportWarning(what + QStringLiteral(" failed"), error);
}

void writeStarted() { ++g_pendingWrites; }

void writeEnded() {
    if (--g_pendingWrites > 0) return;
    g_pendingWrites = 0;
    auto waiters = std::move(g_writeWaiters);
    g_writeWaiters.clear();
    for (const auto& wait : waiters) wait->end();
}

}  // namespace detail

int pendingWriteCount() { return g_pendingWrites; }

QCoro::Task<bool> pendingWritesSettled(int boundMs) {
    if (g_pendingWrites == 0) co_return true;
    auto wait = std::make_shared<Wait>();
    g_writeWaiters.push_back(wait);
    auto waiting = waitWithin(wait, boundMs);
    const bool inTime = co_await std::move(waiting);
    co_return inTime;
}

QCoro::Task<bool> finishesWithin(QCoro::Task<void> task, int boundMs, QString what, Clock* clock) {
    auto wait = std::make_shared<Wait>();
    // Starts at once; may end before the wait below begins.
    [[maybe_unused]] auto running = runThenEnd(std::move(task), wait, what);
    auto waiting = waitWithin(wait, boundMs, clock);
    const bool inTime = co_await std::move(waiting);
    co_return inTime;
}

}  // namespace tamrivel

#include "detached.moc"
