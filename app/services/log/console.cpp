#include "services/log/console.h"

#include <cstdio>

namespace tamrivel {

void writeConsoleLine(const QString& text) {
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace tamrivel
