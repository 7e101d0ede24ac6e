import QtQuick
import Tamrivel

// The app's raised gold button (the timer's start button, the focus screen's Start
// Break): a pill with its icon and label centred.
AppButton {
    id: control
    property string iconName
    readonly property color containerColor: Theme.isDark ? Theme.colors.primary : Theme.colors.primaryContainer
    readonly property color contentColor: Theme.isDark ? Theme.colors.onPrimary : Theme.colors.onPrimaryContainer

    implicitWidth: 240
    implicitHeight: 56
    radius: height / 2
    leftPadding: 24
    rightPadding: 24
    stateLayerColor: contentColor
    opacity: enabled ? 1 : 0.38

    background: Item {
        // A soft shadow under the pill, drawn the same by every renderer.
        Repeater {
            model: 3
            Rectangle {
                required property int index
                x: -index
                y: 1 + index
                width: parent.width + 2 * index
                height: parent.height
                radius: height / 2
                color: Theme.colors.shadow
                opacity: control.down ? 0.05 : 0.08 / (index + 1)
            }
        }
        Rectangle {
            objectName: "primaryButtonContainer"
            anchors.fill: parent
            radius: control.radius
            color: control.containerColor
        }
    }
    contentItem: ButtonContent {
        iconName: control.iconName
        text: control.text
        color: control.contentColor
        textStyle: Theme.typography.titleMedium
        weight: Font.Bold
    }
}
