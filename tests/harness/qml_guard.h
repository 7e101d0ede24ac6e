#pragma once

#include <QString>

namespace tamrivel::test {

// Fails the running test on any warning Qt reports from QML or JavaScript, so a
// broken binding or a missing property never passes silently. Installed by the
// shared test main for every test program.
void installQmlWarningGuard();

// True when a message with this category and text comes from QML.
bool isQmlMessage(const char* category, const QString& message);

}  // namespace tamrivel::test
