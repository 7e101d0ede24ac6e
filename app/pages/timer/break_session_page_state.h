#pragma once

// The state of the full-window break, made by the focus session page when it gives
// way to the break: the countdown, and closing the page when it ends or when the
// close button is pressed.

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "services/focus/break_session.h"

namespace tamrivel {

class BreakSessionPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the focus session page")
    Q_PROPERTY(tamrivel::focus::BreakSession* session READ session CONSTANT)
    Q_PROPERTY(QUrl illustration READ illustration CONSTANT)

public:
    BreakSessionPageState(bool isLong, int minutes, QObject* parent = nullptr);
    ~BreakSessionPageState() override;

    // The view calls it once it is complete: the wake lock and the countdown start.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

    focus::BreakSession* session() const { return m_session.get(); }
    QUrl illustration() const;

private:
    std::unique_ptr<focus::BreakSession> m_session;
};

}  // namespace tamrivel
