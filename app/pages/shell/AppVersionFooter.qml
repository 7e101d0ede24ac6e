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

    AppText {
        id: label
        objectName: "appVersionText"
        width: parent.width
        text: L10n.t("Version ", "版本 ") + footer.currentVersion
        elide: Text.ElideRight
        maximumLineCount: 1
        textStyle: Theme.typography.labelSmall
        color: Theme.colors.onSurfaceVariant
    }
}
