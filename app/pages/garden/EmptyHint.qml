import QtQuick
import Tamrivel

// A full-width bordered box with a centred text, where a list has nothing to show.
Rectangle {
    id: hint
    property alias text: label.text
    implicitHeight: label.implicitHeight + 40
    radius: 16
    color: "transparent"
    border.width: 1
    border.color: Theme.colors.outlineVariant

    AppText {
        id: label
        objectName: "emptyHintText"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: Theme.typography.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
}
