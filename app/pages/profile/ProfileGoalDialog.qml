import QtQuick
import QtQuick.Layouts
import Tamrivel

// The daily goal: twelve chips, 1 to 12 drops, the current goal selected. A chip, the
// selected one too, closes the dialog with its number; the dialog has no buttons.
Rectangle {
    id: root
    objectName: "profileGoalDialog"
    property int selected: 3

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48
    radius: 28
    color: Theme.colors.surfaceContainerHigh

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        AppText {
            objectName: "goalDialogTitle"
            Layout.fillWidth: true
            text: L10n.t("Daily goal", "每日目标")
            wrapMode: Text.Wrap
            textStyle: Theme.typography.headlineSmall
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: 12
                ChoiceChip {
                    required property int index
                    readonly property int goal: index + 1
                    objectName: "goalChip" + goal
                    text: goal + L10n.t(" drops", " 滴")
                    selected: goal === root.selected
                    onClicked: Navigator.close(root, goal)
                }
            }
        }
    }
}
