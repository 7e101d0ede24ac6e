import QtQuick
import QtQuick.Controls
import Tamrivel

// The round floating add button, with its tooltip while the pointer rests on it.
AppButton {
    id: fab
    property string toolTip
    readonly property color contentColor: Theme.colors.onPrimaryContainer

    implicitWidth: 56
    implicitHeight: 56
    radius: 18
    stateLayerColor: contentColor
    text: toolTip
    opacity: enabled ? 1 : 0.38

    background: Item {
        Repeater {
            model: 3
            Rectangle {
                required property int index
                x: -index
                y: 2 + index
                width: parent.width + 2 * index
                height: parent.height
                radius: fab.radius + index
                color: Theme.colors.shadow
                opacity: 0.10 / (index + 1)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: fab.radius
            color: Theme.colors.primaryContainer
        }
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            width: 26
            height: 26
            name: "add"
            color: fab.contentColor
        }
    }
    ToolTip.visible: hovered && toolTip.length > 0
    ToolTip.delay: 500
    ToolTip.text: toolTip
}
