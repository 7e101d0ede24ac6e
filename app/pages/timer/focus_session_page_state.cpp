#include "pages/timer/focus_session_page_state.h"

#include <QGuiApplication>
#include <QPointer>

#include "pages/timer/break_session_page_state.h"
#include "pages/timer/focus_sound_settings_sheet_state.h"
#include "services/device/assets.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

FocusSessionPageState::FocusSessionPageState(focus::FocusSessionParams params, QObject* parent)
    : QObject(parent),
      // A child too, so that the object tree (test control) finds it by name.
      m_session(std::make_unique<focus::RunningFocusSession>(std::move(params), focus::FocusEnvironment::instance(),
                                                             this)) {
    focus::RunningFocusSession* session = m_session.get();
    setObjectName(QStringLiteral("focusSessionState"));
    session->setObjectName(QStringLiteral("focusSession"));
    connect(session, &focus::RunningFocusSession::mascotWorkingChanged, this,
            &FocusSessionPageState::mascotSourceChanged);
    connect(session, &focus::RunningFocusSession::closeRequested, this, [this](const QString& notice) {
        const NoticeContext notices = m_notices;
        Navigator::instance().close(this);
        if (!notice.isEmpty()) notices.show(Notice{notice, {}, {}, {}});
    });
    connect(session, &focus::RunningFocusSession::breakRequested, this, [this](bool isLong, int minutes) {
        Navigator::instance().replace(this, QStringLiteral("BreakSessionPage"),
                                      new BreakSessionPageState(isLong, minutes));
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            m_session->setAppActive(s == Qt::ApplicationActive);
        });
    }
}

FocusSessionPageState::~FocusSessionPageState() = default;

void FocusSessionPageState::open() {
    // The notice of an abandoned session goes to the host and language of its start.
    m_notices = NoticeHost::capture();
    m_session->open();
}

void FocusSessionPageState::firstFrameShown() { m_session->firstFrameShown(); }
void FocusSessionPageState::pauseOrResume() { m_session->pauseOrResume(); }
void FocusSessionPageState::startBreak() { m_session->startBreak(); }
void FocusSessionPageState::exitSession() { m_session->exitSession(); }

namespace {
// The sheet's type comes in from outside the coroutine (GCC 12: see services/app_db.h).
QCoro::Task<void> showSoundSheet(QPointer<FocusSessionPageState> self, QString type,
                                 FocusSoundSettingsSheetState* sheet, bool* sheetOpen) {
    *sheetOpen = true;
    co_await Navigator::instance().showSheet(type, sheet);
    if (self) *sheetOpen = false;
}
}  // namespace

void FocusSessionPageState::openSoundSettings() {
    if (m_sheetOpen) return;
    auto* sheet = new FocusSoundSettingsSheetState(m_session->soundChoice());
    connect(sheet, &FocusSoundSettingsSheetState::reported, m_session.get(),
            &focus::RunningFocusSession::applySoundChoice);
    detached(showSoundSheet(QPointer<FocusSessionPageState>(this), QStringLiteral("FocusSoundSettingsSheet"), sheet,
                            &m_sheetOpen),
             QStringLiteral("The sound settings"));
}

QUrl FocusSessionPageState::mascotSource() const {
    return Assets::instance().url(m_session->mascotWorking() ? QStringLiteral("icons/working.svg")
                                               : QStringLiteral("icons/working_pause.svg"));
}

}  // namespace tamrivel
