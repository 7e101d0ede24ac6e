#pragma once

// The services the profile page's indicators follow, as QML singletons of the
// `Tamrivel` module: the sync switch and activity, the theme mode and the language.

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>

#include "qml/qml_types.h"
#include "services/settings/setting_stores.h"
#include "services/sync_service.h"

namespace tamrivel::qml {

struct SyncServiceForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::SyncService)
    QML_NAMED_ELEMENT(SyncService)
    QML_SINGLETON
public:
    static tamrivel::SyncService* create(QQmlEngine*, QJSEngine*) { return cppOwned(&tamrivel::SyncService::instance()); }
};

struct ThemeStoreForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::ThemeStore)
    QML_NAMED_ELEMENT(ThemeStore)
    QML_SINGLETON
public:
    static tamrivel::ThemeStore* create(QQmlEngine*, QJSEngine*) { return cppOwned(&tamrivel::ThemeStore::instance()); }
};

struct LocaleStoreForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::LocaleStore)
    QML_NAMED_ELEMENT(LocaleStore)
    QML_SINGLETON
public:
    static tamrivel::LocaleStore* create(QQmlEngine*, QJSEngine*) { return cppOwned(&tamrivel::LocaleStore::instance()); }
};

}  // namespace tamrivel::qml
