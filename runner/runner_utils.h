#pragma once

// Pure helpers of the program's start: argument decoding, the engine project's paths,
// the choice of screen and the display check. No Qt application is needed for them.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace tamrivel::runner {

// Where the app and its assets lie, as absolute paths from the program's real folder.
struct EngineProject {
    QString programPath;   // the program with every symlink resolved
    QString programDir;    // its folder
    QString assetDir;      // <programDir>/data/app_assets
    QString appLibrary;    // <programDir>/data/app.so
    QStringList arguments; // command-line arguments after the program path
};

// The arguments after the program path, decoded from their bytes as UTF-8. One that is
// not valid UTF-8 becomes an empty text in its place, so the positions of the others hold.
QStringList argumentsFromArgv(int argc, const char* const* argv);

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(const char* bytes);

// The absolute path of the file `path` names, with every symlink on the way resolved
// ("/proc/self/exe" gives the running program). Empty when it does not exist.
QString resolveProgramPath(const QString& path);

EngineProject buildEngineProject(const QString& programPath, const QStringList& arguments);

// Index of the screen whose geometry contains `point`, or else the one nearest to it
// (the first of equals); -1 without screens.
int nearestScreenIndex(const QList<QRect>& screens, QPoint point);

// Why the window cannot be opened before Qt is even asked, or empty when it may be.
// `qpaPlatform` is QT_QPA_PLATFORM (empty when unset): a platform that needs a display
// server (xcb or wayland, the default) fails when neither DISPLAY nor WAYLAND_DISPLAY is set.
QString missingDisplayReason(const QString& qpaPlatform, const QString& display,
                             const QString& waylandDisplay);

}  // namespace tamrivel::runner
