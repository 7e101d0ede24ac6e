import QtQuick
import QtQuick.Layouts
import Tamrivel

// A section's bold title with a view at its end (declared inside it).
RowLayout {
    id: header
    property alias title: label.text
    spacing: 8

    AppText {
        id: label
        objectName: "sectionTitle"
        Layout.fillWidth: true
        elide: Text.ElideRight
        maximumLineCount: 1
        textStyle: Theme.typography.titleMedium
        weight: Font.Bold
    }
}
