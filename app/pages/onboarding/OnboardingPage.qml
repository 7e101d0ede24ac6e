import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// The first-run page, shown by the onboarding gate: the picture, the idea of the app,
// the starting focus length and "Start foraging". No bar; the content is centred and
// scrolls when the window is small.
AppPage {
    id: page
    objectName: "onboardingPage"

    OnboardingPageState {
        id: onboarding
        objectName: "onboardingState"
    }

    Flickable {
        id: scroller
        objectName: "onboardingScroller"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 40)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: column
            width: Math.min(420, scroller.width - 40)
            x: (scroller.width - width) / 2
            y: Math.max(20, (scroller.height - implicitHeight) / 2)
            spacing: 0

            Image {
                objectName: "onboardingPicture"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 160
                Layout.preferredHeight: 160
                source: Assets.url("icons/pomodo_default.svg")
                sourceSize.width: 320
                sourceSize.height: 320
                fillMode: Image.PreserveAspectFit
            }
            AppText {
                objectName: "onboardingHeadline"
                Layout.fillWidth: true
                Layout.topMargin: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.t("Focus is foraging", "专注就是采蜜")
                textStyle: Theme.typography.headlineSmall
                weight: Font.Bold
            }
            AppText {
                objectName: "onboardingText"
                Layout.fillWidth: true
                Layout.topMargin: 12
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.t("Every focused stretch brings one drop of honey home; breaks are for turning it into honey. Your hive remembers every day you show up.",
                             "每专注一段时间，就为蜂巢采回一滴蜂蜜；休息是用来酿蜜的。你来的每一天，蜂巢都会记得。")
                textStyle: Theme.typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
                lineHeight: 1.5
                lineHeightMode: Text.ProportionalHeight
            }
            AppText {
                objectName: "onboardingLengthHeading"
                Layout.fillWidth: true
                Layout.topMargin: 32
                text: L10n.t("Pick a starting length", "先选一个起步时长")
                textStyle: Theme.typography.titleSmall
                weight: Font.Bold
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                spacing: 12
                Repeater {
                    model: onboarding.options
                    delegate: DurationOption {
                        required property int modelData
                        objectName: "onboardingOption" + modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: modelData + L10n.t(" min", " 分钟")
                        selected: modelData === onboarding.minutes
                        onClicked: onboarding.choose(modelData)
                    }
                }
            }
            AuthSubmitButton {
                objectName: "onboardingStart"
                Layout.topMargin: 32
                implicitHeight: 52
                enabled: !onboarding.busy
                text: L10n.t("Start foraging", "开始采蜜")
                onClicked: onboarding.start()
            }
        }
    }
}
