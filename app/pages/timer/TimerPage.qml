import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// The first tab: mascot, the garden and length pill, today's progress, the start button.
Item {
    id: page
    objectName: "timerPage"

    TimerPageState {
        id: timer
        objectName: "timerPageState"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Item { Layout.preferredHeight: 16 }
        Item { Layout.fillHeight: true }
        Image {
            objectName: "timerIllustration"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 180
            Layout.preferredHeight: 180
            sourceSize: Qt.size(180, 180)
            source: timer.illustration
        }
        Item { Layout.preferredHeight: 16 }
        Button {
            id: pill
            objectName: "timerPill"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 300
            onClicked: timer.openSettings()
            background: Rectangle {
                radius: height / 2
                color: Theme.colors.primaryContainer
                opacity: pill.down ? 0.8 : 1
            }
            contentItem: RowLayout {
                spacing: 8
                AppIcon { name: "yard"; width: 18; height: 18; color: Theme.colors.onPrimaryContainer }
                Text {
                    objectName: "gardenLabel"
                    Layout.fillWidth: true
                    text: timer.gardenLabel
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.colors.onPrimaryContainer
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                AppIcon { name: "timer"; width: 18; height: 18; color: Theme.colors.onPrimaryContainer }
                Text {
                    objectName: "workDisplay"
                    text: timer.workDisplay
                    textFormat: Text.PlainText
                    color: Theme.colors.onPrimaryContainer
                    font.family: Theme.monoFontFamily
                    font.pixelSize: 14
                }
                AppIcon { name: "chevron_right"; width: 18; height: 18; color: Theme.colors.onPrimaryContainer }
            }
        }
        Item { Layout.preferredHeight: 16; visible: timer.dailyLoaded }
        DailyGoalCard {
            objectName: "timerDailyGoalCard"
            visible: timer.dailyLoaded
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 300
            todayDrops: timer.todayDrops
            goal: timer.dailyGoal
            streak: timer.streak
        }
        Item { Layout.preferredHeight: 32 }
        Item { Layout.fillHeight: true }
        Button {
            id: start
            objectName: "startButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            Layout.preferredHeight: 56
            text: L10n.t("It's Tamrivel", "开始采蜜")
            onClicked: timer.startSession()
            background: Rectangle {
                radius: 28
                color: start.down ? "#E0B700" : "#FFD700"
            }
            contentItem: Row {
                spacing: 8
                anchors.centerIn: parent
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "play"; width: 22; height: 22; color: "#3A2F00" }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 180)
                    text: start.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "#3A2F00"
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
            }
        }
        Item { Layout.preferredHeight: 32 }
    }
}
