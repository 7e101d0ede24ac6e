#include "platform/desktop/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <stdexcept>

namespace tamrivel::desktop {

namespace {

QString autostartFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid by the base-directory rules and is ignored.
    if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

// The value of `key` in the [Desktop Entry] group, as written (no unescaping).
QString entryValue(const QString& text, const QString& key) {
    bool inMainGroup = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        if (line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
    }
    return {};
}

}  // namespace

LaunchAtLogin& LaunchAtLogin::instance() {
    static LaunchAtLogin launchAtLogin;
    return launchAtLogin;
}

void LaunchAtLogin::setup(const QString& appName, const QString& appPath) {
    std::lock_guard lock(m_mutex);
    m_name = appName;
    m_path = appPath;
}

bool LaunchAtLogin::isSetUp() const {
    std::lock_guard lock(m_mutex);
    return !m_name.isEmpty() && !m_path.isEmpty();
}

QString LaunchAtLogin::appName() const {
    std::lock_guard lock(m_mutex);
    return m_name;
}

QString LaunchAtLogin::appPath() const {
    std::lock_guard lock(m_mutex);
    return m_path;
}

QString LaunchAtLogin::entryPath() const {
    const QString name = appName();
    if (name.isEmpty()) return {};
    return autostartFolder() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

QString LaunchAtLogin::execValue(const QString& programPath) {
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

QString LaunchAtLogin::entryText(const QString& appName, const QString& programPath) {
    QString name = appName;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name + QStringLiteral("\nExec=") +
           execValue(programPath) + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
}

bool LaunchAtLogin::isEnabled() const {
    const QString path = entryPath();
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(file.readAll());
    if (entryValue(text, QStringLiteral("Exec")) != execValue(appPath())) return false;
    if (entryValue(text, QStringLiteral("Hidden")) == QStringLiteral("true")) return false;
    if (entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false")) return false;
    return true;
}

void LaunchAtLogin::enable() {
    if (!isSetUp()) throw std::runtime_error("launch at login is not set up");
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error("cannot create the autostart folder for " + path.toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    file.write(entryText(appName(), appPath()).toUtf8());
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

void LaunchAtLogin::disable() {
    if (!isSetUp()) throw std::runtime_error("launch at login is not set up");
    QFile file(entryPath());
    if (!file.exists()) return;
    if (!file.remove())
        throw std::runtime_error("cannot remove " + file.fileName().toStdString() + ": " +
                                 file.errorString().toStdString());
}

}  // namespace tamrivel::desktop
