#include "platform/backend/session_store.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace tamrivel::backend {

QByteArray FileSessionStore::load() {
    QFile file(m_path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the stored session: " +
                                 file.errorString().toStdString());
    return file.readAll();
}

void FileSessionStore::save(const QByteArray& blob) {
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot store the session: " + file.errorString().toStdString());
    // Narrow the permissions before the secret is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(blob);
    if (!file.commit())
        throw std::runtime_error("cannot store the session: " + file.errorString().toStdString());
}

void FileSessionStore::clear() {
    QFile file(m_path);
    if (file.exists() && !file.remove())
        throw std::runtime_error("cannot remove the stored session: " +
                                 file.errorString().toStdString());
}

}  // namespace tamrivel::backend
