import QtQuick
import Tamrivel

// A flower's done mark: a filled green circle with a white check when done, an empty
// outlined circle when open. A tap toggles it.
AppButton {
    id: check
    property bool done: false

    implicitWidth: 36
    implicitHeight: 36
    radius: width / 2
    stateLayerColor: Theme.fixed.bloomGreen

    contentItem: Item {
        Rectangle {
            objectName: "flowerCheckCircle"
            anchors.centerIn: parent
            width: 22
            height: 22
            radius: 11
            color: check.done ? Theme.fixed.bloomGreen : "transparent"
            border.width: check.done ? 0 : 1.5
            border.color: Theme.colors.outline
            AppIcon {
                anchors.centerIn: parent
                width: 16
                height: 16
                visible: check.done
                name: "check"
                color: Theme.fixed.onStatus
            }
        }
    }
}
