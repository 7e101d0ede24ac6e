#pragma once

// The platform layers the runner offers to the app, by name. The app asks for a layer
// by its name and copes with its absence.

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace tamrivel::runner {

class PlatformLayerRegistry {
public:
    // False when the name is empty or taken, or the layer is null.
    bool add(const QString& name, QObject* layer);
    QObject* find(const QString& name) const;
    // In the order they were added.
    QStringList names() const;

private:
    QList<QPair<QString, QPointer<QObject>>> m_layers;
};

// Registers every platform layer this program carries, in a fixed order. `owner`
// becomes the parent of the layer objects.
void registerPlatformLayers(PlatformLayerRegistry& registry, QObject* owner);

}  // namespace tamrivel::runner
