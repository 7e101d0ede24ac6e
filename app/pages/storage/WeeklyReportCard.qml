import QtQuick
import QtQuick.Layouts
import Tamrivel

// The weekly report as a card that reads as a picture of its own; its sizes and colours
// are the shared image's format (340 wide, the same in both palettes). Its height is
// whole pixels, so the image three times its size is too.
GradientPanel {
    id: card
    property string weekDates
    property int sessions: 0
    property string duration
    property var chips: []
    property string topGardenLine
    property string siteUrl
    property string siteHost

    width: 340
    height: Math.ceil(body.implicitHeight + 48)
    radius: 24
    startColor: Theme.fixed.reportStart
    endColor: Theme.fixed.reportEnd
    // Painted at the shared image's pixel ratio.
    oversample: 3

    ColumnLayout {
        id: body
        x: 24
        y: 24
        width: card.width - 48
        spacing: 0

        RowLayout {
            spacing: 8
            Image {
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                source: Assets.url("icons/pomodo_default.svg")
                sourceSize: Qt.size(102, 102)
                smooth: true
                mipmap: true
            }
            AppText {
                objectName: "cardBrand"
                text: "tamrivel"
                maximumLineCount: 1
                textStyle: Theme.typography.reportBrand
                color: Theme.fixed.reportInk
            }
        }
        AppText {
            objectName: "cardTitle"
            Layout.topMargin: 16
            text: L10n.t("Weekly report", "本周报告")
            textStyle: Theme.typography.reportTitle
            color: Theme.fixed.reportInkSoft
        }
        AppText {
            objectName: "cardDates"
            Layout.topMargin: 2
            text: card.weekDates
            textStyle: Theme.typography.reportSmall
            color: Theme.fixed.reportInkSoft
        }
        Row {
            Layout.topMargin: 10
            spacing: 6
            AppText {
                id: drops
                objectName: "cardDrops"
                text: card.sessions
                textStyle: Theme.typography.reportFigure
                color: Theme.fixed.reportInk
            }
            AppText {
                objectName: "cardDropsUnit"
                anchors.baseline: drops.baseline
                text: L10n.t("Honey Drops", "滴蜂蜜")
                textStyle: Theme.typography.reportUnit
                color: Theme.fixed.reportInkSoft
            }
        }
        AppText {
            objectName: "cardDuration"
            Layout.topMargin: 2
            text: card.duration
            textStyle: Theme.typography.reportDuration
            color: Theme.fixed.reportInk
        }
        Flow {
            objectName: "cardChips"
            visible: card.chips.length > 0
            Layout.topMargin: 16
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: card.chips
                delegate: ReportChip {
                    required property string modelData
                    required property int index
                    objectName: "cardChip" + index
                    text: modelData
                }
            }
        }
        AppText {
            objectName: "cardTopGarden"
            visible: card.topGardenLine.length > 0
            Layout.topMargin: 10
            Layout.fillWidth: true
            text: card.topGardenLine
            wrapMode: Text.Wrap
            textStyle: Theme.typography.reportLine
            color: Theme.fixed.reportInk
        }
        Rectangle {
            visible: card.siteUrl.length > 0
            Layout.topMargin: 20
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.fixed.reportRule
        }
        RowLayout {
            visible: card.siteUrl.length > 0
            Layout.topMargin: 14
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                radius: 8
                color: Theme.fixed.paperWhite
                QrCode {
                    objectName: "cardQrCode"
                    x: 4
                    y: 4
                    width: 56
                    height: 56
                    text: card.siteUrl
                    color: Theme.fixed.reportInk
                    background: Theme.fixed.paperWhite
                    Accessible.name: "qr code"
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    objectName: "cardScan"
                    Layout.fillWidth: true
                    text: L10n.t("Scan to keep foraging", "扫码继续采蜜")
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: Theme.typography.reportSmall
                    weight: Font.Bold
                    color: Theme.fixed.reportInk
                }
                AppText {
                    objectName: "cardHost"
                    Layout.fillWidth: true
                    text: card.siteHost
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: Theme.typography.tiny
                    color: Theme.fixed.reportInkSoft
                }
            }
        }
    }
}
