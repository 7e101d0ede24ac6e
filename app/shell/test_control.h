#pragma once

// A control socket for the end-to-end tests, and only for them: when the environment
// variable TAMRIVEL_TEST_CONTROL names a socket path, the app listens there (a local
// socket, owner-only) for one JSON command per line and answers one JSON line each:
// the shell's state, objects by objectName, invoking their methods, clicks, full
// screen, tray events, screenshots, and the time of the first frame drawn once a
// watched property held. Never set in normal use.

class QQuickView;

namespace tamrivel {

namespace host {
class Host;
}

void startTestControl(host::Host* host);

// From now on the commands read and press `view` instead of the host's window (the
// window of a failed start).
void showInTestControl(QQuickView* view);

}  // namespace tamrivel
