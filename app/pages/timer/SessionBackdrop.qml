import QtQuick
import QtQuick.Shapes
import Tamrivel

// The full-window backdrop of the focus screen (warm brown) and the break (dark green):
// a base colour with three soft radial glows. Drawn once; nothing in it moves. GPU
// renderers draw it as one pre-blended mesh (see GlowField), cheap to repaint every
// second; the software renderer, which draws no custom geometry, uses gradient shapes.
Item {
    id: backdrop
    property var glows: []   // three {x, y, r, color}: centre and radius as fractions of the window
    property color color: "#2A1D12"
    readonly property bool meshed: loader.item instanceof GlowField

    Loader {
        id: loader
        anchors.fill: parent
        active: backdrop.GraphicsInfo.api !== GraphicsInfo.Unknown
        sourceComponent: backdrop.GraphicsInfo.api === GraphicsInfo.Software ? shapes : mesh
    }

    Component {
        id: mesh
        GlowField {
            color: backdrop.color
            glows: backdrop.glows
        }
    }

    Component {
        id: shapes
        Rectangle {
            color: backdrop.color
            Repeater {
                model: backdrop.glows
                Shape {
                    required property var modelData
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: "transparent"
                        fillGradient: RadialGradient {
                            centerX: modelData.x * backdrop.width
                            centerY: modelData.y * backdrop.height
                            centerRadius: modelData.r * Math.max(backdrop.width, backdrop.height)
                            focalX: centerX
                            focalY: centerY
                            GradientStop { position: 0; color: modelData.color }
                            GradientStop { position: 1; color: "transparent" }
                        }
                        startX: 0; startY: 0
                        PathLine { x: backdrop.width; y: 0 }
                        PathLine { x: backdrop.width; y: backdrop.height }
                        PathLine { x: 0; y: backdrop.height }
                        PathLine { x: 0; y: 0 }
                    }
                }
            }
        }
    }
}
