import QtQuick
import QtQuick.Layouts
import Tamrivel

// One component's notice: its copyright lines and the full text of its licence.
PageFrame {
    id: page
    objectName: "licenseTextPage"
    required property LicenseTextPageState viewState

    title: viewState.name
    maxContentWidth: 720
    onBackClicked: viewState.back()

    AppText {
        objectName: "licenseText"
        Layout.fillWidth: true
        text: page.viewState.text
        wrapMode: Text.Wrap
        textStyle: Theme.typography.bodySmall
        family: Theme.typography.countdown.family
    }
}
