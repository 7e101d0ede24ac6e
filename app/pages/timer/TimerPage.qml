import QtQuick
import QtQuick.Layouts
import Tamrivel

// The first tab: mascot, the garden and length pill, today's progress, the start button.
AppPage {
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
        AppButton {
            id: pill
            objectName: "timerPill"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 300
            radius: height / 2
            leftPadding: 14
            rightPadding: 10
            topPadding: 8
            bottomPadding: 8
            stateLayerColor: Theme.colors.onPrimaryContainer
            onClicked: timer.openSettings()
            background: Rectangle {
                radius: pill.radius
                color: Theme.colors.primaryContainer
            }
            contentItem: RowLayout {
                spacing: 8
                AppIcon {
                    objectName: "pillGardenIcon"
                    name: timer.gardenIcon
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    color: Theme.colors.onPrimaryContainer
                }
                AppText {
                    objectName: "gardenLabel"
                    Layout.fillWidth: true
                    text: timer.gardenLabel
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: Theme.typography.labelLarge
                    weight: Font.Bold
                    color: Theme.colors.onPrimaryContainer
                }
                AppIcon {
                    name: "timer"
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    color: Theme.colors.onPrimaryContainer
                }
                AppText {
                    objectName: "workDisplay"
                    text: timer.workDisplay
                    textStyle: Theme.typography.labelLarge
                    family: Theme.monoFontFamily
                    color: Theme.colors.onPrimaryContainer
                }
                AppIcon {
                    name: "chevron_right"
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    color: Theme.colors.onPrimaryContainer
                }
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
        PrimaryButton {
            objectName: "startButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            Layout.preferredHeight: 56
            iconName: "play"
            text: L10n.t("It's Tamrivel", "开始采蜜")
            onClicked: timer.startSession()
        }
        Item { Layout.preferredHeight: 32 }
    }
}
