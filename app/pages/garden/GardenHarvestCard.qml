import QtQuick
import QtQuick.Layouts
import Tamrivel

// One recorded session: a green timer (completed) or a red drop (spilled), the garden
// and the flower, the time, and for a completed one its minutes. A tap opens the
// assignment sheet through the list.
AppButton {
    id: row
    property string gardenName
    property string flowerTitle
    property string time
    property string minutes
    property bool spilled: false

    implicitHeight: 60
    radius: 12
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    stateLayerColor: Theme.fixed.honey
    text: gardenName

    contentItem: RowLayout {
        spacing: 12
        Rectangle {
            objectName: "harvestBadge"
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: 18
            color: row.spilled ? Theme.fixed.alertRed : Theme.fixed.bloomGreen
            AppIcon {
                anchors.centerIn: parent
                width: 20
                height: 20
                name: row.spilled ? "water_drop_filled" : "timer"
                color: Theme.fixed.onStatus
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                AppText {
                    objectName: "harvestGarden"
                    Layout.preferredWidth: Math.min(Math.ceil(implicitWidth), parent.width)
                    text: row.gardenName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: Theme.typography.bodyMedium
                    weight: Font.Bold
                }
                AppText {
                    objectName: "harvestFlower"
                    visible: row.flowerTitle.length > 0
                    Layout.fillWidth: true
                    text: "  ·  " + row.flowerTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: Theme.typography.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
                Item { Layout.fillWidth: row.flowerTitle.length === 0 }
            }
            AppText {
                objectName: "harvestTime"
                text: row.time
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
        Rectangle {
            objectName: "harvestMinutes"
            visible: !row.spilled
            Layout.preferredWidth: minutesText.implicitWidth + 16
            Layout.preferredHeight: 24
            radius: 12
            color: Theme.fixed.honey
            AppText {
                id: minutesText
                objectName: "harvestMinutesText"
                anchors.centerIn: parent
                text: row.minutes
                textStyle: Theme.typography.labelMedium
                weight: Font.Bold
                color: Theme.fixed.onHoney
            }
        }
    }
}
