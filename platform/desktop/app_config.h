#pragma once

// The one configuration file: data/config.json beside the program, or the file the
// environment variable TAMRIVEL_CONFIG names. Missing keys take their defaults; a
// file that exists but cannot be read or parsed is an error (a silent fallback to
// defaults would point the app at the wrong backend or database key).

#include <QString>

#include <optional>
#include <stdexcept>

namespace tamrivel::desktop {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AppConfig {
    // Maker's reverse-domain identifier: the first folder level of the data folder
    // (an empty one: no such level). None when the file has none: the app's own.
    std::optional<QString> companyName;
    QString backendUrl;             // hosted backend base URL (empty: no account, no sync)
    QString backendPublishableKey;  // sent as the "apikey" header
    QString syncEndpoint;           // hosted sync service base URL
    QString updateHost;             // static host of the update manifest
    QString feedbackEndpoint;       // host of /api/v1/feedback
    QString productSite;            // home page, /terms, /privacy
    // Text passphrase of the local database; the same on every device so that
    // existing files keep opening.
    QString databasePassphrase = defaultDatabasePassphrase();

    static QString defaultDatabasePassphrase();

    // Where the configuration is read from for a program in `programDir`.
    static QString path(const QString& programDir);
    // Reads the configuration; a missing file gives the defaults.
    static AppConfig load(const QString& programDir);
    static AppConfig loadFile(const QString& filePath);
};

}  // namespace tamrivel::desktop
