#pragma once

// Launch at login as an XDG autostart entry: "<name>.desktop" in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart) whose Exec line is the
// program's path, quoted as the desktop-entry format requires. setup() only records
// the name and path; the entry is written by enable() and removed by disable().

#include <QString>
#include <mutex>

namespace tamrivel::desktop {

class LaunchAtLogin {
public:
    static LaunchAtLogin& instance();

    void setup(const QString& appName, const QString& appPath);
    bool isSetUp() const;
    QString appName() const;
    QString appPath() const;

    // The entry's file for the current environment (empty before setup()).
    QString entryPath() const;
    // On when the entry exists, runs this program and is not hidden or disabled.
    bool isEnabled() const;
    // Write or delete the entry; std::runtime_error with the reason on failure or
    // before setup(). disable() of a missing entry does nothing.
    void enable();
    void disable();

    // The Exec value for a program path: the path in double quotes, with `"`, `` ` ``,
    // `$` and `\` escaped inside the quotes, then backslashes doubled for the string
    // type and `%` doubled for field codes.
    static QString execValue(const QString& programPath);
    // The text of a whole entry.
    static QString entryText(const QString& appName, const QString& programPath);

private:
    mutable std::mutex m_mutex;
    QString m_name;
    QString m_path;
};

}  // namespace tamrivel::desktop
