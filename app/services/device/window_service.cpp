#include "services/device/window_service.h"

namespace tamrivel {

void WindowService::setWindow(QWindow* window) { control().attach(window); }

desktop::WindowControl& WindowService::control() {
    static auto* control = new desktop::WindowControl();
    return *control;
}

QCoro::Task<void> WindowService::readyToShow() {
    desktop::WindowControl& window = control();
    co_await window.waitUntilReadyToShow();
    window.setPreventClose(true);
    window.show();
    window.focus();
}

}  // namespace tamrivel
