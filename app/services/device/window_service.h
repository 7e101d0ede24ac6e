#pragma once

// The app's main window as the tray and the shell use it.

#include <QWindow>

#include "platform/desktop/window_control.h"

namespace tamrivel {

class WindowService {
public:
    // The host's window; set by the entry point. Null until then.
    static void setWindow(QWindow* window);
    static desktop::WindowControl* control();
    // Shows the main window and then gives it the focus. Nothing without a window.
    static void showAndActivate();
};

}  // namespace tamrivel
