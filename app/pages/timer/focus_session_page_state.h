#pragma once

// The state of the full-window focus session page: it builds the session from the
// page's properties once they are all set, forwards its values to the view and turns
// its requests into navigation (close with a notice, replace with the break, the
// sound sheet).

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "services/focus/focus_session.h"
#include "utils/notice_host.h"

namespace tamrivel {

class FocusSessionPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(int workMinutes MEMBER m_workMinutes NOTIFY paramsChanged)
    Q_PROPERTY(int shortBreakMinutes MEMBER m_shortBreakMinutes NOTIFY paramsChanged)
    Q_PROPERTY(int longBreakMinutes MEMBER m_longBreakMinutes NOTIFY paramsChanged)
    Q_PROPERTY(int longBreakAfter MEMBER m_longBreakAfter NOTIFY paramsChanged)
    Q_PROPERTY(bool autoBreak MEMBER m_autoBreak NOTIFY paramsChanged)
    Q_PROPERTY(QString gardenId MEMBER m_gardenId NOTIFY paramsChanged)
    Q_PROPERTY(QString flowerId MEMBER m_flowerId NOTIFY paramsChanged)
    Q_PROPERTY(double startedAtMs MEMBER m_startedAtMs NOTIFY paramsChanged)
    Q_PROPERTY(int pausedSeconds MEMBER m_pausedSeconds NOTIFY paramsChanged)
    Q_PROPERTY(double pausedAtMs MEMBER m_pausedAtMs NOTIFY paramsChanged)

    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool completed READ completed NOTIFY changed)
    Q_PROPERTY(bool awaitingBreak READ awaitingBreak NOTIFY changed)
    Q_PROPERTY(bool pauseCountdownVisible READ pauseCountdownVisible NOTIFY changed)
    Q_PROPERTY(bool soundsOff READ soundsOff NOTIFY changed)
    Q_PROPERTY(bool mascotWorking READ mascotWorking NOTIFY changed)
    Q_PROPERTY(bool digitsDimmed READ digitsDimmed NOTIFY changed)
    Q_PROPERTY(QString display READ display NOTIFY changed)
    Q_PROPERTY(QString pauseRemainingDisplay READ pauseRemainingDisplay NOTIFY changed)
    Q_PROPERTY(QUrl mascotSource READ mascotSource NOTIFY changed)

public:
    explicit FocusSessionPageState(QObject* parent = nullptr);
    ~FocusSessionPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void pauseOrResume();
    Q_INVOKABLE void startBreak();
    Q_INVOKABLE void exitSession();
    Q_INVOKABLE void openSoundSettings();
    // The sound sheet's report.
    Q_INVOKABLE void applySoundChoice(bool alertEnabled, const QString& alertSound,
                                      bool whiteNoiseEnabled, const QString& whiteNoise);
    // The view calls it once its first frame is on screen.
    Q_INVOKABLE void firstFrameShown();

    focus::FocusSession* session() const { return m_session.get(); }

    bool running() const { return m_session && m_session->running(); }
    bool completed() const { return m_session && m_session->completed(); }
    bool awaitingBreak() const { return m_session && m_session->awaitingBreak(); }
    bool pauseCountdownVisible() const { return m_session && m_session->pauseCountdownVisible(); }
    bool soundsOff() const { return !m_session || m_session->soundsOff(); }
    bool mascotWorking() const { return m_session && m_session->mascotWorking(); }
    bool digitsDimmed() const { return m_session && !m_session->running() && !m_session->completed(); }
    QString display() const;
    QString pauseRemainingDisplay() const;
    QUrl mascotSource() const;

signals:
    void paramsChanged();
    void changed();

private:
    focus::FocusSessionParams params() const;

    int m_workMinutes = 25;
    int m_shortBreakMinutes = 5;
    int m_longBreakMinutes = 15;
    int m_longBreakAfter = 4;
    bool m_autoBreak = false;
    QString m_gardenId;
    QString m_flowerId;
    double m_startedAtMs = -1;
    int m_pausedSeconds = 0;
    double m_pausedAtMs = -1;

    std::unique_ptr<focus::FocusSession> m_session;
    NoticeContext m_notices;
    bool m_sheetOpen = false;
};

}  // namespace tamrivel
