import QtQuick
import Tamrivel

// A 36 x 36 circle tinted with `color` at 15 %, holding `icon` in size 20 and `color`.
Item {
    id: circle
    property string icon
    property color color: Theme.colors.primary

    implicitWidth: 36
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: circle.color
        opacity: 0.15
    }
    AppIcon {
        objectName: "iconCircleIcon"
        anchors.centerIn: parent
        width: 20
        height: 20
        name: circle.icon
        color: circle.color
    }
}
