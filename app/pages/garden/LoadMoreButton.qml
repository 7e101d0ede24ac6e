import QtQuick
import Tamrivel

// "Load more" under a harvest list; while more rows load, disabled with a small spinner
// and "Loading…".
TextButton {
    id: button
    property bool loading: false
    text: loading ? L10n.t("Loading…", "正在加载…") : L10n.t("Load more", "加载更多")
    enabled: !loading
    leftPadding: loading ? 36 : 12

    LoadingSpinner {
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        size: 16
        visible: button.loading
        color: button.labelColor
    }
}
