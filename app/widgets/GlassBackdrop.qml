import QtQuick
import Qt5Compat.GraphicalEffects

// The frosted look: what `backdrop` shows behind this item, blurred (Gaussian, sigma
// 12) and clipped to a rounded shape of `radius`. `backdrop` is the item behind the
// control (the screen's background), never one that contains the control. The blur
// is kept as a texture and made again only when the backdrop or the control's place
// on it changes, so a screen that only counts down pays for a textured quad.
// The software renderer draws no shader effects, so there the glass stays clear.
Item {
    id: root
    objectName: "glassBackdrop"
    property Item backdrop: null
    property real radius: 0
    readonly property bool blurring: blur.status === Loader.Ready
    readonly property real sigma: 12
    // How far the blur reaches: three sigma.
    readonly property int reach: Math.ceil(3 * sigma)

    // The control's top left on the backdrop. Reading the place of every item up to the
    // backdrop's parent makes the binding follow layout changes in between.
    readonly property point place: {
        if (!backdrop) return Qt.point(0, 0)
        for (let item = root; item && item !== backdrop.parent; item = item.parent) {
            void item.x
            void item.y
        }
        void backdrop.x
        void backdrop.y
        return root.mapToItem(backdrop, 0, 0)
    }
    // The part of the backdrop the blur reads: the control and the blur's reach around
    // it, within the backdrop (beyond its edges the blur repeats the edge).
    readonly property rect area: {
        if (!backdrop) return Qt.rect(0, 0, 0, 0)
        const left = Math.max(0, Math.floor(place.x - reach))
        const top = Math.max(0, Math.floor(place.y - reach))
        const right = Math.min(backdrop.width, Math.ceil(place.x + width + reach))
        const bottom = Math.min(backdrop.height, Math.ceil(place.y + height + reach))
        return Qt.rect(left, top, Math.max(1, right - left), Math.max(1, bottom - top))
    }

    Loader {
        id: blur
        anchors.fill: parent
        active: root.backdrop !== null && root.width > 0 && root.height > 0
                && root.GraphicsInfo.api !== GraphicsInfo.Software && root.GraphicsInfo.api !== GraphicsInfo.Unknown
        sourceComponent: Item {
            ShaderEffectSource {
                id: behind
                x: root.area.x - root.place.x
                y: root.area.y - root.place.y
                width: root.area.width
                height: root.area.height
                visible: false
                sourceItem: root.backdrop
                sourceRect: root.area
            }
            GaussianBlur {
                id: blurred
                x: behind.x
                y: behind.y
                width: behind.width
                height: behind.height
                visible: false
                source: behind
                deviation: root.sigma
                radius: root.reach
                samples: 2 * root.reach + 1
                cached: true
            }
            ShaderEffectSource {
                id: cropped
                anchors.fill: parent
                visible: false
                sourceItem: blurred
                sourceRect: Qt.rect(-blurred.x, -blurred.y, root.width, root.height)
            }
            Rectangle {
                id: shape
                anchors.fill: parent
                visible: false
                radius: root.radius
            }
            OpacityMask {
                objectName: "glassBlur"
                anchors.fill: parent
                source: cropped
                maskSource: shape
                cached: true
            }
        }
    }
}
