import QtQuick
import QtQuick.Shapes
import Tamrivel

// The full-window backdrop of the focus screen (warm brown) and, with `breakLook`, of
// the break (dark green): a base colour with three soft radial glows, the same in
// both palettes. Drawn once; nothing in it moves. GPU
// renderers draw it as one pre-blended mesh (see GlowField), cheap to repaint every
// second; the software renderer, which draws no custom geometry, uses gradient shapes.
Item {
    id: backdrop
    property bool breakLook: false
    // Three {x, y, r, color}: centre and radius as fractions of the window.
    property var glows: breakLook
        ? [{ x: 0.2, y: 0.2, r: 0.55, color: "#4D3FBF7F" }, { x: 0.85, y: 0.4, r: 0.45, color: "#4026A69A" },
           { x: 0.45, y: 0.95, r: 0.6, color: "#3366BB6A" }]
        : [{ x: 0.2, y: 0.15, r: 0.55, color: "#55D9A441" }, { x: 0.85, y: 0.35, r: 0.45, color: "#40E07A2E" },
           { x: 0.5, y: 0.95, r: 0.6, color: "#38F2C94C" }]
    property color color: breakLook ? "#10261C" : "#2A1D12"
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
