#pragma once

#include <QJsonObject>

#include <cstdint>
#include <string>

namespace tamrivel::devserver {

struct JwtCheck {
    enum Status { Ok, Malformed, BadSignature, Expired };
    Status status = Malformed;
    int parts = 0;          // dot-separated parts seen (for the "expected 3 parts" text)
    QJsonObject claims;     // set when the signature checked out
};

std::string signJwt(const QJsonObject& claims, const std::string& secret);
// HS256 only; "exp" must be in the future (no leeway, so short lifetimes expire when tests expect).
JwtCheck verifyJwt(const std::string& token, const std::string& secret, std::int64_t nowSec);

}  // namespace tamrivel::devserver
