#include "runner/platform_layers.h"

namespace tamrivel::runner {

bool PlatformLayerRegistry::add(const QString& name, QObject* layer) {
    if (name.isEmpty() || !layer || find(name)) return false;
    m_layers.append({name, layer});
    return true;
}

QObject* PlatformLayerRegistry::find(const QString& name) const {
    for (const auto& [layerName, layer] : m_layers)
        if (layerName == name) return layer.data();
    return nullptr;
}

QStringList PlatformLayerRegistry::names() const {
    QStringList result;
    for (const auto& entry : m_layers) result.append(entry.first);
    return result;
}

void registerPlatformLayers(PlatformLayerRegistry& registry, QObject* owner) {
    // No platform layer has an object to hand out yet; each adds its line here.
    Q_UNUSED(registry);
    Q_UNUSED(owner);
}

}  // namespace tamrivel::runner
