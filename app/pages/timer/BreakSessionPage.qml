import QtQuick
import Tamrivel

// The full-window break after a completed focus session.
Item {
    id: page
    objectName: "breakSessionPage"
    required property BreakSessionPageState viewState

    SessionBackdrop {
        id: backdrop
        anchors.fill: parent
        breakLook: true
    }

    Column {
        anchors.centerIn: parent
        spacing: 16
        Image {
            objectName: "breakIllustration"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            height: 160
            sourceSize: Qt.size(160, 160)
            source: page.viewState.illustration
        }
        CountdownText {
            objectName: "breakCountdown"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.viewState.session.display
        }
    }

    GlassIconButton {
        objectName: "breakCloseButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        opacity: 0.6
        size: 46
        iconName: "close"
        backdrop: backdrop
        onClicked: page.viewState.close()
    }

    Component.onCompleted: viewState.open()
}
