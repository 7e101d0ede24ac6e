import QtQuick
import QtQuick.Layouts
import Tamrivel

// The head of the garden tab: the Today and Scheduled tiles side by side, each with
// the number of open flowers it lists.
RowLayout {
    id: card
    property int todayCount: 0
    property int scheduledCount: 0
    signal todayTapped()
    signal scheduledTapped()
    spacing: 12

    ForageEntry {
        objectName: "forageToday"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        iconName: "today"
        gradientColors: [Theme.fixed.todayTileStart, Theme.fixed.todayTileEnd]
        textColor: Theme.fixed.todayTileText
        label: L10n.t("Today", "今天")
        count: card.todayCount
        onClicked: card.todayTapped()
    }
    ForageEntry {
        objectName: "forageScheduled"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        iconName: "calendar_month"
        gradientColors: [Theme.fixed.scheduledTileStart, Theme.fixed.scheduledTileEnd]
        textColor: Theme.fixed.scheduledTileText
        label: L10n.t("Scheduled", "计划")
        count: card.scheduledCount
        onClicked: card.scheduledTapped()
    }
}
