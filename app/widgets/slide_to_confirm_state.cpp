#include "slide_to_confirm_state.h"

#include <QtGlobal>

#include <utility>

namespace tamrivel {

SlideToConfirmState::SlideToConfirmState(QObject* parent) : QObject(parent), m_shown(shown()) {}

SlideToConfirmState::Shown SlideToConfirmState::shown() const {
    return {maxTravel(), endPosition(), m_dragX, knobX(), m_dragging, m_confirmed};
}

void SlideToConfirmState::publish() {
    const Shown now = shown();
    const Shown before = std::exchange(m_shown, now);
    if (now.maxTravel != before.maxTravel) emit maxTravelChanged();
    if (now.endPosition != before.endPosition) emit endPositionChanged();
    if (now.dragX != before.dragX) emit dragXChanged();
    if (now.knobX != before.knobX) emit knobXChanged();
    if (now.dragging != before.dragging) emit draggingChanged();
    if (now.confirmed != before.confirmed) emit confirmedChanged();
}

void SlideToConfirmState::setTrackWidth(qreal width) {
    if (qFuzzyCompare(width, m_trackWidth)) return;
    m_trackWidth = width;
    emit trackWidthChanged();
    publish();
}

void SlideToConfirmState::setKnobSize(qreal size) {
    if (qFuzzyCompare(size, m_knobSize)) return;
    m_knobSize = size;
    emit knobSizeChanged();
    publish();
}

void SlideToConfirmState::setKnobInset(qreal inset) {
    if (qFuzzyCompare(inset, m_knobInset)) return;
    m_knobInset = inset;
    if (!m_dragging) m_dragX = inset;
    emit knobInsetChanged();
    publish();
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
    publish();
}

void SlideToConfirmState::dragUpdate(qreal dx) {
    if (m_confirmed || !m_dragging) return;
    m_dragX = qBound(m_knobInset, m_dragX + dx, endPosition());
    publish();
}

void SlideToConfirmState::dragEnd() {
    if (m_confirmed || !m_dragging) return;
    const qreal released = m_dragX;
    m_dragging = false;
    m_dragX = m_knobInset;
    if (released >= endPosition() - 1) {
        confirm();
        return;
    }
    publish();  // glides back to the start
}

void SlideToConfirmState::confirmFromKeyboard() {
    if (m_confirmed) return;
    m_dragging = false;
    m_dragX = m_knobInset;
    confirm();
}

void SlideToConfirmState::confirm() {
    m_confirmed = true;
    publish();
    emit confirmed();
}

}  // namespace tamrivel
