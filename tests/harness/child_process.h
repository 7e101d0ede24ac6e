#pragma once

// Helper processes of a test (the stand-in server) end with the test program, also
// when it never runs their owner's destructor (a suite-wide object left to the exit,
// a crash, a time-out's kill).

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace tamrivel::test {

inline void endWithThisProgram(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

}  // namespace tamrivel::test
