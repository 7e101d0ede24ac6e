import QtQuick
import Tamrivel

// The version line at the sidebar's foot. Empty, taking no space, until the update
// check has read the app's version.
Item {
    id: footer
    objectName: "appVersionFooter"
    property string currentVersion: ""
    visible: currentVersion.length > 0
    height: visible ? label.implicitHeight : 0

    Text {
        id: label
        objectName: "appVersionText"
        width: parent.width
        text: L10n.t("Version ", "版本 ") + footer.currentVersion
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.typography.labelSmall.font
        color: Theme.isDark ? "#C9C0A8" : "#4D4732"
    }
}
