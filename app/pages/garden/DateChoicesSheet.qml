import QtQuick
import QtQuick.Layouts
import Tamrivel

// The day choices of the flower form: Today, Tomorrow, no date, a day from the calendar.
Item {
    id: sheet
    objectName: "dateChoicesSheet"
    required property DateChoicesSheetState viewState
    implicitWidth: 480
    implicitHeight: rows.implicitHeight + 24

    ColumnLayout {
        id: rows
        x: 8
        y: 4
        width: sheet.width - 16
        spacing: 0
        Repeater {
            model: sheet.viewState.rows
            SheetRow {
                required property var modelData
                objectName: "dateChoice_" + modelData.key
                Layout.fillWidth: true
                iconName: modelData.icon
                title: modelData.title
                subtitle: modelData.subtitle
                onClicked: sheet.viewState.pick(modelData.key)
            }
        }
    }
}
