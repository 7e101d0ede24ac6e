#include "pages/timer/focus_session_page_state.h"

#include <QGuiApplication>

#include "services/focus/asset_url.h"
#include "services/focus/focus_entry.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

FocusSessionPageState::FocusSessionPageState(QObject* parent) : QObject(parent) {}

FocusSessionPageState::~FocusSessionPageState() = default;

focus::FocusSessionParams FocusSessionPageState::params() const {
    return focus::focusParamsFromProperties({{QStringLiteral("workMinutes"), m_workMinutes},
                                             {QStringLiteral("shortBreakMinutes"), m_shortBreakMinutes},
                                             {QStringLiteral("longBreakMinutes"), m_longBreakMinutes},
                                             {QStringLiteral("longBreakAfter"), m_longBreakAfter},
                                             {QStringLiteral("autoBreak"), m_autoBreak},
                                             {QStringLiteral("gardenId"), m_gardenId},
                                             {QStringLiteral("flowerId"), m_flowerId},
                                             {QStringLiteral("startedAtMs"), m_startedAtMs},
                                             {QStringLiteral("pausedSeconds"), m_pausedSeconds},
                                             {QStringLiteral("pausedAtMs"), m_pausedAtMs}});
}

void FocusSessionPageState::componentComplete() {
    // The notice of an abandoned session goes to the host and language of its start.
    m_notices = NoticeHost::capture();
    m_session = std::make_unique<focus::FocusSession>(params(), focus::FocusEnvironment::instance());
    connect(m_session.get(), &focus::FocusSession::changed, this, &FocusSessionPageState::changed);
    connect(m_session.get(), &focus::FocusSession::closeRequested, this, [this](const QString& notice) {
        const NoticeContext notices = m_notices;
        Navigator::instance().close(this);
        if (!notice.isEmpty()) notices.show(Notice{notice, {}, {}, {}});
    });
    connect(m_session.get(), &focus::FocusSession::breakRequested, this, [this](bool isLong, int minutes) {
        Navigator::instance().replace(this, QStringLiteral("BreakSessionPage"),
                                      {{QStringLiteral("isLong"), isLong}, {QStringLiteral("minutes"), minutes}});
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (m_session) m_session->setAppActive(s == Qt::ApplicationActive);
        });
    }
    m_session->open();
    emit changed();
}

void FocusSessionPageState::firstFrameShown() {
    if (m_session) m_session->firstFrameShown();
}

void FocusSessionPageState::pauseOrResume() {
    if (m_session) m_session->pauseOrResume();
}

void FocusSessionPageState::startBreak() {
    if (m_session) m_session->startBreak();
}

void FocusSessionPageState::exitSession() {
    if (m_session) m_session->exitSession();
}

void FocusSessionPageState::applySoundChoice(bool alertEnabled, const QString& alertSound,
                                             bool whiteNoiseEnabled, const QString& whiteNoise) {
    if (m_session) m_session->applySoundChoice(alertEnabled, alertSound, whiteNoiseEnabled, whiteNoise);
}

namespace {
// Built outside the coroutine: GCC 12 miscompiles string literals inside coroutine bodies.
QVariantMap soundSheetProperties(const focus::SoundChoice& current, QObject* reporter) {
    return {{QStringLiteral("alertEnabled"), current.alertEnabled},
            {QStringLiteral("alertSound"), current.alertSound},
            {QStringLiteral("whiteNoiseEnabled"), current.whiteNoiseEnabled},
            {QStringLiteral("whiteNoise"), current.whiteNoise},
            {QStringLiteral("reporter"), QVariant::fromValue(reporter)}};
}

QCoro::Task<void> showSoundSheet(QPointer<FocusSessionPageState> self, QString type, QVariantMap properties,
                                 bool* sheetOpen) {
    *sheetOpen = true;
    co_await Navigator::instance().showSheet(type, properties);
    if (self) *sheetOpen = false;
}
}  // namespace

void FocusSessionPageState::openSoundSettings() {
    // A second press while the sheet is up opens no second sheet.
    if (!m_session || m_sheetOpen) return;
    detached(showSoundSheet(QPointer<FocusSessionPageState>(this), QStringLiteral("FocusSoundSettingsSheet"),
                            soundSheetProperties(m_session->soundChoice(), this), &m_sheetOpen),
             QStringLiteral("The sound settings"));
}

QString FocusSessionPageState::display() const {
    return m_session ? m_session->display() : focus::formatCountdown(m_workMinutes * 60);
}

QString FocusSessionPageState::pauseRemainingDisplay() const {
    return m_session ? m_session->pauseRemainingDisplay() : QString();
}

QUrl FocusSessionPageState::mascotSource() const {
    return focus::assetUrl(mascotWorking() ? QStringLiteral("assets/icons/working.svg")
                                           : QStringLiteral("assets/icons/working_pause.svg"));
}

}  // namespace tamrivel
