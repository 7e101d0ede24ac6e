import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// What the user sees during a focus session. It keeps no state: the page feeds it and
// receives the four actions.
Item {
    id: view
    property bool running: false
    property bool completed: false
    property bool soundsOff: true
    property bool awaitingBreak: false
    property bool pauseCountdownVisible: false
    property string display: "25:00"
    property string pauseRemainingDisplay: "2:00"
    property url mascotSource
    property bool digitsDimmed: !running && !completed

    signal pauseResume()
    signal startBreak()
    signal exitRequested()
    signal soundSettings()

    readonly property color nearWhite: "#FFFEFC"

    SessionBackdrop {
        anchors.fill: parent
        color: "#2A1D12"
        glows: [
            { x: 0.2, y: 0.15, r: 0.55, color: "#55D9A441" },
            { x: 0.85, y: 0.35, r: 0.45, color: "#40E07A2E" },
            { x: 0.5, y: 0.95, r: 0.6, color: "#38F2C94C" }
        ]
    }

    ColumnLayout {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        spacing: 0
        width: 240

        Item { Layout.fillHeight: true }
        Image {
            objectName: "mascot"
            Layout.alignment: Qt.AlignHCenter
            width: 160
            height: 160
            sourceSize: Qt.size(160, 160)
            source: view.mascotSource
            smooth: true
        }
        Item { Layout.preferredHeight: 16 }
        Text {
            id: digits
            objectName: "countdown"
            Layout.alignment: Qt.AlignHCenter
            text: view.display
            textFormat: Text.PlainText
            color: view.nearWhite
            opacity: view.digitsDimmed ? 0.45 : 1
            font.family: Theme.monoFontFamily
            font.weight: Font.Black
            font.pixelSize: 96
        }
        Item { Layout.fillHeight: true }

        Column {
            Layout.preferredWidth: 240
            visible: !view.completed
            spacing: 8
            Button {
                id: pauseButton
                objectName: "pauseResumeButton"
                width: 240
                height: 56
                text: view.running ? L10n.t("Pause", "暂停") : L10n.t("Resume", "继续")
                onClicked: view.pauseResume()
                background: Rectangle {
                    radius: 28
                    color: Qt.rgba(1, 1, 1, pauseButton.down ? 0.18 : 0.12)
                    border.color: Qt.rgba(1, 1, 1, 0.28)
                    border.width: 1
                }
                contentItem: Row {
                    spacing: 8
                    anchors.centerIn: parent
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: view.running ? "pause" : "play"
                        color: view.nearWhite
                        width: 22; height: 22
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: pauseButton.text
                        textFormat: Text.PlainText
                        color: view.nearWhite
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                }
            }
            Text {
                objectName: "pauseAllowance"
                visible: view.pauseCountdownVisible
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.t("Paused · auto-abandon in " + view.pauseRemainingDisplay,
                             "暂停中 · " + view.pauseRemainingDisplay + " 后自动放弃本次采蜜")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.45)
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
            Item { width: 1; height: 8 }
        }
        

        Column {
            Layout.preferredWidth: 240
            visible: view.awaitingBreak
            Button {
                id: breakButton
                objectName: "startBreakButton"
                width: 240
                height: 56
                text: L10n.t("Start Break", "开始休息")
                onClicked: view.startBreak()
                background: Rectangle {
                    radius: 28
                    color: breakButton.down ? "#E0B700" : "#FFD700"
                }
                contentItem: Row {
                    spacing: 8
                    anchors.centerIn: parent
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "self_improvement"; color: "#3A2F00"; width: 22; height: 22 }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: breakButton.text
                        textFormat: Text.PlainText
                        color: "#3A2F00"
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Bold
                    }
                }
            }
            Item { width: 1; height: 16 }
        }

        SlideToConfirm {
            objectName: "slideToExit"
            Layout.preferredWidth: 240
            Layout.preferredHeight: 56
            label: L10n.t("Slide to Exit", "滑动退出")
            knobSize: 46
            knobInset: 6
            icon: "power"
            onConfirmed: view.exitRequested()
        }
    }

    GlassIconButton {
        objectName: "soundButton"
        x: 16
        y: 16
        opacity: 0.6
        size: 46
        color: view.nearWhite
        icon: view.soundsOff ? "volume_off" : "volume_up"
        onPressed: view.soundSettings()
    }
}
