#pragma once

// The state of the full-window focus session page, made by whoever opens the page
// (the timer page's start button, startFocusSession, resumeFocusSession) and handed
// to the view. It holds the running session, which the view binds to as `session`,
// and turns the session's requests into navigation: close with a notice, replace
// with the break, and the sound sheet, whose reports it applies to the session.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "services/focus/running_focus_session.h"
#include "utils/notice_host.h"

namespace tamrivel {

class FocusSessionPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the opener of the focus session")
    Q_PROPERTY(tamrivel::focus::RunningFocusSession* session READ session CONSTANT)
    Q_PROPERTY(QUrl mascotSource READ mascotSource NOTIFY mascotSourceChanged)

public:
    explicit FocusSessionPageState(focus::FocusSessionParams params, QObject* parent = nullptr);
    ~FocusSessionPageState() override;

    // The view calls it once it is complete: the countdown starts (or a reopened
    // paused session stays paused), and the sound choice loads.
    Q_INVOKABLE void open();
    // The view calls it once its first frame is on screen.
    Q_INVOKABLE void firstFrameShown();
    Q_INVOKABLE void pauseOrResume();
    Q_INVOKABLE void startBreak();
    Q_INVOKABLE void exitSession();
    // The sound button: the sound sheet with the session's four values; every change
    // it reports goes to the session. A second press while it is up opens nothing.
    Q_INVOKABLE void openSoundSettings();

    focus::RunningFocusSession* session() const { return m_session.get(); }
    QUrl mascotSource() const;

signals:
    void mascotSourceChanged();

private:
    std::unique_ptr<focus::RunningFocusSession> m_session;
    NoticeContext m_notices;
    bool m_sheetOpen = false;
};

}  // namespace tamrivel
