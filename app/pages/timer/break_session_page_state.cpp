#include "pages/timer/break_session_page_state.h"

#include <QGuiApplication>

#include "services/focus/asset_url.h"
#include "services/focus/focus_session.h"
#include "utils/navigator.h"

namespace tamrivel {

BreakSessionPageState::BreakSessionPageState(QObject* parent) : QObject(parent) {}

BreakSessionPageState::~BreakSessionPageState() = default;

void BreakSessionPageState::componentComplete() {
    m_session = std::make_unique<focus::BreakSession>(m_isLong, m_minutes, focus::FocusEnvironment::instance());
    connect(m_session.get(), &focus::BreakSession::changed, this, &BreakSessionPageState::changed);
    // One step back: the screen that opened the focus session.
    connect(m_session.get(), &focus::BreakSession::closeRequested, this,
            [this] { Navigator::instance().close(this); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (m_session) m_session->setAppActive(s == Qt::ApplicationActive);
        });
    }
    m_session->open();
    emit changed();
}

void BreakSessionPageState::close() {
    if (m_session) m_session->close();
}

QString BreakSessionPageState::display() const {
    return m_session ? m_session->display() : focus::formatCountdown(m_minutes * 60);
}

QUrl BreakSessionPageState::illustration() const {
    return focus::assetUrl(m_isLong ? QStringLiteral("assets/icons/long_break.svg")
                                    : QStringLiteral("assets/icons/short_break.svg"));
}

}  // namespace tamrivel
