import QtQuick
import Qt5Compat.GraphicalEffects

// The frosted look: what `backdrop` shows behind this item, blurred (Gaussian, sigma
// 12) and clipped to a rounded shape of `radius`. `backdrop` is the item behind the
// control (such as the screen's background), never one that contains the control.
// The software renderer draws no shader effects, so there the glass stays clear.
Item {
    id: root
    property Item backdrop: null
    property real radius: 0
    readonly property bool blurring: blur.active

    Loader {
        id: blur
        anchors.fill: parent
        active: root.backdrop !== null && root.GraphicsInfo.api !== GraphicsInfo.Software
        sourceComponent: Item {
            ShaderEffectSource {
                id: source
                anchors.fill: parent
                visible: false
                sourceItem: root.backdrop
                sourceRect: {
                    const p = root.mapToItem(root.backdrop, 0, 0)
                    return Qt.rect(p.x, p.y, root.width, root.height)
                }
            }
            GaussianBlur {
                id: blurred
                anchors.fill: parent
                visible: false
                source: source
                deviation: 12
                radius: 24
                samples: 49
            }
            Rectangle {
                id: mask
                anchors.fill: parent
                visible: false
                radius: root.radius
            }
            OpacityMask {
                anchors.fill: parent
                source: blurred
                maskSource: mask
            }
        }
    }
}
