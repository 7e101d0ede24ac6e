#pragma once

// Who the app is and where it lives: the configuration, the program's folder and
// the per-user data folder derived from them. Set once by the entry point (and by
// tests) through configure(); before that it holds the default configuration.

#include <QString>

#include <mutex>

#include "platform/desktop/app_config.h"

namespace tamrivel {

inline constexpr const char* kProductName = "tamrivel";
// Shown and compared as the part before "+"; the part after it is the build number.
inline constexpr const char* kProductVersion = "1.5.0+29";
// Bundle identifier sent with feedback.
inline constexpr const char* kInternalName = "tamrivel";

class AppEnvironment {
public:
    static AppEnvironment& instance();

    void configure(const desktop::AppConfig& config, const QString& programDir);

    desktop::AppConfig config() const;
    QString programDir() const;
    // appDataFolder(companyName, "tamrivel"), worked out at each call from the current
    // environment. Not created here: use desktop::ensureFolder before writing into it.
    QString dataFolder() const;

private:
    AppEnvironment() = default;

    mutable std::mutex m_mutex;
    desktop::AppConfig m_config;
    QString m_programDir;
};

}  // namespace tamrivel
