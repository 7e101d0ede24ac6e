#pragma once

#include <QString>

namespace tamrivel {

// One console line: "[tamrivel] " and the message.
void appLog(const QString& message);

}  // namespace tamrivel
