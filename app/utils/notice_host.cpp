#include "utils/notice_host.h"

#include <utility>

namespace tamrivel {

void NoticeContext::show(const QString& en, const QString& zh) const {
    show(Notice{t(en, zh), {}, {}, {}});
}

void NoticeContext::show(Notice notice) const {
    if (m_host) m_host->show(std::move(notice));
}

NoticeHost& NoticeHost::instance() {
    static NoticeHost* host = new NoticeHost();
    return *host;
}

NoticeContext NoticeHost::capture() { return NoticeContext(&instance(), Texts::instance().language()); }

NoticeHost::NoticeHost(QObject* parent) : QObject(parent) {}

void NoticeHost::show(Notice notice) {
    m_queue.push_back(std::move(notice));
    if (!m_current) showNext();
    else publish();
}

void NoticeHost::showNext() {
    m_timer.cancel();
    m_current.reset();
    if (!m_queue.empty()) {
        m_current = std::move(m_queue.front());
        m_queue.pop_front();
        const bool hasAction = !m_current->actionLabel.isEmpty();
        std::optional<int> duration = m_current->durationMs;
        if (!duration && !hasAction) duration = kDefaultDurationMs;
        if (duration) {
            QPointer<NoticeHost> self(this);
            m_timer = Clock::instance().singleShot(*duration, [self] {
                if (self) self->dismiss();
            });
        }
    }
    publish();
}

void NoticeHost::publish() {
    const Shown now = shown();
    const Shown before = std::exchange(m_shown, now);
    if (now.visible != before.visible) emit visibleChanged();
    if (now.text != before.text) emit textChanged();
    if (now.actionLabel != before.actionLabel) emit actionLabelChanged();
    if (now.queued != before.queued) emit queuedChanged();
}

void NoticeHost::triggerAction() {
    if (!m_current) return;
    auto action = std::move(m_current->onAction);
    showNext();
    if (action) action();
}

void NoticeHost::dismiss() {
    if (m_current) showNext();
}

void NoticeHost::clear() {
    m_queue.clear();
    if (m_current) showNext();
}

}  // namespace tamrivel
