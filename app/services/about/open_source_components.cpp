#include "services/about/open_source_components.h"

#include <QFile>

#include "services/device/assets.h"

namespace tamrivel::about {

QList<OpenSourceComponent> openSourceComponents() {
    const auto entry = [](const char* name, const char* licence, const char* file, const char* licenceZh = "") {
        return OpenSourceComponent{QString::fromUtf8(name), QString::fromUtf8(licence), QString::fromUtf8(licenceZh),
                                   QStringLiteral("licenses/") + QString::fromLatin1(file)};
    };
    return {
        entry("Qt 6", "GNU Lesser General Public License v3.0", "qt.txt"),
        entry("QCoro", "MIT License", "qcoro.txt"),
        entry("SQLite", "Public domain", "sqlite.txt", "公有领域"),
        entry("OpenSSL", "Apache License 2.0", "openssl.txt"),
        entry("libqrencode", "GNU Lesser General Public License v2.1 or later", "qrencode.txt"),
        entry("QtKeychain", "BSD 2-Clause License", "qtkeychain.txt"),
        entry("libxcb", "MIT License (X11)", "libxcb.txt"),
        entry("Plus Jakarta Sans", "SIL Open Font License 1.1", "plus-jakarta-sans.txt"),
        entry("Roboto Mono", "SIL Open Font License 1.1", "roboto-mono.txt"),
    };
}

QString licenceName(const OpenSourceComponent& component, bool zh) {
    return zh && !component.licenceZh.isEmpty() ? component.licenceZh : component.licence;
}

QString noticeText(const QString& noticeFile) {
    QFile file(assetPath(noticeFile));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace tamrivel::about
