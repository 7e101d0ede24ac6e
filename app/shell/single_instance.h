#pragma once

// One running app per data folder, as desktop apps do: two processes writing one
// database and one preferences file lose or double data. The first start holds a lock
// file in the runtime folder and listens on an owner-only local socket beside it, both
// named after a hash of the data folder; a later start with the same data folder asks
// it to show its window and ends. A lock left by a killed process is stale (its
// process is gone) and does not block.

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace tamrivel {

class SingleInstance {
public:
    enum class Claim {
        Owner,        // this process runs the app for the data folder
        Handed,       // another one does and was asked to show its window
        Unreachable,  // another one holds the lock but did not answer
    };

    static SingleInstance& instance();

    // Takes the data folder's lock. As the owner, answers "show" from later starts by
    // calling `showWindow` until the application quits.
    Claim claim(const QString& dataFolder, std::function<void()> showWindow);

    // "<runtime folder>/tamrivel-<hash>" for the lock (".lock") and the socket (".socket").
    static QString basePath(const QString& dataFolder);
    static constexpr int kAnswerTimeoutMs = 1500;

private:
    SingleInstance() = default;
    void listen(const QString& socketPath);
    void release();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    std::function<void()> m_showWindow;
};

}  // namespace tamrivel
