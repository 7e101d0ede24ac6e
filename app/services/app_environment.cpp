#include "services/app_environment.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/desktop/standard_folders.h"
#include "services/log/app_file_logger.h"

namespace tamrivel {

AppEnvironment& AppEnvironment::instance() {
    static AppEnvironment* env = new AppEnvironment;  // lives until the process ends
    return *env;
}

void AppEnvironment::configure(const desktop::AppConfig& config, const QString& programDir) {
    std::lock_guard lock(m_mutex);
    m_config = config;
    m_programDir = programDir;
    if (m_preferences) m_retired.push_back(std::move(m_preferences));
}

desktop::AppConfig AppEnvironment::config() const {
    std::lock_guard lock(m_mutex);
    return m_config;
}

QString AppEnvironment::programDir() const {
    {
        std::lock_guard lock(m_mutex);
        if (!m_programDir.isEmpty()) return m_programDir;
    }
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString AppEnvironment::dataFolder() const {
    QString company;
    {
        std::lock_guard lock(m_mutex);
        company = m_config.companyName;
    }
    return desktop::appDataFolder(company, QString::fromLatin1(kProductName));
}

desktop::Preferences& AppEnvironment::preferences() {
    std::lock_guard lock(m_mutex);
    if (!m_preferences) {
        const QString folder =
            desktop::appDataFolder(m_config.companyName, QString::fromLatin1(kProductName));
        m_preferences = desktop::Preferences::load(
            QDir(folder).filePath(QString::fromLatin1(desktop::Preferences::kFileName)),
            [](const QString& warning) { appFileLogger().warning(warning); });
    }
    return *m_preferences;
}

}  // namespace tamrivel
