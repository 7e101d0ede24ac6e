import QtQuick
import QtQuick.Layouts
import Tamrivel

// The open-source software in the app, headed with its name and version: one row per
// component with its licence; a row opens the component's notice.
PageFrame {
    id: page
    objectName: "licensesPage"
    required property LicensesPageState viewState

    title: L10n.t("Open Source Licenses", "开源许可")
    maxContentWidth: 520
    onBackClicked: viewState.back()

    AppText {
        objectName: "licensesAppName"
        Layout.fillWidth: true
        Layout.topMargin: 8
        horizontalAlignment: Text.AlignHCenter
        text: "tamrivel"
        textStyle: Theme.typography.headlineSmall
        weight: Font.Bold
    }
    AppText {
        objectName: "licensesVersion"
        Layout.fillWidth: true
        Layout.topMargin: 4
        visible: page.viewState.version.length > 0
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("Version ", "版本 ") + page.viewState.version
        textStyle: Theme.typography.bodySmall
        color: Theme.colors.onSurfaceVariant
    }
    AppText {
        objectName: "licensesIntro"
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L10n.t("tamrivel is built with these open-source components. Open one to read its licence in full.",
                     "tamrivel 使用了以下开源组件，点开每一项可查看完整的许可条款。")
        textStyle: Theme.typography.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
    Rectangle {
        objectName: "licensesList"
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: 16
        color: Theme.isDark ? Theme.colors.surfaceContainer : Theme.colors.surfaceContainerLowest
        border.width: 1
        border.color: Theme.colors.outlineVariant
        clip: true

        Column {
            id: rows
            width: parent.width
            Repeater {
                model: page.viewState.components
                delegate: LicenseRow {
                    required property int index
                    required property var modelData
                    objectName: "licenseRow" + index
                    width: rows.width
                    name: modelData.name
                    licence: L10n.isZh ? modelData.licenceZh : modelData.licence
                    divider: index > 0
                    onClicked: page.viewState.openNotice(index)
                }
            }
        }
    }
}
