#include "utils/warnings.h"

#include <atomic>
#include <cstdio>

namespace tamrivel {

namespace {
std::atomic<WarningSink> g_sink{nullptr};
}  // namespace

void setWarningSink(WarningSink sink) {
    g_sink.store(sink);
}

void reportWarning(const QString& message, const std::optional<QString>& error) {
    if (const WarningSink sink = g_sink.load()) {
        sink(message, error);
        return;
    }
    const QString text = error ? message + QStringLiteral("\n  error: ") + *error : message;
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

}  // namespace tamrivel
