import QtQuick
import Tamrivel

// An accent swatch of the garden form; the selected one shows a white check and a ring.
AppButton {
    id: swatch
    property color swatchColor
    property bool selected: false

    implicitWidth: 44
    implicitHeight: 44
    radius: width / 2
    stateLayerColor: Theme.colors.onSurface
    focusRingColor: Theme.colors.primary

    background: Item {
        Rectangle {
            objectName: "swatchRing"
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.colors.onSurface
            visible: swatch.selected
        }
        Rectangle {
            objectName: "swatchFill"
            anchors.fill: parent
            anchors.margins: 5
            radius: width / 2
            color: swatch.swatchColor
        }
    }
    contentItem: Item {
        AppIcon {
            objectName: "swatchCheck"
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: swatch.selected
            name: "check"
            color: Theme.fixed.onStatus
        }
    }
}
