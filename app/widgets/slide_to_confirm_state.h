#pragma once

// The state of SlideToConfirm: where the knob is, and whether the slide completed.
// The view forwards its drag gestures here; `knobX` is the knob's left offset inside
// the track's 1-pixel border. Every release short of the end puts the drag back in
// its start state, so the next drag begins as on a fresh control.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class SlideToConfirmState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal trackWidth READ trackWidth WRITE setTrackWidth NOTIFY trackWidthChanged)
    Q_PROPERTY(qreal knobSize READ knobSize WRITE setKnobSize NOTIFY knobSizeChanged)
    Q_PROPERTY(qreal knobInset READ knobInset WRITE setKnobInset NOTIFY knobInsetChanged)
    Q_PROPERTY(qreal maxTravel READ maxTravel NOTIFY maxTravelChanged)
    Q_PROPERTY(qreal endPosition READ endPosition NOTIFY endPositionChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(qreal dragX READ dragX NOTIFY dragXChanged)
    Q_PROPERTY(bool confirmed READ isConfirmed NOTIFY confirmedChanged)
    Q_PROPERTY(qreal knobX READ knobX NOTIFY knobXChanged)

public:
    explicit SlideToConfirmState(QObject* parent = nullptr);

    qreal trackWidth() const { return m_trackWidth; }
    void setTrackWidth(qreal width);
    qreal knobSize() const { return m_knobSize; }
    void setKnobSize(qreal size);
    qreal knobInset() const { return m_knobInset; }
    void setKnobInset(qreal inset);

    // Track width less the knob and both insets, at least 1.
    qreal maxTravel() const;
    qreal endPosition() const { return maxTravel() + m_knobInset; }
    bool dragging() const { return m_dragging; }
    qreal dragX() const { return m_dragX; }
    bool isConfirmed() const { return m_confirmed; }
    qreal knobX() const;

    Q_INVOKABLE void dragStart();
    Q_INVOKABLE void dragUpdate(qreal dx);
    Q_INVOKABLE void dragEnd();
    Q_INVOKABLE void dragCancel() { dragEnd(); }
    // Enter or Space on the focused control: the slide completes at once.
    Q_INVOKABLE void confirmFromKeyboard();

signals:
    void trackWidthChanged();
    void knobSizeChanged();
    void knobInsetChanged();
    void maxTravelChanged();
    void endPositionChanged();
    void draggingChanged();
    void dragXChanged();
    void confirmedChanged();
    void knobXChanged();
    // Once, when the slide completes.
    void confirmed();

private:
    struct Shown {
        qreal maxTravel, endPosition, dragX, knobX;
        bool dragging, confirmed;
    };
    Shown shown() const;
    // Emits the change signal of every derived value that differs from what was shown.
    void publish();
    void confirm();

    qreal m_trackWidth = 0;
    qreal m_knobSize = 46;
    qreal m_knobInset = 6;
    bool m_dragging = false;
    qreal m_dragX = 6;
    bool m_confirmed = false;
    Shown m_shown;
};

}  // namespace tamrivel
