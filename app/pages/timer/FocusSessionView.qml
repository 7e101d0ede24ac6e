import QtQuick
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

    SessionBackdrop {
        id: backdrop
        anchors.fill: parent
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
        CountdownText {
            id: digits
            objectName: "countdown"
            Layout.alignment: Qt.AlignHCenter
            text: view.display
            opacity: view.digitsDimmed ? 0.45 : 1
        }
        Item { Layout.fillHeight: true }

        Column {
            Layout.preferredWidth: 240
            visible: !view.completed
            spacing: 8
            GlassButton {
                objectName: "pauseResumeButton"
                width: 240
                height: 56
                iconName: view.running ? "pause" : "play"
                text: view.running ? L10n.t("Pause", "暂停") : L10n.t("Resume", "继续")
                backdrop: backdrop
                onClicked: view.pauseResume()
            }
            AppText {
                objectName: "pauseAllowance"
                visible: view.pauseCountdownVisible
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.t("Paused · auto-abandon in " + view.pauseRemainingDisplay,
                             "暂停中 · " + view.pauseRemainingDisplay + " 后自动放弃本次采蜜")
                textStyle: Theme.typography.bodySmall
                color: Theme.fixed.nearWhite
                opacity: 0.45
            }
            Item { width: 1; height: 8 }
        }

        Column {
            Layout.preferredWidth: 240
            visible: view.awaitingBreak
            PrimaryButton {
                objectName: "startBreakButton"
                width: 240
                height: 56
                iconName: "self_improvement"
                text: L10n.t("Start Break", "开始休息")
                onClicked: view.startBreak()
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
            backdrop: backdrop
            onConfirmed: view.exitRequested()
        }
    }

    GlassIconButton {
        objectName: "soundButton"
        x: 16
        y: 16
        opacity: 0.6
        size: 46
        iconName: view.soundsOff ? "volume_off" : "volume_up"
        backdrop: backdrop
        onClicked: view.soundSettings()
    }
}
