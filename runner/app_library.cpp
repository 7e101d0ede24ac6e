#include "runner/app_library.h"

#include <QFileInfo>

namespace tamrivel::runner {

namespace {
QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}
}  // namespace

bool AppLibrary::load(const QString& path, QString* error) {
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("the app library %1 is missing").arg(path);
        return false;
    }
    m_library.setFileName(path);
    if (!m_library.load()) {
        *error = QStringLiteral("cannot load the app library: %1").arg(oneLine(m_library.errorString()));
        return false;
    }
    auto abiVersion = reinterpret_cast<TamrivelAppAbiVersionFn>(m_library.resolve(TAMRIVEL_APP_ABI_SYMBOL));
    if (!abiVersion) {
        *error = QStringLiteral("the app library %1 does not export %2").arg(path, TAMRIVEL_APP_ABI_SYMBOL);
        return false;
    }
    const int version = abiVersion();
    if (version != host::kAbiVersion) {
        *error = QStringLiteral("the app library %1 has ABI version %2, this program needs %3")
                     .arg(path)
                     .arg(version)
                     .arg(host::kAbiVersion);
        return false;
    }
    m_main = reinterpret_cast<TamrivelAppMainFn>(m_library.resolve(TAMRIVEL_APP_MAIN_SYMBOL));
    if (!m_main) {
        *error = QStringLiteral("the app library %1 does not export %2").arg(path, TAMRIVEL_APP_MAIN_SYMBOL);
        return false;
    }
    return true;
}

bool AppLibrary::start(host::Host* host) const { return m_main && m_main(host); }

}  // namespace tamrivel::runner
