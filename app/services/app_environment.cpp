#include "services/app_environment.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/desktop/standard_folders.h"
#include "services/log/app_file_logger.h"

namespace tamrivel {

QString appVersionText() { return QString::fromLatin1(kProductVersion).section(QLatin1Char('+'), 0, 0); }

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

namespace {
QString dataFolderOf(const desktop::AppConfig& config) {
    return desktop::appDataFolder(config.companyName.value_or(QString::fromLatin1(kCompanyName)),
                                  QString::fromLatin1(kProductName));
}
}  // namespace

QString AppEnvironment::dataFolder() const {
    std::lock_guard lock(m_mutex);
    return dataFolderOf(m_config);
}

desktop::Preferences& AppEnvironment::preferences() {
    std::lock_guard lock(m_mutex);
    if (!m_preferences) {
        const QString folder = dataFolderOf(m_config);
        m_preferences = desktop::Preferences::load(
            QDir(folder).filePath(QString::fromLatin1(desktop::Preferences::kFileName)),
            [](const QString& warning) { appFileLogger().warning(warning); });
    }
    return *m_preferences;
}

}  // namespace tamrivel
