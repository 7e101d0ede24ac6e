import QtQuick
import QtQuick.Layouts
import Tamrivel

// The page's one error box: an error icon and the message beside it, aligned to the top,
// on the theme's error container.
Rectangle {
    id: banner
    objectName: "authErrorBanner"
    property string message

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Theme.colors.errorContainer

    RowLayout {
        id: row
        x: 12
        y: 12
        width: banner.width - 24
        spacing: 10
        AppIcon {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            name: "error_outline"
            color: Theme.colors.error
        }
        AppText {
            objectName: "authErrorText"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: banner.message
            wrapMode: Text.Wrap
            textStyle: Theme.typography.bodySmall
            color: Theme.colors.onErrorContainer
        }
    }
}
