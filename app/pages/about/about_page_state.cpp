#include "pages/about/about_page_state.h"

#include <QPointer>
#include <QVariantMap>

#include "services/about/open_source_components.h"
#include "services/app_environment.h"
#include "services/device/link_opener.h"
#include "utils/detached.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel {

namespace {

QString licensesPage() { return QStringLiteral("LicensesPage"); }
QString licenseTextPage() { return QStringLiteral("LicenseTextPage"); }

QCoro::Task<QString> packageVersion() { co_return appVersionText(); }

void openOnSite(const QString& path) { openExternalUrl(NoticeHost::capture(), AboutPageState::websiteAddress() + path); }

}  // namespace

AboutPageState::AboutPageState(VersionReader readVersion, QObject* parent) : QObject(parent) {
    detached(loadVersion(readVersion ? std::move(readVersion) : VersionReader(&packageVersion)),
             QStringLiteral("Reading the app's version"));
}

QCoro::Task<void> AboutPageState::loadVersion(VersionReader readVersion) {
    QPointer<AboutPageState> self(this);
    QString version;
    try {
        auto reading = readVersion();
        version = co_await std::move(reading);
    } catch (...) {
        co_return;  // no version line
    }
    if (!stillShown(self) || version.isEmpty()) co_return;
    m_version = version;
    emit versionChanged();
}

QString AboutPageState::websiteAddress() {
    static const QString address = [] {
        QString site = AppEnvironment::instance().config().productSite.trimmed();
        while (site.endsWith(QLatin1Char('/'))) site.chop(1);
        return site;
    }();
    return address;
}

void AboutPageState::openWebsite() { openOnSite(QString()); }
void AboutPageState::openPrivacy() { openOnSite(QStringLiteral("/privacy")); }
void AboutPageState::openTerms() { openOnSite(QStringLiteral("/terms")); }

void AboutPageState::showLicenses() {
    detached(Navigator::instance().push(licensesPage(), new LicensesPageState(m_version)),
             QStringLiteral("Opening the licences"));
}

void AboutPageState::back() { Navigator::instance().close(this); }

LicensesPageState::LicensesPageState(const QString& version, QObject* parent) : QObject(parent), m_version(version) {}

QVariantList LicensesPageState::components() const {
    QVariantList list;
    for (const about::OpenSourceComponent& c : about::openSourceComponents())
        list << QVariantMap{{QStringLiteral("name"), c.name},
                            {QStringLiteral("licence"), c.licence},
                            {QStringLiteral("licenceZh"), about::licenceName(c, true)},
                            {QStringLiteral("noticeFile"), c.noticeFile}};
    return list;
}

void LicensesPageState::openNotice(int index) {
    const QList<about::OpenSourceComponent> all = about::openSourceComponents();
    if (index < 0 || index >= all.size()) return;
    const about::OpenSourceComponent& c = all.at(index);
    detached(Navigator::instance().push(licenseTextPage(), new LicenseTextPageState(c.name, about::noticeText(c.noticeFile))),
             QStringLiteral("Opening a licence"));
}

void LicensesPageState::back() { Navigator::instance().close(this); }

LicenseTextPageState::LicenseTextPageState(const QString& name, const QString& text, QObject* parent)
    : QObject(parent), m_name(name), m_text(text) {}

void LicenseTextPageState::back() { Navigator::instance().close(this); }

}  // namespace tamrivel
