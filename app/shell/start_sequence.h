#pragma once

// The start sequence, in its fixed order. Each awaited step runs after the one before
// has finished; the ready-to-show step and the update check are started without
// waiting. A failure of an awaited step ends the sequence there and reaches the
// caller (the root view is then never started).

#include <QCoroTask>

namespace tamrivel {

namespace host {
class Host;
}

QCoro::Task<void> runStartSequence(host::Host* host);

// Sets the root view into the host's window and tells the host it is placed.
// Throws when the root view does not load.
void placeRootView(host::Host* host);

// The entry point's body: configuration, codec, fonts, signals, then the start
// sequence as a detached task whose failure is logged, printed and ends the process
// with exit code 1. Returns false when the app cannot even begin.
bool startApp(host::Host* host);

}  // namespace tamrivel
