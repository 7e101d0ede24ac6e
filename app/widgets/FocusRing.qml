import QtQuick
import Tamrivel

// The ring around a control that has the keyboard focus (Tab, Shift+Tab); pointer
// presses show none. Place it inside the control with `shown: control.visualFocus`.
Rectangle {
    property bool shown: false
    property real cornerRadius: 0
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.primary
    visible: shown
    z: 10
}
