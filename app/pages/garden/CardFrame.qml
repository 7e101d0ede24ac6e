import QtQuick
import Tamrivel

// The frame of the garden area's cards: a rounded surface with a thin border and,
// along its left edge, a narrow stripe in `stripeColor` that follows the corners.
Item {
    id: frame
    property color stripeColor
    property real radius: 16
    property real stripeWidth: 6
    property color fill: Theme.colors.surfaceContainerLow

    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: frame.fill
    }
    Item {
        objectName: "cardStripe"
        width: frame.stripeWidth
        height: parent.height
        clip: true
        Rectangle {
            width: frame.radius * 2
            height: parent.height
            radius: frame.radius
            color: frame.stripeColor
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.colors.outlineVariant
    }
}
