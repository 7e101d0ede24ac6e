import QtQuick
import Tamrivel

// A round frosted icon button. A tap anywhere in its square calls pressed().
Item {
    id: root
    objectName: "glassIconButton"

    signal pressed()
    property string icon
    property real size: 46
    property color color: "#FFFEFC"
    // The item behind the button, for the frosted blur (see GlassBackdrop).
    property Item backdrop: null

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    GlassBackdrop {
        anchors.fill: parent
        backdrop: root.backdrop
        radius: width / 2
    }
    Rectangle {
        objectName: "glassDisc"
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.28)
    }
    AppIcon {
        objectName: "glassIcon"
        anchors.centerIn: parent
        width: 19.8
        height: 19.8
        name: root.icon
        color: root.color
    }
    TapHandler {
        objectName: "glassTap"
        onTapped: root.pressed()
    }
}
