import QtQuick
import QtQuick.Layouts
import Tamrivel

// Today's honey drops against the daily goal, and the streak.
Rectangle {
    id: card
    objectName: "dailyGoalCard"
    property int todayDrops: 0
    property int goal: 3
    property int streak: 0

    DailyGoalCardState {
        id: figures
        todayDrops: card.todayDrops
        goal: card.goal
        streak: card.streak
    }

    width: 300
    implicitHeight: body.implicitHeight + 24
    radius: 16
    color: Theme.colors.surface
    border.color: Theme.colors.outlineVariant
    border.width: 1

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon {
                objectName: "dailyGoalIcon"
                property string iconName: figures.reached ? "check_circle" : "hive"
                name: iconName
                width: 20; height: 20
                color: figures.reached ? Theme.fixed.goalReached : Theme.colors.onSurfaceVariant
            }
            AppText {
                objectName: "dailyGoalTitle"
                Layout.fillWidth: true
                text: figures.reached ? L10n.t("Daily goal reached", "今日目标达成") : L10n.t("Today's harvest", "今日采蜜")
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: Theme.typography.labelLarge
                weight: Font.Bold
            }
            AppText {
                objectName: "dailyGoalCount"
                text: card.todayDrops + " / " + card.goal + L10n.t(" drops", " 滴")
                color: Theme.colors.onSurfaceVariant
                textStyle: Theme.typography.bodySmall
            }
        }
        Rectangle {
            objectName: "dailyGoalBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 8
            radius: 4
            color: Theme.colors.surfaceContainerHighest
            Rectangle {
                objectName: "dailyGoalFill"
                property real progress: figures.progress
                width: parent.width * progress
                height: parent.height
                radius: 4
                color: figures.reached ? Theme.fixed.goalReached : Theme.fixed.goalProgress
            }
        }
        RowLayout {
            objectName: "dailyGoalStreak"
            visible: card.streak > 0
            spacing: 4
            AppIcon { name: "local_fire_department"; width: 16; height: 16; color: Theme.fixed.streakFlame }
            AppText {
                objectName: "dailyGoalStreakText"
                text: L10n.t(card.streak + "-day streak", "连续 " + card.streak + " 天")
                color: Theme.colors.onSurfaceVariant
                textStyle: Theme.typography.bodySmall
            }
        }
    }
}
