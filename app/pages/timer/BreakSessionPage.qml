import QtQuick
import Tamrivel

// The full-window break after a completed focus session.
Item {
    id: page
    objectName: "breakSessionPage"
    property bool isLong: false
    property int minutes: 5

    BreakSessionPageState {
        id: breakState
        objectName: "breakSessionState"
        isLong: page.isLong
        minutes: page.minutes
    }

    SessionBackdrop {
        anchors.fill: parent
        color: "#10261C"
        glows: [
            { x: 0.2, y: 0.2, r: 0.55, color: "#4D3FBF7F" },
            { x: 0.85, y: 0.4, r: 0.45, color: "#4026A69A" },
            { x: 0.45, y: 0.95, r: 0.6, color: "#3366BB6A" }
        ]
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
            source: breakState.illustration
        }
        Text {
            objectName: "breakCountdown"
            anchors.horizontalCenter: parent.horizontalCenter
            text: breakState.display
            textFormat: Text.PlainText
            color: "#FFFEFC"
            font.family: Theme.monoFontFamily
            font.weight: Font.Black
            font.pixelSize: 96
        }
    }

    GlassIconButton {
        objectName: "breakCloseButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        opacity: 0.6
        size: 46
        color: "#FFFEFC"
        icon: "close"
        onPressed: breakState.close()
    }
}
