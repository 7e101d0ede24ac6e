#include "platform/desktop/url_opener.h"

#include <QDesktopServices>

namespace tamrivel::desktop {

bool DesktopUrlOpener::open(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace tamrivel::desktop
