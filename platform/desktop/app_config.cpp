#include "platform/desktop/app_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace tamrivel::desktop {

QString AppConfig::defaultDatabasePassphrase() {
    return QStringLiteral(
        "vcfmccri-umhmw-zq-p4:e1a9b0d25c73f4e86a0b9d1c2e5f7a3b6d8c0e4f1a2b5c7d9e0f3a6b8c1d4e7f");
}

QString AppConfig::path(const QString& programDir) {
    const QString fromEnv = qEnvironmentVariable("TAMRIVEL_CONFIG");
    if (!fromEnv.isEmpty()) return fromEnv;
    return QDir(programDir).filePath(QStringLiteral("data/config.json"));
}

AppConfig AppConfig::load(const QString& programDir) {
    const QString file = path(programDir);
    if (!QFileInfo::exists(file) && qEnvironmentVariable("TAMRIVEL_CONFIG").isEmpty())
        return AppConfig{};
    return loadFile(file);
}

AppConfig AppConfig::loadFile(const QString& filePath) {
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        throw ConfigError("cannot read the configuration " + filePath.toStdString() + ": " +
                          f.errorString().toStdString());
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw ConfigError("the configuration " + filePath.toStdString() + " is not valid JSON: " +
                          parseError.errorString().toStdString() + " at offset " +
                          std::to_string(parseError.offset));
    if (!doc.isObject())
        throw ConfigError("the configuration " + filePath.toStdString() + " is not a JSON object");
    const QJsonObject o = doc.object();
    AppConfig c;
    auto text = [&o](const char* key, auto& field) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString()) field = v.toString();
        else if (!v.isUndefined() && !v.isNull())
            throw ConfigError(std::string("configuration key \"") + key + "\" must be a text");
    };
    text("companyName", c.companyName);
    text("backendUrl", c.backendUrl);
    text("backendPublishableKey", c.backendPublishableKey);
    text("syncEndpoint", c.syncEndpoint);
    text("updateHost", c.updateHost);
    text("feedbackEndpoint", c.feedbackEndpoint);
    text("productSite", c.productSite);
    text("databasePassphrase", c.databasePassphrase);
    return c;
}

}  // namespace tamrivel::desktop
