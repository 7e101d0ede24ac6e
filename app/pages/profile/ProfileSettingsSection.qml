import QtQuick
import QtQuick.Layouts
import Tamrivel

// A titled card of settings rows: a thin border, corners of 16, the title in bold,
// and the rows below it (each row draws the divider above itself).
Rectangle {
    id: section
    property string title
    default property alias rows: rowColumn.data

    Layout.fillWidth: true
    implicitHeight: titleText.implicitHeight + 32 + rowColumn.implicitHeight
    radius: 16
    color: Theme.isDark ? Theme.colors.surfaceContainer : Theme.colors.surfaceContainerLowest
    border.width: 1
    border.color: Theme.colors.outlineVariant

    AppText {
        id: titleText
        objectName: "sectionTitle"
        x: 16
        y: 16
        width: section.width - 32
        text: section.title
        textStyle: Theme.typography.titleSmall
        weight: Font.Bold
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Column {
        id: rowColumn
        y: titleText.y + titleText.implicitHeight + 16
        width: section.width
    }
}
