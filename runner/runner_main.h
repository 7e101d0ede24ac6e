#pragma once

namespace tamrivel::runner {

// The program: opens the main window hidden, starts the app library inside it and runs
// the event loop. Returns the exit code: the event loop's (0 after a normal quit), or 1
// with one line on standard error when the window, the engine or the app cannot start.
int runnerMain(int argc, char** argv);

}  // namespace tamrivel::runner
