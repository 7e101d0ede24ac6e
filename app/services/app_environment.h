#pragma once

// Who the app is and where it lives: the configuration, the program's folder and
// the per-user data folder derived from them. Set once by the entry point (and by
// tests) through configure(); before that it holds the default configuration.

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/desktop/app_config.h"
#include "platform/desktop/preferences.h"

namespace tamrivel {

inline constexpr const char* kProductName = "tamrivel";
// The data folder's first level when the configuration names none.
inline constexpr const char* kCompanyName = "app.tamrivel";
// Shown and compared as the part before "+"; the part after it is the build number.
inline constexpr const char* kProductVersion = "1.5.0+29";
// The version as the app shows and compares it: kProductVersion before the "+".
QString appVersionText();
// Bundle identifier sent with feedback.
inline constexpr const char* kInternalName = "tamrivel";
// How the app names itself to the screen saver while it keeps the screen on, and the
// cache folder of the images it shares.
inline constexpr const char* kWakeLockReason = "A focus session is running";
inline constexpr const char* kShareFolderName = "tamrivel/shared";

class AppEnvironment {
public:
    static AppEnvironment& instance();

    void configure(const desktop::AppConfig& config, const QString& programDir);

    desktop::AppConfig config() const;
    QString programDir() const;
    // appDataFolder(companyName or kCompanyName, "tamrivel"), worked out at each call from the current
    // environment. Not created here: use desktop::ensureFolder before writing into it.
    QString dataFolder() const;

    // The key-value preferences file "preferences.json" in the data folder, read on
    // first use (PreferencesError when it is damaged and no good copy is left).
    // configure() starts over with the new data folder; earlier references stay valid.
    desktop::Preferences& preferences();

private:
    AppEnvironment() = default;

    mutable std::mutex m_mutex;
    desktop::AppConfig m_config;
    QString m_programDir;
    std::unique_ptr<desktop::Preferences> m_preferences;
    std::vector<std::unique_ptr<desktop::Preferences>> m_retired;
};

}  // namespace tamrivel
