import QtQuick
import Tamrivel

// The snack bar of the app's notice host, at the bottom of whatever it fills.
Item {
    id: root
    objectName: "noticeBar"
    anchors.fill: parent
    z: 10000

    Rectangle {
        id: bar
        objectName: "noticeBarPanel"
        visible: Notices.visible
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(root.width - 32, 560)
        height: Math.max(48, row.implicitHeight + 16)
        radius: 4
        color: Theme.colors.inverseSurface

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: parent.width - 24
            spacing: 8
            AppText {
                objectName: "noticeText"
                width: row.width - (action.visible ? action.width + row.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: Notices.text
                wrapMode: Text.Wrap
                color: Theme.colors.onInverseSurface
                textStyle: Theme.typography.bodyMedium
            }
            TextButton {
                id: action
                objectName: "noticeAction"
                visible: Notices.actionLabel.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: Notices.actionLabel
                labelColor: Theme.colors.inversePrimary
                onClicked: Notices.triggerAction()
            }
        }
    }
}
