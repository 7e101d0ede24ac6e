#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "services/log/app_file_logger.h"

namespace tamrivel {

namespace {

constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";
// A request is one short line; anything longer is not ours.
constexpr qint64 kMaxRequestBytes = 64;

// Asks the owner to show its window. It may have taken the lock a moment ago and not
// listen yet, so connecting is tried again until the time is up.
bool askToShow(const QString& socketPath) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < SingleInstance::kAnswerTimeoutMs) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(200)) {
            socket.write(kShow);
            socket.flush();
            while (!socket.canReadLine() && timer.elapsed() < SingleInstance::kAnswerTimeoutMs &&
                   socket.state() == QLocalSocket::ConnectedState)
                socket.waitForReadyRead(100);
            return socket.canReadLine() && socket.readLine() == kShown;
        }
        QThread::msleep(50);
    }
    return false;
}

}  // namespace

SingleInstance& SingleInstance::instance() {
    static SingleInstance* single = new SingleInstance();
    return *single;
}

QString SingleInstance::basePath(const QString& dataFolder) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    const QByteArray folder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(runtime).filePath(QStringLiteral("tamrivel-") + QString::fromLatin1(hash));
}

SingleInstance::Claim SingleInstance::claim(const QString& dataFolder, std::function<void()> showWindow) {
    const QString base = basePath(dataFolder);
    auto lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // Stale only when its process is gone, however old it is: a long-running owner
    // keeps its lock.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return askToShow(base + QStringLiteral(".socket")) ? Claim::Handed : Claim::Unreachable;
        // A runtime folder that cannot be written must not stop the app.
        appFileLogger().warning(QStringLiteral("Running without the single-instance lock: ") + base +
                                QStringLiteral(".lock cannot be created"));
        return Claim::Owner;
    }
    m_lock = std::move(lock);
    m_showWindow = std::move(showWindow);
    listen(base + QStringLiteral(".socket"));
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                     [this] { release(); });
    return Claim::Owner;
}

void SingleInstance::listen(const QString& socketPath) {
    m_server = new QLocalServer(QCoreApplication::instance());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a killed owner: the lock is ours now, so it is nobody's.
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath)) {
        appFileLogger().warning(QStringLiteral("Later starts cannot reach this one: ") + m_server->errorString());
        return;
    }
    QObject::connect(m_server, &QLocalServer::newConnection, m_server, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
                    return;
                }
                const QByteArray request = socket->readLine(kMaxRequestBytes + 1);
                if (request == kShow) {
                    appFileLogger().info(QStringLiteral("Another start asked for the window"));
                    if (m_showWindow) m_showWindow();
                    socket->write(kShown);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

void SingleInstance::release() {
    if (m_server) m_server->close();
    if (m_lock) m_lock->unlock();
}

}  // namespace tamrivel
