#include "platform/desktop/secret_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUuid>

#include <qt6keychain/keychain.h>

#include <coroutine>
#include <memory>

#include "platform/clock/clock.h"

namespace tamrivel::desktop {

namespace {

// The keyring answers in real time, also while the app's clock runs scaled (end-to-end
// runs) or by hand (tests).
RealClock& realTime() {
    static RealClock clock;
    return clock;
}

struct JobWait {
    bool resumed = false;
    bool finished = false;
    std::coroutine_handle<> waiter;
    TimerHandle timer;

    void resume(bool byJob) {
        if (resumed) return;
        resumed = true;
        finished = byJob;
        if (byJob) timer.cancel();
        if (waiter) waiter.resume();
    }
};

// Resumes when the job finished (true) or after the time-out (false).
struct JobAwaiter {
    QKeychain::Job* job;
    std::shared_ptr<JobWait> state;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        state->waiter = waiting;
        std::shared_ptr<JobWait> s = state;
        QObject::connect(job, &QKeychain::Job::finished, job, [s](QKeychain::Job*) { s->resume(true); });
        state->timer = realTime().singleShot(SecretService::kAnswerTimeoutMs, [s] { s->resume(false); });
        job->start();
    }
    bool await_resume() const noexcept { return state->finished; }
};

// Starts the job and waits for it. The job frees itself once it has finished, also
// when that comes after the time-out.
QCoro::Task<bool> runJob(QKeychain::Job* job) {
    job->setAutoDelete(true);
    JobAwaiter awaiter{job, std::make_shared<JobWait>()};
    const bool finished = co_await awaiter;
    co_return finished;
}

SecretServiceError::Kind kindOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return SecretServiceError::Kind::Refused;
    case QKeychain::NoBackendAvailable:
        return SecretServiceError::Kind::NoAnswer;
    default:
        return SecretServiceError::Kind::Failed;
    }
}

SecretServiceError jobError(const char* what, QKeychain::Job* job) {
    return SecretServiceError(kindOf(job->error()),
                              QStringLiteral("%1: %2").arg(QLatin1String(what), job->errorString()));
}

SecretServiceError noAnswer(const char* what) {
    return SecretServiceError(SecretServiceError::Kind::NoAnswer,
                              QStringLiteral("%1: the Secret Service did not answer within %2 s")
                                  .arg(QLatin1String(what))
                                  .arg(SecretService::kAnswerTimeoutMs / 1000));
}

}  // namespace

SecretService::SecretService(QString serviceName) : m_service(std::move(serviceName)) {}

bool SecretService::isRunning(QString* why) {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        if (why) *why = QStringLiteral("there is no session bus");
        return false;
    }
    // A connection of its own: the shared session connection would keep whichever bus
    // it met first.
    const QString name = QStringLiteral("tamrivel-secret-probe-") + QUuid::createUuid().toString(QUuid::Id128);
    bool running = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (!bus.isConnected()) {
            if (why) *why = QStringLiteral("the session bus cannot be reached: ") + bus.lastError().message();
        } else if (bus.interface() && bus.interface()->isServiceRegistered(QString::fromLatin1(kBusName))) {
            running = true;
        } else if (why) {
            *why = QStringLiteral("no Secret Service runs on the session bus");
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return running;
}

QCoro::Task<std::optional<QByteArray>> SecretService::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const bool answered = co_await runJob(job);
    if (!answered) throw noAnswer("reading the keyring");
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) throw jobError("reading the keyring", job);
    co_return job->binaryData();
}

QCoro::Task<void> SecretService::write(QString key, QByteArray secret) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(secret);
    const bool answered = co_await runJob(job);
    if (!answered) throw noAnswer("writing the keyring");
    if (job->error() != QKeychain::NoError) throw jobError("writing the keyring", job);
}

QCoro::Task<void> SecretService::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const bool answered = co_await runJob(job);
    if (!answered) throw noAnswer("removing from the keyring");
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw jobError("removing from the keyring", job);
}

}  // namespace tamrivel::desktop
