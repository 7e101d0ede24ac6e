#include "slide_to_confirm_state.h"

#include <QtGlobal>

namespace tamrivel {

SlideToConfirmState::SlideToConfirmState(QObject* parent) : QObject(parent) {
    connect(this, &SlideToConfirmState::layoutChanged, this, &SlideToConfirmState::changed);
}

void SlideToConfirmState::setTrackWidth(qreal width) {
    if (qFuzzyCompare(width, m_trackWidth)) return;
    m_trackWidth = width;
    emit layoutChanged();
}

void SlideToConfirmState::setKnobSize(qreal size) {
    if (qFuzzyCompare(size, m_knobSize)) return;
    m_knobSize = size;
    emit layoutChanged();
}

void SlideToConfirmState::setKnobInset(qreal inset) {
    if (qFuzzyCompare(inset, m_knobInset)) return;
    m_knobInset = inset;
    emit layoutChanged();
}

qreal SlideToConfirmState::maxTravel() const {
    return qMax<qreal>(1.0, m_trackWidth - m_knobSize - 2 * m_knobInset);
}

qreal SlideToConfirmState::knobX() const {
    if (m_confirmed) return endPosition();
    if (m_dragging) return m_dragX;
    return m_knobInset;
}

void SlideToConfirmState::dragStart() {
    if (m_confirmed) return;
    // The knob starts from its resting place wherever the drag began.
    m_dragging = true;
    m_dragX = m_knobInset;
    emit changed();
}

void SlideToConfirmState::dragUpdate(qreal dx) {
    if (m_confirmed || !m_dragging) return;
    m_dragX = qBound(m_knobInset, m_dragX + dx, endPosition());
    emit changed();
}

void SlideToConfirmState::dragEnd() {
    if (m_confirmed || !m_dragging) return;
    m_dragging = false;
    if (m_dragX >= endPosition() - 1) {
        m_confirmed = true;
        emit changed();
        emit confirmed();
        return;
    }
    emit changed();  // glides back to the start
}

}  // namespace tamrivel
