import QtQuick
import QtQuick.Layouts
import Tamrivel

// The first-harvest invitation: the mascot, the title and the offer, "Not now" (false)
// and "Sign in to keep it" (true). A tap outside or Escape gives no answer.
Rectangle {
    id: root
    objectName: "firstHarvestDialog"

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48
    radius: 28
    color: Theme.colors.surfaceContainerHigh

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 0

        MibbetAvatar {
            Layout.alignment: Qt.AlignHCenter
            size: 56
        }
        AppText {
            objectName: "firstHarvestTitle"
            Layout.fillWidth: true
            Layout.topMargin: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.t("Your first drop of honey", "第一滴蜂蜜到手")
            textStyle: Theme.typography.titleLarge
            weight: Font.Bold
        }
        AppText {
            objectName: "firstHarvestMessage"
            Layout.fillWidth: true
            Layout.topMargin: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.t("Sign in to keep your honey wall and streak with your account, so you can pick up on any device.",
                         "登录后，蜂蜜墙和连续天数会跟着账号走，换台设备也能接着采。")
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.5
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            spacing: 8
            TextButton {
                objectName: "firstHarvestNotNow"
                text: L10n.t("Not now", "稍后再说")
                onClicked: Navigator.close(root, false)
            }
            AuthSubmitButton {
                objectName: "firstHarvestSignIn"
                Layout.fillWidth: false
                implicitHeight: 40
                leftPadding: 24
                rightPadding: 24
                text: L10n.t("Sign in to keep it", "登录保存蜂蜜墙")
                onClicked: Navigator.close(root, true)
            }
        }
    }
}
