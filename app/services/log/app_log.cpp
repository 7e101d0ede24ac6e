#include "services/log/app_log.h"

#include "services/log/console.h"

namespace tamrivel {

void appLog(const QString& message) {
    writeConsoleLine(QStringLiteral("[tamrivel] ") + message);
}

}  // namespace tamrivel
