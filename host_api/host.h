#pragma once

// The one boundary between the program `tamrivel` (the runner) and the app library
// `data/app.so`. Both sides include this header; nothing else is shared. The runner
// owns every object reached through it; the app keeps no pointer past the host's life.
//
// Ending the program: the app calls QCoreApplication::exit(code) (quit() is exit(0); a
// start that fails after the entry point returned uses 1) or destroys view(), which
// ends the loop with 0. The runner then destroys the window and returns that code. A
// close request only closes (hides) the window; the program goes on until the app ends it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QQuickView;
class QQmlEngine;

namespace tamrivel::host {

// Raised whenever this interface or the exported functions change incompatibly.
inline constexpr int kAbiVersion = 1;

enum class Brightness { Light, Dark };

class Host {
public:
    virtual ~Host() = default;

    // The top-level window (created hidden) and the engine that renders into it.
    virtual QQuickView* view() const = 0;
    virtual QQmlEngine* engine() const = 0;

    // Command-line arguments after the program path, as UTF-8 (invalid ones are empty).
    virtual QStringList arguments() const = 0;
    // Absolute path of the program after resolving symlinks, and its folder.
    virtual QString programPath() const = 0;
    virtual QString programDir() const = 0;
    // Absolute path of "data/app_assets" beside the program.
    virtual QString assetDir() const = 0;

    // Platform layers the runner registered, by name; null when absent.
    virtual QStringList platformLayerNames() const = 0;
    virtual QObject* platformLayer(const QString& name) const = 0;

    // The desktop's light/dark preference and its changes. The listener runs on the
    // UI thread until the host goes away.
    virtual Brightness platformBrightness() const = 0;
    virtual void onPlatformBrightnessChanged(std::function<void(Brightness)> listener) = 0;

    // The app calls this once it has placed its root view; the runner then shows the
    // window (a hidden Qt Quick window draws no frame, so it cannot wait for one).
    virtual void rootViewPlaced() = 0;
};

}  // namespace tamrivel::host

extern "C" {
// Exported by the app library. The runner refuses a library whose number differs.
typedef int (*TamrivelAppAbiVersionFn)();
// Starts the app inside the host; returns false when it cannot start. Returning true
// means the app is running (it may still quit later through the event loop).
typedef bool (*TamrivelAppMainFn)(tamrivel::host::Host* host);
}

#define TAMRIVEL_APP_ABI_SYMBOL "tamrivel_app_abi_version"
#define TAMRIVEL_APP_MAIN_SYMBOL "tamrivel_app_main"

// Put in exactly one source file of an app library.
#define TAMRIVEL_DECLARE_APP(mainFunction)                                                   \
    extern "C" __attribute__((visibility("default"))) int tamrivel_app_abi_version() {       \
        return ::tamrivel::host::kAbiVersion;                                                \
    }                                                                                        \
    extern "C" __attribute__((visibility("default"))) bool tamrivel_app_main(                \
        ::tamrivel::host::Host* host) {                                                      \
        return mainFunction(host);                                                           \
    }
