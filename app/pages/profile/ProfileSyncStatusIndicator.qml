import QtQuick
import QtQuick.Controls
import Tamrivel

// An 18 x 18 box that holds a thin spinner in the accent colour while data sync is on
// and connecting or syncing ("Syncing…"); otherwise it stays empty and keeps its size.
Item {
    id: indicator
    objectName: "syncStatusIndicator"
    // The sync service's states, in its order: off, connecting, syncing, synced, error.
    readonly property bool active: SyncService.enabled && (SyncService.state === 1 || SyncService.state === 2)
    readonly property string label: active ? L10n.t("Syncing…", "同步中…") : ""

    implicitWidth: 18
    implicitHeight: 18
    Accessible.name: label

    BusySpinner {
        objectName: "syncSpinner"
        anchors.centerIn: parent
        visible: indicator.active
        size: 16
        strokeWidth: 2
        color: Theme.colors.primary
    }
    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered && indicator.active
    ToolTip.delay: 500
    ToolTip.text: indicator.label
}
