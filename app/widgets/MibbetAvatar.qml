import QtQuick
import QtQuick.Shapes
import Tamrivel

// The round mascot avatar: a disc with a diagonal gradient and the mascot picture.
// The light palette adds a thin border and a soft shadow.
Item {
    id: root
    objectName: "mibbetAvatar"

    property real size: 56
    readonly property bool darkLook: Theme.isDark
    readonly property color gradientStart: darkLook ? "#F7EDD6" : "#FFFEFC"
    readonly property color gradientEnd: darkLook ? "#DDCBA0" : "#EFE3C4"

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // The light palette's shadow (0x1A2D2926, 2 down, blur 8), as soft rings.
    Repeater {
        model: root.darkLook ? 0 : 4
        Rectangle {
            objectName: "avatarShadow"
            x: -index
            y: 2 - index
            width: root.size + 2 * index
            height: root.size + 2 * index
            radius: width / 2
            color: Qt.rgba(0x2D / 255, 0x29 / 255, 0x26 / 255, 0.1 / (index + 1.5))
        }
    }

    Shape {
        objectName: "avatarDisc"
        anchors.fill: parent
        ShapePath {
            strokeWidth: root.darkLook ? -1 : 1
            strokeColor: root.darkLook ? "transparent" : "#D0C6AB"
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: root.size; y2: root.size
                GradientStop { position: 0; color: root.gradientStart }
                GradientStop { position: 1; color: root.gradientEnd }
            }
            startX: root.size / 2
            startY: 0.5
            PathArc {
                x: root.size / 2; y: root.size - 0.5
                radiusX: root.size / 2 - 0.5; radiusY: root.size / 2 - 0.5
            }
            PathArc {
                x: root.size / 2; y: 0.5
                radiusX: root.size / 2 - 0.5; radiusY: root.size / 2 - 0.5
            }
        }
    }

    Image {
        objectName: "avatarPicture"
        anchors.centerIn: parent
        width: root.size * 0.86
        height: root.size * 0.86
        sourceSize.width: Math.ceil(width * 2)
        sourceSize.height: Math.ceil(height * 2)
        source: Assets.url("icons/avatar.svg")
        fillMode: Image.PreserveAspectFit
    }
}
