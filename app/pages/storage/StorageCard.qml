import QtQuick
import QtQuick.Layouts
import Tamrivel

// The one frame of the Storage tab's cards: the palette's card colour, a 1-pixel
// border and corners of radius 16, with 16 pixels inside around a column.
Rectangle {
    id: card
    default property alias content: column.data
    property alias spacing: column.spacing

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: Theme.fixed.cardSurface
    border.width: 1
    border.color: Theme.colors.outlineVariant

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
    }
}
