#pragma once

// Where the app's assets are: the asset folder "data/app_assets" beside the program
// (the host's assetDir()), holding "assets/" (icons, audios) and "fonts/". The one
// place that knows it: the start sequence sets it from the host, and every icon, sound,
// font and the tray icon are found through it.
// QML: the singleton `Assets` (Assets.url("icons/working.svg")).

#include <QObject>
#include <QString>
#include <QUrl>

namespace tamrivel {

// The asset folder; set by the entry point from the host (and by tests). Until then:
// "data/app_assets" in the program's folder.
QString appAssetDir();
void setAppAssetDir(const QString& dir);
// A path under the asset folder's "assets/", e.g. assetPath("icons/tray_icon.png").
QString assetPath(const QString& relative);

class Assets : public QObject {
    Q_OBJECT
public:
    static Assets& instance();
    Q_INVOKABLE QUrl url(const QString& relative) const { return QUrl::fromLocalFile(assetPath(relative)); }
    Q_INVOKABLE QString path(const QString& relative) const { return assetPath(relative); }

private:
    Assets() = default;
};

}  // namespace tamrivel
