import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Tamrivel

// One forage tile: a rounded box with a diagonal two-colour gradient, the icon at the
// start of its first row and the count at its end, and the label below.
AppButton {
    id: tile
    property string iconName
    property var gradientColors: []
    property color textColor
    property string label
    property int count: 0

    implicitHeight: 104
    radius: 20
    padding: 16
    stateLayerColor: textColor
    text: label

    background: Shape {
        id: shape
        readonly property real r: tile.radius
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: shape.width
                y2: shape.height
                GradientStop { position: 0; color: tile.gradientColors[0] }
                GradientStop { position: 1; color: tile.gradientColors[1] }
            }
            startX: shape.r
            startY: 0
            PathLine { x: shape.width - shape.r; y: 0 }
            PathArc { x: shape.width; y: shape.r; radiusX: shape.r; radiusY: shape.r }
            PathLine { x: shape.width; y: shape.height - shape.r }
            PathArc { x: shape.width - shape.r; y: shape.height; radiusX: shape.r; radiusY: shape.r }
            PathLine { x: shape.r; y: shape.height }
            PathArc { x: 0; y: shape.height - shape.r; radiusX: shape.r; radiusY: shape.r }
            PathLine { x: 0; y: shape.r }
            PathArc { x: shape.r; y: 0; radiusX: shape.r; radiusY: shape.r }
        }
    }
    contentItem: ColumnLayout {
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            AppIcon {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                Layout.alignment: Qt.AlignTop
                name: tile.iconName
                color: tile.textColor
            }
            Item { Layout.fillWidth: true }
            AppText {
                objectName: "forageCount"
                text: tile.count.toString()
                textStyle: Theme.typography.headlineMedium
                weight: Font.ExtraBold
                color: tile.textColor
            }
        }
        Item { Layout.fillHeight: true }
        AppText {
            objectName: "forageLabel"
            Layout.fillWidth: true
            text: tile.label
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: Theme.typography.titleSmall
            weight: Font.Bold
            color: tile.textColor
        }
    }
}
