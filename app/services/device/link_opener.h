#pragma once

// Opens a web address in the default browser. Only http and https addresses are
// opened; anything else, an address that does not parse, or a browser that cannot be
// started shows the notice "Unable to open the website. Please try again later."
// through the captured notice context.
// QML: the singleton `Links` (Links.open(url)).

#include <QObject>
#include <QString>

#include <memory>

#include "platform/desktop/url_opener.h"
#include "utils/notice_host.h"

namespace tamrivel {

// True when the address was handed to the browser.
bool openExternalUrl(const NoticeContext& context, const QString& url);
// The notice of an address that was not opened.
void showLinkFailure(const NoticeContext& context);

// Tests put their own opener in (the default is the desktop's).
void setUrlOpener(std::unique_ptr<desktop::UrlOpener> opener);

class Links : public QObject {
    Q_OBJECT
public:
    static Links& instance();
    Q_INVOKABLE bool open(const QString& url) { return openExternalUrl(NoticeHost::capture(), url); }

private:
    Links() = default;
};

}  // namespace tamrivel
