import QtQuick
import QtQuick.Layouts
import Tamrivel

// The selected day's focus time on a diagonal honey gradient (the same in both palettes).
GradientPanel {
    id: card
    property int minutes: 0
    property string label

    implicitHeight: row.implicitHeight + 32
    radius: 12
    startColor: Theme.fixed.focusCardStart
    endColor: Theme.fixed.honey

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
        Item {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: Theme.fixed.paperWhite
                opacity: 0.55
            }
            AppIcon {
                anchors.centerIn: parent
                width: 24
                height: 24
                name: "timer"
                color: Theme.fixed.darkHoney
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                objectName: "focusCardLabel"
                Layout.fillWidth: true
                text: card.label
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: Theme.typography.focusCaption
                color: Theme.fixed.darkHoney
            }
            AppText {
                objectName: "focusCardDuration"
                Layout.fillWidth: true
                text: L10n.formatDuration(card.minutes)
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: Theme.typography.headlineSmall
                weight: Font.Bold
                color: Theme.fixed.darkHoney
            }
        }
        AppIcon {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            name: "water_drop_filled"
            color: Theme.fixed.darkHoney
        }
    }
}
