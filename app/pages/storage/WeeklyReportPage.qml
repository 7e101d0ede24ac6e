import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// The weekly report: the card (scaled to the column, at most 420 wide), the comparison
// with last week and the share button; the top bar's share action does the same.
AppPage {
    id: page
    objectName: "weeklyReportPage"
    required property WeeklyReportPageState viewState

    Keys.onEscapePressed: Navigator.close(page)

    Binding {
        target: page.viewState
        property: "card"
        value: reportCard
    }

    GardenTitleBar {
        id: bar
        objectName: "weeklyReportTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.t("Weekly report", "本周报告")
        onBackClicked: Navigator.close(page)
        IconButton {
            objectName: "shareAction"
            iconName: "share"
            toolTip: L10n.t("Share this week", "分享本周成绩")
            enabled: page.viewState.canShare
            onClicked: page.viewState.share()
        }
    }

    BusyIndicator {
        objectName: "reportLoading"
        anchors.centerIn: parent
        visible: page.viewState.loading
        running: visible
    }

    ColumnLayout {
        objectName: "reportError"
        anchors.centerIn: parent
        width: Math.min(360, parent.width - 48)
        visible: page.viewState.failed
        spacing: 12
        AppText {
            objectName: "reportErrorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("Couldn't load this week's report.", "本周报告加载失败")
            wrapMode: Text.Wrap
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
        TextButton {
            objectName: "reportRetry"
            Layout.alignment: Qt.AlignHCenter
            text: L10n.t("Retry", "重试")
            bold: true
            onClicked: page.viewState.retry()
        }
    }

    Flickable {
        id: scroller
        objectName: "reportScroller"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !page.viewState.loading && !page.viewState.failed
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(420, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 0

            Item {
                id: cardFrame
                Layout.fillWidth: true
                Layout.preferredHeight: Math.ceil(reportCard.height * cardScale.xScale)
                // The card keeps its own size (the image's format) and is scaled to the
                // column; the share renders it unscaled.
                Item {
                    width: reportCard.width
                    height: reportCard.height
                    transform: Scale {
                        id: cardScale
                        xScale: cardFrame.width / reportCard.width
                        yScale: xScale
                    }
                    WeeklyReportCard {
                        id: reportCard
                        objectName: "weeklyReportCard"
                        weekDates: page.viewState.weekDates
                        sessions: page.viewState.sessions
                        duration: page.viewState.duration
                        chips: page.viewState.chips
                        topGardenLine: page.viewState.topGardenLine
                        siteUrl: page.viewState.siteUrl
                        siteHost: page.viewState.siteHost
                    }
                }
            }

            Rectangle {
                objectName: "comparison"
                Layout.topMargin: 16
                Layout.maximumWidth: column.width
                implicitWidth: comparisonRow.implicitWidth + 28
                implicitHeight: comparisonRow.implicitHeight + 16
                radius: height / 2
                color: Theme.fixed.fieldFill
                RowLayout {
                    id: comparisonRow
                    anchors.centerIn: parent
                    width: parent.width - 28
                    spacing: 8
                    AppIcon {
                        objectName: "comparisonIcon"
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        name: page.viewState.comparisonIcon
                        color: Theme.colors.primary
                    }
                    AppText {
                        objectName: "comparisonText"
                        Layout.fillWidth: true
                        text: page.viewState.comparisonText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textStyle: Theme.typography.bodyMedium
                        weight: Font.DemiBold
                    }
                }
            }

            PrimaryButton {
                objectName: "shareButton"
                Layout.topMargin: 24
                Layout.fillWidth: true
                implicitHeight: 48
                iconName: "share"
                text: L10n.t("Share this week", "分享本周成绩")
                enabled: page.viewState.canShare
                onClicked: page.viewState.share()
            }
        }
    }
}
