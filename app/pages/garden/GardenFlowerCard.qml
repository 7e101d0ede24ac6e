import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// One flower of a garden's list: the state stripe, the check, the title (struck
// through once done), the "Today" pill, the blooms (one daisy per completed pomodoro,
// cut short rather than pushing the play button away) or a grey hexagon, the play
// button and, with `dragIndex` set, the drag handle. A tap anywhere else edits it.
AppButton {
    id: card
    property string title
    property bool done: false
    property bool today: false
    property string blooms
    property int dragIndex: -1
    property ReorderableList dragList: null
    signal toggled()
    signal started()

    implicitHeight: 64
    radius: 16
    leftPadding: 14
    rightPadding: dragIndex >= 0 ? 2 : 8
    topPadding: 6
    bottomPadding: 6
    stateLayerColor: Theme.fixed.honey
    text: title

    background: CardFrame {
        stripeColor: card.done ? Theme.fixed.bloomGreen : Theme.fixed.honey
        radius: card.radius
    }
    contentItem: RowLayout {
        spacing: 6
        FlowerCheck {
            objectName: "flowerCheck"
            done: card.done
            onClicked: card.toggled()
        }
        AppText {
            id: titleText
            objectName: "flowerTitle"
            // As wide as its text, so the pill follows it; cut short when space runs out.
            Layout.fillWidth: true
            Layout.preferredWidth: Math.ceil(implicitWidth)
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.minimumWidth: Math.min(implicitWidth, 48)
            text: card.title
            elide: Text.ElideRight
            textStyle: Theme.typography.bodyLarge
            weight: Font.DemiBold
            font.strikeout: card.done
            color: card.done ? Theme.colors.onSurfaceVariant : Theme.colors.onSurface
        }
        Rectangle {
            objectName: "flowerTodayPill"
            visible: card.today
            Layout.preferredWidth: todayText.implicitWidth + 14
            Layout.preferredHeight: 20
            radius: 10
            color: Theme.fixed.honey
            AppText {
                id: todayText
                anchors.centerIn: parent
                text: L10n.t("Today", "今天")
                textStyle: Theme.typography.labelSmall
                weight: Font.Bold
                color: Theme.fixed.onHoney
            }
        }
        Item { Layout.fillWidth: true }
        AppText {
            objectName: "flowerBlooms"
            visible: card.blooms.length > 0
            // Never wider than a third of the row: many blooms end in an ellipsis.
            Layout.maximumWidth: Math.max(24, card.availableWidth / 3)
            text: card.blooms
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: Theme.typography.bodyMedium
        }
        AppIcon {
            objectName: "flowerNoBlooms"
            visible: card.blooms.length === 0
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            name: "hexagon"
            color: Theme.fixed.dragHandle
        }
        IconButton {
            objectName: "flowerPlay"
            iconName: "play_circle"
            iconColor: Theme.colors.primary
            onClicked: card.started()
        }
        DragHandle {
            objectName: "flowerDragHandle"
            visible: card.dragIndex >= 0
            list: card.dragList
            index: card.dragIndex
        }
    }
}
