import QtQuick
import Tamrivel

// A frosted pill button with an icon and a label (the focus screen's pause and resume):
// what lies behind it blurred, a faint white fill and border, near-white content.
AppButton {
    id: control
    property string iconName
    // The item behind the button, for the frosted blur (see GlassBackdrop).
    property Item backdrop: null

    implicitWidth: 240
    implicitHeight: 56
    radius: 28
    leftPadding: 24
    rightPadding: 24
    stateLayerColor: Theme.fixed.nearWhite
    focusRingColor: Theme.fixed.nearWhite

    background: Item {
        GlassBackdrop {
            anchors.fill: parent
            backdrop: control.backdrop
            radius: control.radius
        }
        Rectangle {
            objectName: "glassFill"
            anchors.fill: parent
            radius: control.radius
            color: Qt.rgba(1, 1, 1, 0.12)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.28)
        }
    }
    contentItem: ButtonContent {
        iconName: control.iconName
        text: control.text
        color: Theme.fixed.nearWhite
        textStyle: Theme.typography.titleMedium
        weight: Font.DemiBold
    }
}
