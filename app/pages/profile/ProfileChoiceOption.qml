import QtQuick
import QtQuick.Layouts
import Tamrivel

// One option of a choice dialog: a radio mark (filled while selected) and the label;
// the whole line takes the pointer and the keyboard.
AppButton {
    id: option
    property bool selected: false

    implicitHeight: 48
    leftPadding: 24
    rightPadding: 24

    contentItem: RowLayout {
        spacing: 16
        Rectangle {
            objectName: "radioMark"
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            radius: 10
            color: "transparent"
            border.width: 2
            border.color: option.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            Rectangle {
                objectName: "radioDot"
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                visible: option.selected
                color: Theme.colors.primary
            }
        }
        AppText {
            Layout.fillWidth: true
            text: option.text
            textStyle: Theme.typography.bodyLarge
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
