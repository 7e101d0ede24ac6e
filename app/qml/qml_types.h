#pragma once

// The app's C++ singletons and object types as the `Tamrivel` QML module sees them.
// The objects live in the app's core library; these declarations only register them.

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>

#include "l10n/texts.h"
#include "services/device/assets.h"
#include "services/device/link_opener.h"
#include "services/device/sound_service.h"
#include "services/focus/break_session.h"
#include "services/focus/running_focus_session.h"
#include "services/update/app_version_service.h"
#include "theme/theme.h"
#include "utils/keyed_list_model.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel::qml {

template <typename T>
T* cppOwned(T* object) {
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

struct ThemeForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
public:
    static tamrivel::Theme* create(QQmlEngine*, QJSEngine*) { return cppOwned(&tamrivel::Theme::instance()); }
};

struct TextsForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::Texts)
    QML_NAMED_ELEMENT(AppTexts)
    QML_SINGLETON
public:
    static tamrivel::Texts* create(QQmlEngine*, QJSEngine*) { return cppOwned(&tamrivel::Texts::instance()); }
};

struct NavigatorForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::Navigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
public:
    static tamrivel::Navigator* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&tamrivel::Navigator::instance());
    }
};

struct NoticesForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::NoticeHost)
    QML_NAMED_ELEMENT(Notices)
    QML_SINGLETON
public:
    static tamrivel::NoticeHost* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&tamrivel::NoticeHost::instance());
    }
};

struct AssetsForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::Assets)
    QML_NAMED_ELEMENT(Assets)
    QML_SINGLETON
public:
    static tamrivel::Assets* create(QQmlEngine*, QJSEngine*) { return cppOwned(&tamrivel::Assets::instance()); }
};

struct SoundsForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::SoundService)
    QML_NAMED_ELEMENT(Sounds)
    QML_SINGLETON
public:
    static tamrivel::SoundService* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&tamrivel::SoundService::instance());
    }
};

struct LinksForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::Links)
    QML_NAMED_ELEMENT(Links)
    QML_SINGLETON
public:
    static tamrivel::Links* create(QQmlEngine*, QJSEngine*) { return cppOwned(&tamrivel::Links::instance()); }
};

struct AppVersionForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::AppVersionService)
    QML_NAMED_ELEMENT(AppVersion)
    QML_SINGLETON
public:
    static tamrivel::AppVersionService* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&tamrivel::AppVersionService::instance());
    }
};

struct RunningFocusSessionForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::focus::RunningFocusSession)
    QML_NAMED_ELEMENT(RunningFocusSession)
    QML_UNCREATABLE("a focus session page's state holds it")
};

struct BreakSessionForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::focus::BreakSession)
    QML_NAMED_ELEMENT(BreakSession)
    QML_UNCREATABLE("a break page's state holds it")
};

struct ColorSchemeForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::ColorScheme)
    QML_ANONYMOUS
};

struct FixedColorsForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::FixedColors)
    QML_ANONYMOUS
};

struct TypographyForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::Typography)
    QML_ANONYMOUS
};

struct TextStyleForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::TextStyle)
    QML_ANONYMOUS
};

struct KeyedListModelForeign {
    Q_GADGET
    QML_FOREIGN(tamrivel::KeyedListModel)
    QML_ANONYMOUS
};

}  // namespace tamrivel::qml
