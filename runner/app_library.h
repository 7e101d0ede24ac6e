#pragma once

#include <QLibrary>
#include <QString>

#include "host_api/host.h"

namespace tamrivel::runner {

// The app library data/app.so: loaded, its ABI number checked, its entry point found.
// It stays loaded for the life of the process (the app's objects live until exit).
class AppLibrary {
public:
    // False with `*error` (one line naming the cause) when the file is missing, cannot
    // be loaded, lacks an exported function or carries another ABI number.
    bool load(const QString& path, QString* error);
    // Runs the app's entry point; false when the app refused to start.
    bool start(host::Host* host) const;

private:
    QLibrary m_library;
    TamrivelAppMainFn m_main = nullptr;
};

}  // namespace tamrivel::runner
