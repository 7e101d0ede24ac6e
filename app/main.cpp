// The app library's entry point: the runner calls it once, with the window hidden.
#include <QtQml/qqmlextensionplugin.h>

#include "host_api/host.h"
#include "shell/start_sequence.h"

Q_IMPORT_QML_PLUGIN(TamrivelPlugin)

namespace {
bool appMain(tamrivel::host::Host* host) { return tamrivel::startApp(host); }
}  // namespace

TAMRIVEL_DECLARE_APP(appMain)
