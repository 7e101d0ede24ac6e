import QtQuick
import Tamrivel

// The round badge at a settings row's start: the icon (20) on a light tint of its colour.
Item {
    id: badge
    property string iconName
    property color iconColor: Theme.colors.primary

    implicitWidth: 36
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: badge.iconColor
        opacity: 0.12
    }
    AppIcon {
        objectName: "rowIcon"
        anchors.centerIn: parent
        width: 20
        height: 20
        name: badge.iconName
        color: badge.iconColor
    }
}
