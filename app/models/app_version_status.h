#pragma once

#include <QString>

#include <optional>

namespace tamrivel {

// The result of the update check as the version footer and the about page show it.
struct AppVersionStatus {
    QString currentVersion;  // empty until the check has read it
    std::optional<QString> latestVersion;
    std::optional<QString> updateUrl;
    bool hasUpdate = false;

    bool operator==(const AppVersionStatus&) const = default;
};

}  // namespace tamrivel
