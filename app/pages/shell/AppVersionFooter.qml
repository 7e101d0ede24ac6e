import QtQuick
import QtQuick.Layouts
import Tamrivel

// The version line at the sidebar's foot, from the update check's status. Empty, taking
// no space, until the check has read the app's version. When a newer release exists a
// red rocket follows the text; it opens the update address, and shows disabled while the
// status holds none.
Item {
    id: footer
    objectName: "appVersionFooter"
    property string currentVersion: AppVersion.currentVersion
    property bool hasUpdate: AppVersion.hasUpdate
    property string updateUrl: AppVersion.updateUrl
    visible: currentVersion.length > 0
    implicitHeight: visible ? row.implicitHeight : 0
    height: implicitHeight

    RowLayout {
        id: row
        width: parent.width
        spacing: 4

        AppText {
            id: label
            objectName: "appVersionText"
            Layout.fillWidth: true
            text: L10n.t("Version ", "版本 ") + footer.currentVersion
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: Theme.typography.labelSmall
            color: Theme.colors.onSurfaceVariant
        }
        IconButton {
            objectName: "appUpdateButton"
            visible: footer.hasUpdate
            enabled: footer.updateUrl.length > 0
            implicitWidth: 32
            implicitHeight: 32
            iconName: "rocket_launch"
            iconSize: 19
            iconColor: Theme.fixed.alertRed
            toolTip: L10n.t("A new version is available. Click to update.", "有新版本可用，点击前往更新")
            onClicked: AppVersion.openUpdate(footer.updateUrl)
        }
    }
}
