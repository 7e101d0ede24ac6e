import QtQuick
import QtQuick.Controls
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
            Text {
                objectName: "noticeText"
                width: row.width - (action.visible ? action.width + row.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: Notices.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.onInverseSurface
                font: Theme.typography.bodyMedium.font
            }
            Button {
                id: action
                objectName: "noticeAction"
                visible: Notices.actionLabel.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: Notices.actionLabel
                flat: true
                palette.buttonText: Theme.colors.inversePrimary
                onClicked: Notices.triggerAction()
            }
        }
    }
}
