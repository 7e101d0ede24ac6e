#include "pages/storage/weekly_report_page_state.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroSignal>

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "l10n/texts.h"
#include "platform/clock/clock.h"
#include "services/analytics_service.h"
#include "services/app_environment.h"
#include "services/device/share_service.h"
#include "services/garden_repository.h"
#include "services/log/app_file_logger.h"
#include "services/stats_repository.h"
#include "services/storage/storage_formats.h"
#include "utils/detached.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel {

namespace {
// Outside the coroutines: GCC 12 miscompiles string literals inside coroutine bodies.
QString pageType() { return QStringLiteral("WeeklyReportPage"); }
QString shareChannel() { return QStringLiteral("weekly_report"); }

void logFailure(const QString& what, const std::exception_ptr& error) {
    QString text = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    appFileLogger().warning(what, text);
}

void showShareFailure(const NoticeContext& notices) {
    notices.show(QStringLiteral("Couldn't share. Please try again."), QStringLiteral("分享失败，请重试"));
}

// Qt's PNG quality 80 is zlib's fastest level: a third of the default level's time for
// the card, at about 1.5 times its size (some 300 KB).
constexpr int kPngQuality = 80;

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", kPngQuality)) return {};
    return bytes;
}
}  // namespace

WeeklyReportPageState::WeeklyReportPageState(const QString& siteAddress, QObject* parent)
    : QObject(parent), m_shown(shown()) {
    if (const std::optional<QUrl> site = storage::reportSiteAddress(siteAddress)) {
        m_siteUrl = site->toString();
        m_siteHost = site->host();
    }
    connect(&Texts::instance(), &Texts::languageChanged, this, &WeeklyReportPageState::publish);
    AnalyticsService::instance().logWeeklyReportView();
    detached(load(), QStringLiteral("Loading the weekly report"));
}

WeeklyReportPageState::Shown WeeklyReportPageState::shown() const {
    return {m_loading, m_failed, m_sharing, canShare(), weekDates(), duration(), topGardenLine(), comparisonText(),
            sessions(), chips()};
}

void WeeklyReportPageState::publish() {
    const Shown now = shown();
    const Shown before = std::exchange(m_shown, now);
    if (now.loading != before.loading) emit loadingChanged();
    if (now.failed != before.failed) emit failedChanged();
    if (now.sharing != before.sharing) emit sharingChanged();
    if (now.canShare != before.canShare) emit canShareChanged();
    if (now.weekDates != before.weekDates) emit weekDatesChanged();
    if (now.duration != before.duration) emit durationChanged();
    if (now.topGardenLine != before.topGardenLine) emit topGardenLineChanged();
    // The icon goes with the text.
    if (now.comparisonText != before.comparisonText) emit comparisonChanged();
    if (now.sessions != before.sessions) emit sessionsChanged();
    if (now.chips != before.chips) emit chipsChanged();
}

QString WeeklyReportPageState::weekDates() const { return m_report ? storage::weekDates(*m_report) : QString(); }

QString WeeklyReportPageState::duration() const {
    return m_report ? formatDuration(m_report->totalMinutes) : QString();
}

QStringList WeeklyReportPageState::chips() const {
    return m_report ? storage::reportChips(m_streak, m_report->activeDays, Texts::instance().isZh()) : QStringList();
}

QString WeeklyReportPageState::topGardenLine() const {
    if (!m_topGarden) return {};
    const bool zh = Texts::instance().isZh();
    return storage::mostTimeIn(m_topGarden->displayName(zh), zh);
}

QString WeeklyReportPageState::comparisonIcon() const {
    return m_report ? storage::comparison(*m_report, Texts::instance().isZh()).icon : QString();
}

QString WeeklyReportPageState::comparisonText() const {
    return m_report ? storage::comparison(*m_report, Texts::instance().isZh()).text : QString();
}

void WeeklyReportPageState::setCard(QQuickItem* card) {
    if (card == m_card) return;
    m_card = card;
    emit cardChanged();
}

QCoro::Task<void> WeeklyReportPageState::load() {
    QPointer<WeeklyReportPageState> self(this);
    std::exception_ptr error;
    try {
        co_await loadOnce();
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) co_return;
    logFailure(QStringLiteral("Loading the weekly report failed"), error);
    // An error line with a retry instead of a progress indicator that never ends.
    if (!stillShown(self)) co_return;
    self->m_loading = false;
    self->m_failed = true;
    self->publish();
}

QCoro::Task<void> WeeklyReportPageState::loadOnce() {
    QPointer<WeeklyReportPageState> self(this);
    StatsRepository& stats = StatsRepository::instance();
    const WeeklyReport report = co_await stats.weekReport();
    const int streak = co_await stats.currentStreak();
    std::optional<Garden> top;
    if (report.topGardenId) {
        const QList<Garden> gardens = co_await GardenRepository::instance().getAllGardens();
        for (const Garden& g : gardens) {
            if (g.id == report.topGardenId) {
                top = g;
                break;
            }
        }
    }
    if (!stillShown(self)) co_return;
    m_report = report;
    m_streak = streak;
    m_topGarden = top;
    m_loading = false;
    m_failed = false;
    publish();
}

void WeeklyReportPageState::retry() {
    if (m_loading) return;
    m_loading = true;
    m_failed = false;
    publish();
    detached(load(), QStringLiteral("Loading the weekly report"));
}

void WeeklyReportPageState::share() {
    if (m_sharing || !m_report) return;
    detached(runShare(), QStringLiteral("Sharing the weekly report"));
}

QCoro::Task<void> WeeklyReportPageState::runShare() {
    if (m_sharing || !m_report) co_return;
    QPointer<WeeklyReportPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    m_sharing = true;
    publish();
    try {
        const QByteArray png = co_await renderCardPng(m_card);
        if (!png.isEmpty()) {
            const QString name = storage::reportFileName(Clock::instance().now().toLocalTime().date());
            const ShareImageResult result = shareImageBytes(png, name);
            if (result.outcome != ShareImageOutcome::Failed) {
                AnalyticsService::instance().logShareClick(shareChannel());
            }
            if (stillShown(self) && result.outcome == ShareImageOutcome::Failed) showShareFailure(notices);
        }
    } catch (...) {
        logFailure(QStringLiteral("Sharing the weekly report failed"), std::current_exception());
        showShareFailure(notices);
    }
    if (!stillShown(self)) co_return;
    self->m_sharing = false;
    self->publish();
}

QCoro::Task<QByteArray> renderCardPng(QPointer<QQuickItem> card) {
    if (!card || !card->window() || card->width() <= 0 || card->height() <= 0) co_return QByteArray();
    // Whole device pixels: the card's own size is whole logical pixels, so the image
    // is exactly three times it.
    const QSize size(static_cast<int>(std::lround(card->width() * WeeklyReportPageState::kSharePixelRatio)),
                     static_cast<int>(std::lround(card->height() * WeeklyReportPageState::kSharePixelRatio)));
    QSharedPointer<QQuickItemGrabResult> grab = card->grabToImage(size);
    if (!grab) throw std::runtime_error("the card cannot be rendered");
    co_await qCoro(grab.data(), &QQuickItemGrabResult::ready);
    const QImage image = grab->image();
    grab.reset();
    if (image.isNull()) throw std::runtime_error("rendering the card gave no image");
    // Encoding takes longer than the rest of the share; it runs beside the UI thread.
    QFuture<QByteArray> encoding = QtConcurrent::run(encodePng, image);
    const QByteArray png = co_await encoding;
    if (png.isEmpty()) throw std::runtime_error("the card could not be encoded as PNG");
    co_return png;
}

QCoro::Task<void> showWeeklyReportPage() {
    auto* state = new WeeklyReportPageState(AppEnvironment::instance().config().productSite);
    co_await Navigator::instance().push(pageType(), state);
}

}  // namespace tamrivel
