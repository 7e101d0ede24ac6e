import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tamrivel

// A multi-line input, filled and outlined like AppTextField: corners of 12, the outline
// 1 wide and 1.6 while focused, in the error colour while `errorText` is set (shown
// under the box, with `counterText` at the right of that line). It is `minimumLines`
// lines high, grows with its text up to `maximumLines`, and then scrolls, keeping the
// cursor in sight. The hint (`placeholderText`) shows while it is empty.
Item {
    id: control
    property alias text: area.text
    property alias placeholderText: hint.text
    property alias readOnly: area.readOnly
    property alias cursorPosition: area.cursorPosition
    property alias length: area.length
    property string errorText
    property string counterText
    property int minimumLines: 5
    property int maximumLines: 7
    readonly property bool hasError: errorText.length > 0
    readonly property alias textArea: area
    readonly property real lineHeight: Math.ceil(metrics.lineSpacing)
    readonly property bool hasFooter: hasError || counterText.length > 0

    implicitWidth: 280
    implicitHeight: box.height + (hasFooter ? footer.implicitHeight + 4 : 0)
    opacity: enabled ? 1 : 0.38

    function moveFocus(event, forward) {
        const next = area.nextItemInFocusChain(forward)
        if (next && next !== area) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        event.accepted = true
    }

    FontMetrics {
        id: metrics
        font: area.font
    }

    Rectangle {
        id: box
        objectName: "textAreaBox"
        width: parent.width
        readonly property real padding: area.topPadding + area.bottomPadding
        height: Math.max(control.minimumLines * control.lineHeight,
                         Math.min(control.maximumLines * control.lineHeight, area.contentHeight)) + padding
        radius: 12
        color: Theme.colors.surfaceContainerHighest
        border.width: area.activeFocus ? 1.6 : 1
        border.color: control.hasError ? Theme.colors.error
                      : area.activeFocus ? Theme.colors.primary : Theme.colors.outline

        Flickable {
            id: scroller
            objectName: "textAreaScroller"
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            contentWidth: width
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            T.TextArea.flickable: T.TextArea {
                id: area
                objectName: "textAreaInput"
                activeFocusOnTab: true
                // Tab moves on, as in every other field, instead of typing a tab.
                Keys.onTabPressed: (event) => control.moveFocus(event, true)
                Keys.onBacktabPressed: (event) => control.moveFocus(event, false)
                leftPadding: 15
                rightPadding: 15
                topPadding: 15
                bottomPadding: 15
                wrapMode: TextEdit.Wrap
                color: Theme.colors.onSurface
                selectionColor: Theme.colors.primary
                selectedTextColor: Theme.colors.onPrimary
                font.family: Theme.typography.bodyLarge.family
                font.pixelSize: Theme.typography.bodyLarge.size
                selectByMouse: true
                background: null
            }
        }
        AppText {
            id: hint
            objectName: "textAreaHint"
            visible: area.length === 0 && area.preeditText.length === 0 && text.length > 0
            x: area.leftPadding + 1
            y: area.topPadding + 1
            width: parent.width - area.leftPadding - area.rightPadding - 2
            wrapMode: Text.Wrap
            textStyle: Theme.typography.bodyLarge
            color: Theme.colors.onSurfaceVariant
        }
    }

    Item {
        id: footer
        visible: control.hasFooter
        y: box.height + 4
        x: 16
        width: parent.width - 32
        implicitHeight: Math.max(errorLine.implicitHeight, counter.implicitHeight)
        AppText {
            id: errorLine
            objectName: "textAreaError"
            visible: control.hasError
            width: parent.width - counter.width - 12
            text: control.errorText
            textStyle: Theme.typography.bodySmall
            color: Theme.colors.error
            wrapMode: Text.Wrap
        }
        AppText {
            id: counter
            objectName: "textAreaCounter"
            anchors.right: parent.right
            visible: control.counterText.length > 0
            text: control.counterText
            textStyle: Theme.typography.bodySmall
            color: Theme.colors.onSurfaceVariant
        }
    }
}
