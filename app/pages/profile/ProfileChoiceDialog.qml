import QtQuick
import QtQuick.Layouts
import Tamrivel

// A dialog of a few options, the current one marked: choosing one closes the dialog
// with its value; a tap outside it or Escape changes nothing.
Rectangle {
    id: root
    objectName: "profileChoiceDialog"
    property string title
    // [{label, value}]
    property var options: []
    property string selected

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 40
    radius: 28
    color: Theme.colors.surfaceContainerHigh

    ColumnLayout {
        id: column
        y: 24
        width: root.width
        spacing: 0

        AppText {
            objectName: "choiceTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 12
            text: root.title
            wrapMode: Text.Wrap
            textStyle: Theme.typography.headlineSmall
        }
        Repeater {
            model: root.options
            ProfileChoiceOption {
                required property var modelData
                objectName: "choice_" + modelData.value
                Layout.fillWidth: true
                text: modelData.label
                selected: modelData.value === root.selected
                onClicked: Navigator.close(root, modelData.value)
            }
        }
    }
}
