import QtQuick
import QtQuick.Controls
import Tamrivel

// A round icon button with a tooltip while the pointer rests on it.
AppButton {
    id: control
    property string iconName
    property real iconSize: 24
    property color iconColor: Theme.colors.onSurfaceVariant
    property string toolTip

    implicitWidth: 40
    implicitHeight: 40
    radius: width / 2
    stateLayerColor: iconColor
    opacity: enabled ? 1 : 0.38

    contentItem: Item {
        AppIcon {
            objectName: "iconButtonIcon"
            anchors.centerIn: parent
            width: control.iconSize
            height: control.iconSize
            name: control.iconName
            color: control.iconColor
        }
    }
    ToolTip.visible: hovered && toolTip.length > 0
    ToolTip.delay: 500
    ToolTip.text: toolTip
}
