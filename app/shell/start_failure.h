#pragma once

// A start that cannot go on: its one line on standard error (and in the log, once
// the log is open), then a small window of its own with the message, the file it
// concerns and where the log is. Closing that window, its close button or SIGTERM ends
// the program with exit code 1; with no display to show it on, it ends at once.

#include <QString>

#include <exception>

namespace tamrivel {

namespace host {
class Host;
}

struct StartFailure {
    QString message;
    QString filePath;  // the file or folder the failure concerns; empty: none
};

// The failure an exception of a start step stands for: the file follows from its kind
// (the preferences file, the database).
StartFailure startFailureOf(const std::exception& error);

// Sets up what every window of the app needs to look like the product: the asset
// folder, the platform's brightness, the fonts and the controls' style. Once.
void prepareLook(host::Host* host);

void failStart(host::Host* host, const StartFailure& failure);

}  // namespace tamrivel
