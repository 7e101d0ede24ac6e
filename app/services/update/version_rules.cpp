#include "services/update/version_rules.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "services/web/web_address.h"

namespace tamrivel::update {

namespace {

bool allDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Two decimal numbers by value, whatever their length (leading zeros ignored).
int compareNumbers(const QString& a, const QString& b) {
    const auto significant = [](const QString& digits) {
        qsizetype first = 0;
        while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0')) ++first;
        return digits.mid(first);
    };
    const QString x = significant(a);
    const QString y = significant(b);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

struct Parts {
    QStringList core;
    std::optional<QString> prerelease;
};

Parts split(const QString& version) {
    const qsizetype dash = version.indexOf(QLatin1Char('-'));
    Parts parts;
    parts.core = (dash < 0 ? version : version.left(dash)).split(QLatin1Char('.'));
    if (dash >= 0) parts.prerelease = version.mid(dash + 1);
    for (const QString& part : parts.core)
        if (!allDigits(part)) throw UpdateCheckError(QStringLiteral("Invalid version part: ") + part);
    return parts;
}

}  // namespace

UpdateCheckError::UpdateCheckError(const QString& message) : std::runtime_error(message.toStdString()) {}

bool isValidVersion(const QString& text) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\d+(?:\.\d+)*(?:-[0-9A-Za-z.-]+)?)")));
    return pattern.match(text).hasMatch();
}

bool isValidUpdateUrl(const QString& text) { return isSecureWebAddress(QUrl(text, QUrl::StrictMode)); }

int compareVersions(const QString& a, const QString& b) {
    const Parts x = split(a);
    const Parts y = split(b);
    const qsizetype length = std::max(x.core.size(), y.core.size());
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < length; ++i) {
        const int order = compareNumbers(i < x.core.size() ? x.core.at(i) : zero, i < y.core.size() ? y.core.at(i) : zero);
        if (order != 0) return order;
    }
    if (x.prerelease && y.prerelease) return comparePrerelease(*x.prerelease, *y.prerelease);
    if (!x.prerelease && !y.prerelease) return 0;
    return x.prerelease ? -1 : 1;
}

int comparePrerelease(const QString& a, const QString& b) {
    const QStringList x = a.split(QLatin1Char('.'));
    const QStringList y = b.split(QLatin1Char('.'));
    for (qsizetype i = 0;; ++i) {
        if (i >= x.size() || i >= y.size()) {
            if (x.size() == y.size()) return 0;
            return i >= x.size() ? -1 : 1;
        }
        const QString& left = x.at(i);
        const QString& right = y.at(i);
        const bool leftNumber = allDigits(left);
        const bool rightNumber = allDigits(right);
        int order = 0;
        if (leftNumber && rightNumber)
            order = compareNumbers(left, right);
        else if (leftNumber != rightNumber)
            order = leftNumber ? -1 : 1;
        else
            order = sign(left.compare(right));
        if (order != 0) return order;
    }
}

AppReleaseInfo AppReleaseInfo::fromJson(const QJsonValue& entry) {
    if (!entry.isObject()) throw UpdateCheckError(QStringLiteral("Platform release must be a JSON object."));
    const QJsonObject object = entry.toObject();
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString() || !isValidVersion(version.toString()))
        throw UpdateCheckError(QStringLiteral("Release version is missing or invalid."));
    AppReleaseInfo info;
    info.version = version.toString();
    const QJsonValue url = object.value(QLatin1String("updateUrl"));
    if (url.isUndefined() || url.isNull()) return info;
    if (!url.isString() || !isValidUpdateUrl(url.toString()))
        throw UpdateCheckError(QStringLiteral("Release updateUrl must be a string."));
    info.updateUrl = url.toString();
    return info;
}

}  // namespace tamrivel::update
