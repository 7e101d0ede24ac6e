import QtQuick
import Tamrivel

// A list whose rows are reordered by dragging a row's DragHandle. While a row is
// dragged it follows the pointer above the others, which make room for it; the model
// does not change until the drop, which reports the row's old position and its
// position after the move (a drop where the drag began reports nothing). The state
// then moves its row, and the keyed model moves the delegate. Near the edges of
// `scroller` (the list itself, or the page that holds it) the view scrolls along.
// Rows are ReorderSlots.
ListView {
    id: list
    property Flickable scroller: list
    signal reordered(int from, int to)

    property int dragFrom: -1
    property int dragTo: -1
    property real dragOffset: 0
    // How far the rows between move to make room: the dragged row's height and a gap.
    property real dragExtent: 0
    readonly property bool dragging: dragFrom >= 0
    property real _pressY: 0
    property real _pressContentY: 0
    property real _pointerY: 0

    boundsBehavior: Flickable.StopAtBounds

    function _scrollerY(item, y) { return item.mapToItem(list.scroller, 0, y).y }

    function beginDrag(index, handle, y) {
        const row = list.itemAtIndex(index)
        if (!row) return
        list._pressY = list._scrollerY(handle, y)
        list._pointerY = list._pressY
        list._pressContentY = list.scroller.contentY
        list.dragExtent = row.height + list.spacing
        list.dragOffset = 0
        list.dragTo = index
        list.dragFrom = index
    }

    function moveDrag(handle, y) {
        if (!list.dragging) return
        list._pointerY = list._scrollerY(handle, y)
        list._follow()
    }

    function _follow() {
        list.dragOffset = list._pointerY + list.scroller.contentY - list._pressY - list._pressContentY
        const row = list.itemAtIndex(list.dragFrom)
        if (!row) return
        const centre = row.y + row.height / 2 + list.dragOffset
        let to = list.dragFrom
        for (let i = list.dragFrom + 1; i < list.count; ++i) {
            const other = list.itemAtIndex(i)
            if (!other || centre <= other.y + other.height / 2) break
            to = i
        }
        if (to === list.dragFrom) {
            for (let i = list.dragFrom - 1; i >= 0; --i) {
                const other = list.itemAtIndex(i)
                if (!other || centre >= other.y + other.height / 2) break
                to = i
            }
        }
        list.dragTo = to
    }

    function endDrag() {
        if (!list.dragging) return
        const from = list.dragFrom, to = list.dragTo
        const row = list.itemAtIndex(from)
        if (row && from !== to) {
            // Where the row lands, so it glides there from where it was dropped.
            const target = list.itemAtIndex(to)
            const landing = !target ? row.y : to > from ? target.y + target.height - row.height : target.y
            row.settleFrom(row.y + list.dragOffset - landing)
        } else if (row) {
            row.settleFrom(list.dragOffset)
        }
        list.dragFrom = -1
        list.dragTo = -1
        list.dragOffset = 0
        if (from !== to) list.reordered(from, to)
    }

    // How far the row at `index` stands off its place while another row is dragged.
    function shiftOf(index) {
        if (!list.dragging || index === list.dragFrom) return 0
        if (index > list.dragFrom && index <= list.dragTo) return -list.dragExtent
        if (index < list.dragFrom && index >= list.dragTo) return list.dragExtent
        return 0
    }

    // Scrolls while the dragged row is held near the top or the bottom of the view.
    Timer {
        interval: 16
        repeat: true
        running: list.dragging
        onTriggered: {
            const s = list.scroller
            const edge = 48
            let step = 0
            if (list._pointerY < edge) step = -Math.max(2, (edge - list._pointerY) / 3)
            else if (list._pointerY > s.height - edge) step = Math.max(2, (list._pointerY - s.height + edge) / 3)
            if (step === 0) return
            const top = s.originY, bottom = s.originY + Math.max(0, s.contentHeight - s.height)
            const next = Math.max(top, Math.min(bottom, s.contentY + step))
            if (next === s.contentY) return
            s.contentY = next
            list._follow()
        }
    }
}
