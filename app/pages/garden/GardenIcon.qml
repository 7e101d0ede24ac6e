import QtQuick
import Tamrivel

// A garden's icon in its circle: the icon in its colour on its background.
Rectangle {
    id: badge
    property string iconKey
    property color iconColor
    property color background
    property real diameter: 32

    implicitWidth: diameter
    implicitHeight: diameter
    radius: diameter / 2
    color: background

    AppIcon {
        objectName: "gardenIconGlyph"
        anchors.centerIn: parent
        width: Math.round(badge.diameter * 0.56)
        height: width
        name: badge.iconKey
        color: badge.iconColor
    }
}
