#pragma once

// Warnings of the layers below the services (utils, theme), which cannot reach the
// file logger themselves: the logger installs itself here (services/log), and until
// one is installed they go to standard error.

#include <QString>

#include <optional>

namespace tamrivel {

using WarningSink = void (*)(const QString& message, const std::optional<QString>& error);

void setWarningSink(WarningSink sink);
void reportWarning(const QString& message, const std::optional<QString>& error = std::nullopt);

}  // namespace tamrivel
