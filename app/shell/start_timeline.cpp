#include "shell/start_timeline.h"

#include <QQuickView>

#include <chrono>
#include <cstdio>

namespace tamrivel {

namespace {

// Opened at the first mark; null when the variable is unset or the file cannot be made.
std::FILE* timelineFile() {
    static std::FILE* file = [] {
        const QByteArray path = qgetenv("TAMRIVEL_START_TIMELINE");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "we");
    }();
    return file;
}

}  // namespace

void markStartStep(const char* step) {
    std::FILE* file = timelineFile();
    if (!file) return;
    // Real time, whatever clock the app runs on: the benchmark compares it with its own.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(file, "%lld %s\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()), step);
    std::fflush(file);
}

void markFirstFrameOf(QQuickView* view) {
    if (!view || !timelineFile()) return;
    // Heard on the UI thread, as the test control and the benchmark's baseline hear it.
    auto* done = new bool(false);
    QObject::connect(view, &QQuickWindow::frameSwapped, view, [view, done] {
        if (*done || !view->rootObject()) return;
        *done = true;
        markStartStep("first frame");
    });
}

}  // namespace tamrivel
