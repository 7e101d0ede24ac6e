import QtQuick
import QtQuick.Shapes
import Tamrivel

// A small circular progress indicator: three quarters of a ring turning once a second
// while `running`.
Item {
    id: spinner
    objectName: "busySpinner"
    property real size: 20
    property real strokeWidth: 2
    property color color: Theme.colors.primary
    property bool running: visible

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Shape {
        id: ring
        objectName: "busySpinnerRing"
        anchors.fill: parent
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.size / 2
                centerY: spinner.size / 2
                radiusX: (spinner.size - spinner.strokeWidth) / 2
                radiusY: (spinner.size - spinner.strokeWidth) / 2
                startAngle: -90
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
