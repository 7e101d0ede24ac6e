import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// The Storage tab: the week strip, the weekly report entry, the selected day's figures,
// its peak hour and harvests, and the week's bars.
AppPage {
    id: page
    objectName: "storagePage"

    StoragePageState {
        id: storage
        objectName: "storagePageState"
    }

    BusyIndicator {
        objectName: "storageLoading"
        anchors.centerIn: parent
        visible: storage.loading
        running: visible
    }

    Flickable {
        id: scroller
        objectName: "storageScroller"
        anchors.fill: parent
        visible: !storage.loading
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: scroller.width - 48
            spacing: 16

            StorageCard {
                objectName: "dateSelector"
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    IconButton {
                        objectName: "previousWeek"
                        iconName: "chevron_left"
                        toolTip: L10n.t("Previous week", "上一周")
                        onClicked: storage.previousWeek()
                    }
                    AppText {
                        objectName: "monthTitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: storage.monthTitle
                        textStyle: Theme.typography.titleMedium
                        weight: Font.Bold
                    }
                    IconButton {
                        objectName: "nextWeek"
                        iconName: "chevron_right"
                        toolTip: L10n.t("Next week", "下一周")
                        enabled: storage.nextWeekEnabled
                        onClicked: storage.nextWeek()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Repeater {
                        model: storage.days
                        delegate: StorageDayCell {
                            required property var modelData
                            required property int index
                            objectName: "dayCell" + index
                            Layout.fillWidth: true
                            label: modelData.label
                            day: modelData.day
                            selected: modelData.selected
                            enabled: modelData.enabled
                            onClicked: storage.selectDay(index)
                        }
                    }
                }
            }

            AppButton {
                id: reportEntry
                objectName: "weeklyReportEntry"
                Layout.fillWidth: true
                radius: 16
                padding: 16
                stateLayerColor: Theme.fixed.onHoney
                onClicked: storage.openWeeklyReport()
                background: Rectangle {
                    radius: reportEntry.radius
                    color: Theme.fixed.honey
                }
                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 20
                        color: Theme.fixed.paperWhite
                        AppIcon {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            name: "auto_awesome"
                            color: Theme.fixed.darkHoney
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            objectName: "weeklyReportEntryTitle"
                            Layout.fillWidth: true
                            text: L10n.t("Weekly report", "本周报告")
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textStyle: Theme.typography.titleMedium
                            weight: Font.Bold
                            color: Theme.fixed.onHoney
                        }
                        AppText {
                            objectName: "weeklyReportEntrySubtitle"
                            Layout.fillWidth: true
                            text: L10n.t("See how much honey this week brought", "看看这一周采了多少蜜")
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textStyle: Theme.typography.bodySmall
                            color: Theme.fixed.onHoney
                        }
                    }
                    AppIcon {
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        name: "chevron_right"
                        color: Theme.fixed.onHoney
                    }
                }
            }

            StorageCard {
                objectName: "overviewCard"
                Layout.fillWidth: true
                StorageTodayFocusCard {
                    objectName: "todayFocusCard"
                    Layout.fillWidth: true
                    minutes: storage.dayFocusMinutes
                    label: storage.focusLabel
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: flowersRow.implicitHeight + 20
                    radius: 12
                    color: Theme.fixed.fieldFill
                    RowLayout {
                        id: flowersRow
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 16
                        spacing: 10
                        AppIcon {
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            name: "eco"
                            color: Theme.fixed.bloomGreen
                        }
                        AppText {
                            objectName: "flowersLabel"
                            Layout.fillWidth: true
                            text: storage.flowersLabel
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textStyle: Theme.typography.focusCaption
                            color: Theme.colors.onSurfaceVariant
                        }
                        AppText {
                            objectName: "flowersPlanted"
                            text: storage.flowersPlanted
                            textStyle: Theme.typography.titleMedium
                            weight: Font.Bold
                        }
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.colors.outlineVariant
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    StorageStatItem {
                        objectName: "totalHoney"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        icon: "water_drop"
                        color: Theme.fixed.honeyInk
                        valueColor: Theme.fixed.honeyInk
                        label: L10n.t("Total Honey", "蜂蜜总数")
                        value: storage.totalHoney
                        unit: L10n.t("drops", "滴")
                    }
                    StorageStatItem {
                        objectName: "gardensVisited"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        icon: "local_florist"
                        color: Theme.fixed.bloomGreen
                        label: L10n.t("Gardens Visited", "到访花园")
                        value: storage.gardensVisited
                        unit: L10n.t("locations", "处")
                    }
                    StorageStatItem {
                        objectName: "spilledNectar"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        icon: "air"
                        color: Theme.fixed.alertRed
                        valueColor: Theme.fixed.alertRed
                        label: L10n.t("Spilled Nectar", "花蜜洒落")
                        value: storage.spilledNectar
                        unit: L10n.t("drops", "滴")
                    }
                }
            }

            StorageCard {
                objectName: "peakFocusCard"
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14
                    StorageIconCircle {
                        icon: "schedule"
                        color: Theme.colors.primary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            Layout.fillWidth: true
                            text: L10n.t("Peak Focus", "专注高峰")
                            textStyle: Theme.typography.labelLarge
                            color: Theme.colors.onSurfaceVariant
                        }
                        AppText {
                            objectName: "peakTitle"
                            Layout.fillWidth: true
                            text: storage.hasPeak ? storage.peakPeriod : L10n.t("No focus yet", "暂无专注")
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textStyle: Theme.typography.titleMedium
                            weight: Font.Bold
                        }
                        AppText {
                            objectName: "peakDetail"
                            Layout.fillWidth: true
                            text: storage.hasPeak ? storage.peakRange
                                                  : L10n.t("Complete a session to see your peak hour",
                                                           "完成一次专注以查看高峰时段")
                            wrapMode: Text.Wrap
                            textStyle: Theme.typography.bodySmall
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }
            }

            StorageCard {
                objectName: "harvestCard"
                Layout.fillWidth: true
                AppText {
                    Layout.fillWidth: true
                    text: L10n.t("Focus Harvest", "专注收获")
                    textStyle: Theme.typography.titleMedium
                    weight: Font.Bold
                }
                AppText {
                    objectName: "noHarvests"
                    visible: storage.harvests.count === 0
                    Layout.fillWidth: true
                    text: L10n.t("No harvests yet. Complete a focus session!", "还没有收获。完成一次专注吧！")
                    wrapMode: Text.Wrap
                    textStyle: Theme.typography.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Repeater {
                        model: storage.harvests
                        delegate: StorageHarvestEntry {
                            required property int index
                            required property string key
                            required time
                            required gardenName
                            required flowerTitle
                            required drops
                            required isLast
                            objectName: "harvest" + index
                            Layout.fillWidth: true
                            onTapped: storage.editHarvest(key)
                        }
                    }
                }
            }

            StorageCard {
                objectName: "weeklyCard"
                Layout.fillWidth: true
                AppText {
                    Layout.fillWidth: true
                    text: L10n.t("Weekly Hive Collection", "本周蜂巢收集")
                    textStyle: Theme.typography.titleMedium
                    weight: Font.Bold
                }
                RowLayout {
                    spacing: 6
                    AppIcon {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        name: "schedule"
                        color: Theme.colors.onSurfaceVariant
                    }
                    AppText {
                        objectName: "weekTotal"
                        text: L10n.formatDuration(storage.weekTotalMinutes)
                        textStyle: Theme.typography.labelLarge
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                StorageWeeklyBarChart {
                    objectName: "weeklyBarChart"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    values: storage.weekMinutes
                    highlightIndex: storage.highlightIndex
                }
            }
        }
    }
}
