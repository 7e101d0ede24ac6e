import QtQuick
import QtQuick.Layouts
import Tamrivel

// The consent line under the registration form: one centred sentence in small muted
// text whose two names are links (underlined, weight 600, primary colour). `markup` is
// the sentence as the page's state builds it from fixed texts; a link reports its kind.
Text {
    id: notice
    objectName: "authLegalNotice"
    property string markup
    signal linkChosen(string kind)

    Layout.fillWidth: true
    text: markup
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignHCenter
    color: Theme.colors.onSurfaceVariant
    linkColor: Theme.colors.primary
    font: Theme.typography.labelMedium.font
    lineHeight: 1.5
    lineHeightMode: Text.ProportionalHeight
    opacity: enabled ? 1 : 0.38

    onLinkActivated: (link) => notice.linkChosen(link)

    HoverHandler {
        enabled: notice.enabled
        cursorShape: notice.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
