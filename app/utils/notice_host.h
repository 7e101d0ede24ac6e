#pragma once

// The app's one snack-bar host. Notices queue and show one at a time: a notice with an
// action button stays until the action is taken or it is dismissed; any other closes
// after the usual 4 seconds unless it gives its own duration.
//
// An action captures the host and the texts when it starts (NoticeHost::capture())
// and shows its later notices through that capture, even after its screen closed.
// QML: the singleton `Notices` (Notices.visible, .text, .actionLabel,
// .triggerAction(), .dismiss()); the NoticeBar item draws it.

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

#include "l10n/texts.h"
#include "platform/clock/clock.h"

namespace tamrivel {

struct Notice {
    QString text;
    QString actionLabel;              // empty: no action button
    std::function<void()> onAction;   // run when the button is pressed
    std::optional<int> durationMs;    // empty: 4 s, or until acted on with an action
};

class NoticeHost;

// What an action takes when it starts: the host and the language then in effect.
class NoticeContext {
public:
    NoticeContext() = default;
    NoticeContext(NoticeHost* host, Language language) : m_host(host), m_language(language) {}

    QString t(const QString& en, const QString& zh) const { return m_language == Language::Zh ? zh : en; }
    Language language() const { return m_language; }
    // Shows the notice in the captured language; nothing when the host is gone.
    void show(const QString& en, const QString& zh) const;
    void show(Notice notice) const;

private:
    QPointer<NoticeHost> m_host;
    Language m_language = Language::En;
};

class NoticeHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY actionLabelChanged)
    Q_PROPERTY(int queued READ queued NOTIFY queuedChanged)

public:
    static constexpr int kDefaultDurationMs = 4000;

    static NoticeHost& instance();
    static NoticeContext capture();

    explicit NoticeHost(QObject* parent = nullptr);

    void show(Notice notice);
    Q_INVOKABLE void showText(const QString& text) { show(Notice{text, {}, {}, {}}); }

    bool visible() const { return m_current.has_value(); }
    QString text() const { return m_current ? m_current->text : QString(); }
    QString actionLabel() const { return m_current ? m_current->actionLabel : QString(); }
    int queued() const { return static_cast<int>(m_queue.size()); }

    // The action button: runs the action and closes the notice.
    Q_INVOKABLE void triggerAction();
    // Closes the notice on screen (swipe or close); the next one follows.
    Q_INVOKABLE void dismiss();
    // Closes everything, queued ones too.
    Q_INVOKABLE void clear();

signals:
    void visibleChanged();
    void textChanged();
    void actionLabelChanged();
    void queuedChanged();

private:
    struct Shown {
        bool visible;
        QString text, actionLabel;
        int queued;
    };
    Shown shown() const { return {visible(), text(), actionLabel(), queued()}; }
    // Emits the change signal of every property that differs from what was shown.
    void publish();
    void showNext();

    std::optional<Notice> m_current;
    std::deque<Notice> m_queue;
    TimerHandle m_timer;
    Shown m_shown{false, {}, {}, 0};
};

}  // namespace tamrivel
