#include "jwt.h"

#include "crypto.h"
#include "json_util.h"

namespace tamrivel::devserver {

std::string signJwt(const QJsonObject& claims, const std::string& secret) {
    const QJsonObject header{{"alg", "HS256"}, {"typ", "JWT"}};
    const std::string signingInput =
        base64UrlEncode(toJson(header)) + "." + base64UrlEncode(toJson(claims));
    return signingInput + "." + base64UrlEncode(hmacSha256(secret, signingInput));
}

JwtCheck verifyJwt(const std::string& token, const std::string& secret, std::int64_t nowSec) {
    JwtCheck out;
    const auto first = token.find('.');
    const auto second = first == std::string::npos ? first : token.find('.', first + 1);
    out.parts = 1;
    for (char c : token)
        out.parts += c == '.';
    if (second == std::string::npos || out.parts != 3)
        return out;
    auto header = base64UrlDecode(token.substr(0, first));
    auto payload = base64UrlDecode(token.substr(first + 1, second - first - 1));
    auto signature = base64UrlDecode(token.substr(second + 1));
    if (!header || !payload || !signature)
        return out;
    auto headerJson = parseJson(*header, nullptr);
    auto payloadJson = parseJson(*payload, nullptr);
    if (!headerJson || !headerJson->isObject() || !payloadJson || !payloadJson->isObject())
        return out;
    if (headerJson->toObject().value("alg").toString() != "HS256") {
        out.status = JwtCheck::BadSignature;
        return out;
    }
    if (!constantTimeEquals(hmacSha256(secret, token.substr(0, second)), *signature)) {
        out.status = JwtCheck::BadSignature;
        return out;
    }
    out.claims = payloadJson->toObject();
    const QJsonValue exp = out.claims.value("exp");
    if (!exp.isDouble() || std::int64_t(exp.toDouble()) <= nowSec) {
        out.status = JwtCheck::Expired;
        return out;
    }
    out.status = JwtCheck::Ok;
    return out;
}

}  // namespace tamrivel::devserver
