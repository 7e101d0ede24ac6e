#pragma once

#include <QPointer>
#include <functional>
#include <vector>

#include "host_api/host.h"
#include "runner/engine_window.h"
#include "runner/platform_layers.h"
#include "runner/runner_utils.h"

namespace tamrivel::runner {

// What the app sees of the runner. It lives as long as the main loop; the window may
// go away earlier (the app may destroy it), after which view() and engine() are null.
class RunnerHost final : public host::Host {
public:
    RunnerHost(EngineProject project, EngineWindow* window, const PlatformLayerRegistry* layers,
               host::Brightness brightness);

    QQuickView* view() const override;
    QQmlEngine* engine() const override;
    QStringList arguments() const override { return m_project.arguments; }
    QString programPath() const override { return m_project.programPath; }
    QString programDir() const override { return m_project.programDir; }
    QString assetDir() const override { return m_project.assetDir; }
    QStringList platformLayerNames() const override;
    QObject* platformLayer(const QString& name) const override;
    host::Brightness platformBrightness() const override { return m_brightness; }
    void onPlatformBrightnessChanged(std::function<void(host::Brightness)> listener) override;
    void rootViewPlaced() override;

    // Called by the runner when the desktop's preference changes.
    void setPlatformBrightness(host::Brightness brightness);

private:
    EngineProject m_project;
    QPointer<EngineWindow> m_window;
    const PlatformLayerRegistry* m_layers;
    host::Brightness m_brightness;
    std::vector<std::function<void(host::Brightness)>> m_listeners;
    bool m_shown = false;
};

}  // namespace tamrivel::runner
