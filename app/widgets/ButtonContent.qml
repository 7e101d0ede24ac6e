import QtQuick
import Tamrivel

// A button's icon and label, centred as one group; a label too long for the button
// ends in an ellipsis. No icon when `iconName` is empty.
Item {
    id: content
    property string iconName
    property real iconSize: 22
    property real spacing: 8
    property string text
    property color color: Theme.colors.onSurface
    property color iconColor: color
    property QtObject textStyle: Theme.typography.labelLarge
    property int weight: textStyle.weight

    readonly property real gap: icon.visible && label.text.length > 0 ? spacing : 0
    implicitWidth: icon.width + gap + label.implicitWidth
    implicitHeight: Math.max(iconSize, label.implicitHeight)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: content.gap
        AppIcon {
            id: icon
            objectName: "buttonIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: content.iconName.length > 0
            width: visible ? content.iconSize : 0
            height: content.iconSize
            name: content.iconName
            color: content.iconColor
        }
        AppText {
            id: label
            objectName: "buttonLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, content.width - icon.width - content.gap)
            text: content.text
            textStyle: content.textStyle
            weight: content.weight
            color: content.color
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
