#include "utils/detached.h"

#include "services/log/app_file_logger.h"

namespace tamrivel::detail {

void logDetachedFailure(const QString& what, const QString& error) {
    appFileLogger().warning(what + QStringLiteral(" failed"), error);
}

}  // namespace tamrivel::detail
