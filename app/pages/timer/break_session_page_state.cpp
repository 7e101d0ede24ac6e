#include "pages/timer/break_session_page_state.h"

#include <QGuiApplication>

#include "services/device/assets.h"
#include "utils/navigator.h"

namespace tamrivel {

BreakSessionPageState::BreakSessionPageState(bool isLong, int minutes, QObject* parent)
    : QObject(parent),
      m_session(std::make_unique<focus::BreakSession>(isLong, minutes, focus::FocusEnvironment::instance())) {
    // One step back: the screen that opened the focus session.
    connect(m_session.get(), &focus::BreakSession::closeRequested, this,
            [this] { Navigator::instance().close(this); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState s) { m_session->setAppActive(s == Qt::ApplicationActive); });
    }
}

BreakSessionPageState::~BreakSessionPageState() = default;

void BreakSessionPageState::open() { m_session->open(); }

void BreakSessionPageState::close() { m_session->close(); }

QUrl BreakSessionPageState::illustration() const { return Assets::instance().url(m_session->illustration()); }

}  // namespace tamrivel
