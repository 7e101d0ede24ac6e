import QtQuick
import QtQuick.Shapes
import Tamrivel

// The sidebar's outlined icons, drawn from path data on a 24-unit grid.
Item {
    id: icon
    property string name
    property real size: 22
    property color color: Theme.colors.onSurface
    implicitWidth: size
    implicitHeight: size

    readonly property var paths: ({
        "timer": "M 4 13 A 8 8 0 1 0 20 13 A 8 8 0 1 0 4 13 M 12 13 L 12 9 M 9 2.5 L 15 2.5 M 12 2.5 L 12 5",
        "flower": "M 12 7.5 A 2.5 2.5 0 1 0 12 12.5 A 2.5 2.5 0 1 0 12 7.5 M 12 7.5 A 3 3 0 1 1 12 2 A 3 3 0 1 1 12 7.5 M 14.5 10 A 3 3 0 1 1 19 10 M 9.5 10 A 3 3 0 1 1 5 10 M 12 12.5 L 12 22 M 12 18 Q 9 15.5 6.5 17",
        "storage": "M 3 4 L 21 4 L 21 9 L 3 9 Z M 4.5 9 L 4.5 20 L 19.5 20 L 19.5 9 M 9.5 13 L 14.5 13",
        "person": "M 12 4 A 4 4 0 1 0 12 12 A 4 4 0 1 0 12 4 M 4 21 C 4 16.5 7.5 14.5 12 14.5 C 16.5 14.5 20 16.5 20 21"
    })

    Shape {
        anchors.fill: parent
        transform: Scale { xScale: icon.size / 24; yScale: icon.size / 24 }
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 1.8
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.paths[icon.name] || "" }
        }
    }
}
