#pragma once

// The state of the full-window break: the countdown from the page's two properties,
// closing the page when it ends or when the close button is pressed.

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "services/focus/break_session.h"

namespace tamrivel {

class BreakSessionPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool isLong MEMBER m_isLong NOTIFY paramsChanged)
    Q_PROPERTY(int minutes MEMBER m_minutes NOTIFY paramsChanged)
    Q_PROPERTY(QString display READ display NOTIFY changed)
    Q_PROPERTY(QUrl illustration READ illustration NOTIFY changed)

public:
    explicit BreakSessionPageState(QObject* parent = nullptr);
    ~BreakSessionPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void close();

    focus::BreakSession* session() const { return m_session.get(); }
    QString display() const;
    QUrl illustration() const;

signals:
    void paramsChanged();
    void changed();

private:
    bool m_isLong = false;
    int m_minutes = 5;
    std::unique_ptr<focus::BreakSession> m_session;
};

}  // namespace tamrivel
