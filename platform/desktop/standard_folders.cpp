#include "platform/desktop/standard_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tamrivel::desktop {

namespace {

constexpr qsizetype kMaxNameLength = 255;

void dropTrailingBlanksAndDots(QString& s) {
    while (!s.isEmpty() && (s.back() == QLatin1Char(' ') || s.back() == QLatin1Char('.')))
        s.chop(1);
}

QString programBaseName() {
    QString path;
    if (QCoreApplication::instance()) path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(path).completeBaseName();
}

QString dataHome() {
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    const QString fromEnv = qEnvironmentVariable("XDG_DATA_HOME");
    if (!fromEnv.isEmpty() && QDir::isAbsolutePath(fromEnv)) return QDir::cleanPath(fromEnv);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
}

}  // namespace

QString sanitizeFolderName(const QString& name) {
    QString s = name;
    for (QChar& c : s) {
        switch (c.unicode()) {
            case '<':
            case '>':
            case ':':
            case '"':
            case '/':
            case '\\':
            case '|':
            case '?':
            case '*':
                c = QLatin1Char('_');
                break;
            default:
                break;
        }
    }
    dropTrailingBlanksAndDots(s);
    if (s.size() > kMaxNameLength) {
        qsizetype cut = kMaxNameLength;
        // Never leave half of a surrogate pair behind.
        if (s.at(cut - 1).isHighSurrogate()) --cut;
        s.truncate(cut);
        dropTrailingBlanksAndDots(s);
    }
    return s;
}

QString appDataFolder(const QString& companyName, const QString& productName) {
    const QString company = sanitizeFolderName(companyName);
    QString product = sanitizeFolderName(productName);
    if (product.isEmpty()) product = sanitizeFolderName(programBaseName());
    QString path = dataHome();
    if (!company.isEmpty()) path += QLatin1Char('/') + company;
    if (!product.isEmpty()) path += QLatin1Char('/') + product;
    return path;
}

QString ensureFolder(const QString& path) {
    if (path.isEmpty()) throw std::runtime_error("cannot create a folder with an empty path");
    std::error_code ec;
    const std::filesystem::path p(path.toStdString());
    std::filesystem::create_directories(p, ec);
    if (ec) {
        throw std::runtime_error("cannot create the folder " + path.toStdString() + ": " +
                                 ec.message());
    }
    if (!std::filesystem::is_directory(p, ec)) {
        throw std::runtime_error("cannot create the folder " + path.toStdString() +
                                 ": a file of that name is in the way");
    }
    return path;
}

}  // namespace tamrivel::desktop
