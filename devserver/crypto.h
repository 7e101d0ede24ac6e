#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tamrivel::devserver {

std::string randomBytes(std::size_t n);
// Lower-case letters and digits, the alphabet of the hosted service's refresh tokens.
std::string randomToken(std::size_t length);
// Decimal digits, zero-padded (one-time e-mail codes).
std::string randomDigits(int length);
std::string uuidV4();
bool looksLikeUuid(const std::string& text);

std::string hexEncode(const std::string& bytes);
std::string sha224Hex(const std::string& text);
std::string sha256Hex(const std::string& text);
std::string hmacSha256(const std::string& key, const std::string& data);
bool constantTimeEquals(const std::string& a, const std::string& b);

std::string base64UrlEncode(const std::string& bytes);
std::optional<std::string> base64UrlDecode(const std::string& text);

// Salted PBKDF2-HMAC-SHA256; the stored form names its parameters.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& password, const std::string& stored);

// Per-op checksum of the sync protocol: first four bytes of SHA-256, little endian.
std::uint32_t opChecksum(const std::string& text);

}  // namespace tamrivel::devserver
