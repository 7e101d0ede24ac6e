#include "services/device/window_service.h"

#include <memory>

namespace tamrivel {

namespace {
std::unique_ptr<desktop::WindowControl>& current() {
    static auto* control = new std::unique_ptr<desktop::WindowControl>();
    return *control;
}
}  // namespace

void WindowService::setWindow(QWindow* window) {
    current() = window ? std::make_unique<desktop::WindowControl>(window) : nullptr;
}

desktop::WindowControl* WindowService::control() { return current().get(); }

void WindowService::showAndActivate() {
    if (auto* c = control()) {
        c->show();
        c->focus();
    }
}

}  // namespace tamrivel
