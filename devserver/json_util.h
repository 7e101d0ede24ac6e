#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdint>
#include <optional>
#include <string>

namespace tamrivel::devserver {

// Parses a request body; nullopt (with a reason) when it is not JSON.
std::optional<QJsonValue> parseJson(const std::string& body, std::string* error);
std::string toJson(const QJsonValue& value);
std::string toJson(const QJsonObject& object);
std::string toJson(const QJsonArray& array);
inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

std::int64_t nowMicros();
inline std::int64_t nowSeconds() { return nowMicros() / 1000000; }
// RFC 3339 in UTC with six fraction digits, as the hosted service writes its times.
std::string isoTime(std::int64_t micros);

}  // namespace tamrivel::devserver
