#include "runner/runner_host.h"

#include <QQmlEngine>
#include <utility>

namespace tamrivel::runner {

RunnerHost::RunnerHost(EngineProject project, EngineWindow* window, const PlatformLayerRegistry* layers,
                       host::Brightness brightness)
    : m_project(std::move(project)), m_window(window), m_layers(layers), m_brightness(brightness) {}

QQuickView* RunnerHost::view() const { return m_window.data(); }

QQmlEngine* RunnerHost::engine() const { return m_window ? m_window->engine() : nullptr; }

QStringList RunnerHost::platformLayerNames() const { return m_layers ? m_layers->names() : QStringList(); }

QObject* RunnerHost::platformLayer(const QString& name) const {
    return m_layers ? m_layers->find(name) : nullptr;
}

void RunnerHost::onPlatformBrightnessChanged(std::function<void(host::Brightness)> listener) {
    if (listener) m_listeners.push_back(std::move(listener));
}

void RunnerHost::setPlatformBrightness(host::Brightness brightness) {
    if (brightness == m_brightness) return;
    m_brightness = brightness;
    // A listener may add another one; those hear from the next change on.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) listener(brightness);
}

void RunnerHost::rootViewPlaced() {
    // Only the first placement shows the window: later the app decides on its own.
    if (m_shown || !m_window) return;
    m_shown = true;
    m_window->show();
}

}  // namespace tamrivel::runner
