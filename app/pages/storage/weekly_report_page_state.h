#pragma once

// The weekly report: the current week as a card in the product's honey colours (its
// look is the format of the shared image), the comparison with the week before, and
// sharing the card as a PNG image three times its size. Opened from the Storage tab:
//
//   co_await showWeeklyReportPage();   // returns when the page has closed
//
// The view hands its card over (`card`); a share renders that item, hands the bytes to
// the share service and reports a failure in a snack bar. One share runs at a time.

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "models/garden.h"
#include "models/weekly_report.h"

namespace tamrivel {

class WeeklyReportPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showWeeklyReportPage")

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The last load failed; the page offers a retry.
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)
    // A report with sessions is shown and no share is running.
    Q_PROPERTY(bool canShare READ canShare NOTIFY canShareChanged)
    // The card's figures.
    Q_PROPERTY(QString weekDates READ weekDates NOTIFY weekDatesChanged)
    Q_PROPERTY(int sessions READ sessions NOTIFY sessionsChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY chipsChanged)
    // "Most time in ..." in the active language; empty without a top garden.
    Q_PROPERTY(QString topGardenLine READ topGardenLine NOTIFY topGardenLineChanged)
    // The QR code's address and the host name beside it; empty without a site.
    Q_PROPERTY(QString siteUrl READ siteUrl CONSTANT)
    Q_PROPERTY(QString siteHost READ siteHost CONSTANT)
    Q_PROPERTY(QString comparisonIcon READ comparisonIcon NOTIFY comparisonChanged)
    Q_PROPERTY(QString comparisonText READ comparisonText NOTIFY comparisonChanged)
    // The card item the view shows; a share renders it.
    Q_PROPERTY(QQuickItem* card READ card WRITE setCard NOTIFY cardChanged)

public:
    // The image is this many device pixels per logical pixel of the card.
    static constexpr double kSharePixelRatio = 3.0;

    // `siteAddress`: the product site as configured (see storage::reportSiteAddress).
    explicit WeeklyReportPageState(const QString& siteAddress, QObject* parent = nullptr);

    // Reads the report again after a failed load.
    Q_INVOKABLE void retry();
    // The share button and the top bar's share action.
    Q_INVOKABLE void share();

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool sharing() const { return m_sharing; }
    bool canShare() const { return m_report && m_report->sessions > 0 && !m_sharing; }
    QString weekDates() const;
    int sessions() const { return m_report ? m_report->sessions : 0; }
    QString duration() const;
    QStringList chips() const;
    QString topGardenLine() const;
    QString siteUrl() const { return m_siteUrl; }
    QString siteHost() const { return m_siteHost; }
    QString comparisonIcon() const;
    QString comparisonText() const;
    QQuickItem* card() const { return m_card; }
    void setCard(QQuickItem* card);

    std::optional<WeeklyReport> report() const { return m_report; }
    // Loads the report; runs to its end (tests await it).
    QCoro::Task<void> load();
    // The share as the button runs it; ends when the share has (tests await it).
    QCoro::Task<void> runShare();

signals:
    void loadingChanged();
    void failedChanged();
    void sharingChanged();
    void canShareChanged();
    void weekDatesChanged();
    void sessionsChanged();
    void durationChanged();
    void chipsChanged();
    void topGardenLineChanged();
    void comparisonChanged();
    void cardChanged();

private:
    struct Shown {
        bool loading, failed, sharing, canShare;
        QString weekDates, duration, topGardenLine, comparisonText;
        int sessions;
        QStringList chips;
    };
    Shown shown() const;
    void publish();
    QCoro::Task<void> loadOnce();

    QString m_siteUrl;
    QString m_siteHost;
    std::optional<WeeklyReport> m_report;
    std::optional<Garden> m_topGarden;
    int m_streak = 0;
    bool m_loading = true;
    bool m_failed = false;
    bool m_sharing = false;
    QPointer<QQuickItem> m_card;
    Shown m_shown;
};

// Pushes the weekly report page; returns when it has closed.
QCoro::Task<void> showWeeklyReportPage();

// The card as PNG bytes at kSharePixelRatio; empty when it cannot be rendered (no
// window, no size). Throws when rendering or encoding fails.
QCoro::Task<QByteArray> renderCardPng(QPointer<QQuickItem> card);

}  // namespace tamrivel
