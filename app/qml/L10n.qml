pragma Singleton
import QtQuick
import Tamrivel

// Text pairs for QML. Bindings that call t() read isZh, so they follow a language change.
QtObject {
    readonly property bool isZh: AppTexts.isZh
    readonly property string localeName: AppTexts.localeName

    function t(en, zh) { return isZh ? zh : en }
    function formatDuration(minutes) { return AppTexts.formatDurationIn(isZh, minutes) }
}
