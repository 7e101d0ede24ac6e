#include "runner/runner_utils.h"

#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <limits>

namespace tamrivel::runner {

bool isValidUtf8(const char* bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    while (*p) {
        const unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int follow;
        std::uint32_t cp;
        std::uint32_t min;
        if ((lead & 0xE0) == 0xC0) {
            follow = 1;
            cp = lead & 0x1F;
            min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2;
            cp = lead & 0x0F;
            min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3;
            cp = lead & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        for (int i = 0; i < follow; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) return false;  // also stops at the terminating zero
            cp = (cp << 6) | (*p & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past Unicode are not UTF-8.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    }
    return true;
}

QStringList argumentsFromArgv(int argc, const char* const* argv) {
    QStringList result;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        result.append(isValidUtf8(arg) ? QString::fromUtf8(arg) : QString());
    }
    return result;
}

QString resolveProgramPath(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

EngineProject buildEngineProject(const QString& programPath, const QStringList& arguments) {
    EngineProject project;
    project.programPath = QFileInfo(programPath).absoluteFilePath();
    project.programDir = QFileInfo(project.programPath).absolutePath();
    const QDir dir(project.programDir);
    project.assetDir = dir.filePath(QStringLiteral("data/app_assets"));
    project.appLibrary = dir.filePath(QStringLiteral("data/app.so"));
    project.arguments = arguments;
    return project;
}

int nearestScreenIndex(const QList<QRect>& screens, QPoint point) {
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect& r = screens[i];
        // Distance to the closest pixel of the rectangle (0 inside it).
        const qint64 dx = point.x() < r.left() ? r.left() - point.x()
                          : point.x() > r.right() ? point.x() - r.right() : 0;
        const qint64 dy = point.y() < r.top() ? r.top() - point.y()
                          : point.y() > r.bottom() ? point.y() - r.bottom() : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QString missingDisplayReason(const QString& qpaPlatform, const QString& display,
                             const QString& waylandDisplay) {
    if (!display.isEmpty() || !waylandDisplay.isEmpty()) return {};
    // QT_QPA_PLATFORM may list fallbacks ("wayland;xcb") and carry options ("xcb:opt").
    const QStringList entries = qpaPlatform.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    for (const QString& entry : entries) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland"))) return {};
    }
    return QStringLiteral("no display: QT_QPA_PLATFORM is \"%1\" but neither DISPLAY nor "
                          "WAYLAND_DISPLAY is set")
        .arg(qpaPlatform);
}

}  // namespace tamrivel::runner
