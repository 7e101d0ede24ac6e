import QtQuick
import Tamrivel

// A round frosted icon button: what lies behind it blurred, a faint white fill and
// border, the icon centred. A tap anywhere in its square clicks it.
AppButton {
    id: control
    objectName: "glassIconButton"

    property string iconName
    property real size: 46
    property color color: Theme.fixed.nearWhite
    // The item behind the button, for the frosted blur (see GlassBackdrop).
    property Item backdrop: null

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    stateLayerColor: Theme.fixed.nearWhite
    focusRingColor: Theme.fixed.nearWhite

    background: Item {
        GlassBackdrop {
            anchors.fill: parent
            backdrop: control.backdrop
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
    }
    contentItem: Item {
        AppIcon {
            objectName: "glassIcon"
            anchors.centerIn: parent
            width: 19.8
            height: 19.8
            name: control.iconName
            color: control.color
        }
    }
}
