#pragma once

// Where the signed-in session is kept between runs: one JSON blob. The app backs
// it with its preferences file (mode 0600); the refresh token in it is a secret.

#include <QByteArray>
#include <QString>

namespace tamrivel::backend {

class SessionStore {
public:
    virtual ~SessionStore() = default;
    // The stored blob, or empty when there is none.
    virtual QByteArray load() = 0;
    // Throws std::runtime_error when the blob cannot be kept.
    virtual void save(const QByteArray& blob) = 0;
    virtual void clear() = 0;
};

class MemorySessionStore : public SessionStore {
public:
    QByteArray load() override { return m_blob; }
    void save(const QByteArray& blob) override { m_blob = blob; }
    void clear() override { m_blob.clear(); }

private:
    QByteArray m_blob;
};

// One file written atomically with mode 0600.
class FileSessionStore : public SessionStore {
public:
    explicit FileSessionStore(QString path) : m_path(std::move(path)) {}
    QByteArray load() override;
    void save(const QByteArray& blob) override;
    void clear() override;

private:
    QString m_path;
};

}  // namespace tamrivel::backend
