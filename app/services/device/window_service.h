#pragma once

// The app's main window as the start sequence, the shell and the tray drive it: one
// window control for the process, following the host's window.

#include <QCoroTask>
#include <QWindow>

#include "platform/desktop/window_control.h"

namespace tamrivel {

class WindowService {
public:
    // The host's window; set by the start sequence. Until then the control has none
    // and every call on it does nothing.
    static void setWindow(QWindow* window);
    static desktop::WindowControl& control();
    // The ready-to-show step: the window control prepares the window, then close
    // prevention goes on and the window is shown and focused.
    static QCoro::Task<void> readyToShow();
};

}  // namespace tamrivel
