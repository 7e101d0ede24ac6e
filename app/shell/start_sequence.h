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

// The entry point's body: configuration, the single-instance lock, codec, fonts,
// signals, then the start sequence as a detached task whose failure is logged, printed
// and ends the process with exit code 1. A start that finds the app already running
// for its data folder asks that one to show its window and ends with exit code 0.
// Returns false only when there is no window to start in.
bool startApp(host::Host* host);

}  // namespace tamrivel
