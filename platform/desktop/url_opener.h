#pragma once

// Opens a web address in the desktop's default browser.

#include <QObject>
#include <QUrl>

namespace tamrivel::desktop {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the desktop could not open it.
    virtual bool open(const QUrl& url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

}  // namespace tamrivel::desktop
