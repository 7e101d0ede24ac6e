#pragma once

#include <QString>

#include <functional>

namespace tamrivel {

// Writes one line (a line feed is added) to standard error, where the app's
// diagnostics go.
void writeConsoleLine(const QString& text);

using ConsoleWriter = std::function<void(const QString&)>;

}  // namespace tamrivel
