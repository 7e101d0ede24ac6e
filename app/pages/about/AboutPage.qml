import QtQuick
import QtQuick.Layouts
import Tamrivel

// The about page: the mascot, the product's name, the version once it is read, what the
// app is, and the links (website, privacy policy, terms of use, open-source licences).
PageFrame {
    id: page
    objectName: "aboutPage"
    required property AboutPageState viewState

    title: L10n.t("About Us", "关于我们")
    maxContentWidth: 420
    onBackClicked: viewState.back()

    MibbetAvatar {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 12
        size: 96
    }
    AppText {
        objectName: "aboutName"
        Layout.fillWidth: true
        Layout.topMargin: 16
        horizontalAlignment: Text.AlignHCenter
        text: "tamrivel"
        textStyle: Theme.typography.headlineMedium
        weight: Font.Bold
    }
    AppText {
        objectName: "aboutVersion"
        Layout.fillWidth: true
        Layout.topMargin: 4
        visible: page.viewState.version.length > 0
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("Version ", "版本 ") + page.viewState.version
        textStyle: Theme.typography.bodySmall
        color: Theme.colors.onSurfaceVariant
    }
    AppText {
        objectName: "aboutDescription"
        Layout.fillWidth: true
        Layout.topMargin: 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L10n.t("A gentle pomodoro timer. Forage nectar by focusing, and grow every session into your garden.",
                     "一款温柔的番茄钟：专注采蜜，把每一次专注长成自己的花园。")
        textStyle: Theme.typography.bodyMedium
    }
    TextButton {
        objectName: "aboutWebsite"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 20
        iconName: "open_in_new"
        text: L10n.t("Visit our website", "点击浏览官网")
        onClicked: page.viewState.openWebsite()
    }
    Flow {
        id: links
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 4
        // One line when it fits; otherwise it wraps.
        readonly property real lineWidth: privacy.implicitWidth + terms.implicitWidth + licenses.implicitWidth + 2 * spacing
        Layout.preferredWidth: Math.min(lineWidth, parent ? parent.width : lineWidth)
        spacing: 4
        TextButton {
            id: privacy
            objectName: "aboutPrivacy"
            text: L10n.t("Privacy Policy", "隐私政策")
            textStyle: Theme.typography.labelMedium
            labelColor: Theme.colors.onSurfaceVariant
            onClicked: page.viewState.openPrivacy()
        }
        TextButton {
            id: terms
            objectName: "aboutTerms"
            text: L10n.t("Terms of Use", "使用条款")
            textStyle: Theme.typography.labelMedium
            labelColor: Theme.colors.onSurfaceVariant
            onClicked: page.viewState.openTerms()
        }
        TextButton {
            id: licenses
            objectName: "aboutLicenses"
            text: L10n.t("Open Source Licenses", "开源许可")
            textStyle: Theme.typography.labelMedium
            labelColor: Theme.colors.onSurfaceVariant
            onClicked: page.viewState.showLicenses()
        }
    }
}
