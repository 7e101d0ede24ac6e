#include "services/device/link_opener.h"

#include <QUrl>

#include "services/log/app_file_logger.h"

namespace tamrivel {

namespace {
std::unique_ptr<desktop::UrlOpener>& opener() {
    static auto* o = new std::unique_ptr<desktop::UrlOpener>();
    if (!*o) *o = std::make_unique<desktop::DesktopUrlOpener>();
    return *o;
}
}  // namespace

void setUrlOpener(std::unique_ptr<desktop::UrlOpener> next) { opener() = std::move(next); }

bool openExternalUrl(const NoticeContext& context, const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool web = parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                     !parsed.host().isEmpty();
    if (web && opener()->open(parsed)) return true;
    if (!web) appFileLogger().warning(QStringLiteral("Refused to open a non-web address"));
    showLinkFailure(context);
    return false;
}

void showLinkFailure(const NoticeContext& context) {
    context.show(QStringLiteral("Unable to open the website. Please try again later."),
                 QStringLiteral("无法打开官网，请稍后重试"));
}

Links& Links::instance() {
    static Links* links = new Links();
    return *links;
}

}  // namespace tamrivel
