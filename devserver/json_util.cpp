#include "json_util.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <chrono>
#include <ctime>

namespace tamrivel::devserver {

std::optional<QJsonValue> parseJson(const std::string& body, std::string* error) {
    // QJsonDocument only takes objects and arrays at the top; wrap to accept any value.
    QByteArray wrapped = "[" + QByteArray::fromStdString(body) + "]";
    QJsonParseError pe;
    QJsonDocument doc = QJsonDocument::fromJson(wrapped, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        if (error)
            *error = pe.error != QJsonParseError::NoError ? ss(pe.errorString()) : "not a single JSON value";
        return std::nullopt;
    }
    return doc.array().at(0);
}

std::string toJson(const QJsonValue& value) {
    QJsonArray wrapper{value};
    QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2).toStdString();
}

std::string toJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string toJson(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

std::int64_t nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string isoTime(std::int64_t micros) {
    std::time_t secs = std::time_t(micros / 1000000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char frac[16];
    std::snprintf(frac, sizeof frac, ".%06lldZ", static_cast<long long>(micros % 1000000));
    return std::string(buf) + frac;
}

}  // namespace tamrivel::devserver
