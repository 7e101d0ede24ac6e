#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <regex>
#include <stdexcept>
#include <vector>

namespace tamrivel::devserver {

namespace {
constexpr int kPbkdf2Iterations = 100000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto pos = s.find(sep, start);
        out.push_back(s.substr(start, pos - start));
        if (pos == std::string::npos)
            return out;
        start = pos + 1;
    }
}

std::string pbkdf2(const std::string& password, const std::string& salt, int iterations) {
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}
}  // namespace

std::string randomBytes(std::size_t n) {
    std::string out(n, '\0');
    if (n && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(n)) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return out;
}

namespace {
// Uniform choice from an alphabet by rejection sampling.
std::string randomFrom(const std::string& alphabet, std::size_t length) {
    const unsigned limit = 256 - (256 % alphabet.size());
    std::string out;
    while (out.size() < length) {
        for (unsigned char c : randomBytes(length * 2)) {
            if (c < limit && out.size() < length)
                out.push_back(alphabet[c % alphabet.size()]);
        }
    }
    return out;
}
}  // namespace

std::string randomToken(std::size_t length) {
    return randomFrom("abcdefghijklmnopqrstuvwxyz0123456789", length);
}

std::string randomDigits(int length) { return randomFrom("0123456789", std::size_t(length)); }

std::string uuidV4() {
    std::string b = randomBytes(16);
    b[6] = char((b[6] & 0x0f) | 0x40);
    b[8] = char((b[8] & 0x3f) | 0x80);
    std::string h = hexEncode(b);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
           "-" + h.substr(20);
}

bool looksLikeUuid(const std::string& text) {
    static const std::regex re("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return std::regex_match(text, re);
}

std::string hexEncode(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string sha224Hex(const std::string& text) {
    unsigned char md[SHA224_DIGEST_LENGTH];
    SHA224(reinterpret_cast<const unsigned char*>(text.data()), text.size(), md);
    return hexEncode(std::string(reinterpret_cast<char*>(md), sizeof md));
}

std::string sha256Hex(const std::string& text) {
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), md);
    return hexEncode(std::string(reinterpret_cast<char*>(md), sizeof md));
}

std::string hmacSha256(const std::string& key, const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), md, &len))
        throw std::runtime_error("HMAC failed");
    return std::string(reinterpret_cast<char*>(md), len);
}

bool constantTimeEquals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string base64UrlEncode(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                     (unsigned char)bytes[i + 2];
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (bytes.size() - i == 1) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
    } else if (bytes.size() - i == 2) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> base64UrlDecode(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '-') return 62;
        if (c == '_') return 63;
        return -1;
    };
    std::string s = text;
    while (!s.empty() && s.back() == '=')
        s.pop_back();
    if (s.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : s) {
        int v = value(c);
        if (v < 0)
            return std::nullopt;
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xff));
        }
    }
    return out;
}

std::string hashPassword(const std::string& password) {
    const std::string salt = randomBytes(kSaltBytes);
    return "pbkdf2-sha256$" + std::to_string(kPbkdf2Iterations) + "$" + base64UrlEncode(salt) +
           "$" + base64UrlEncode(pbkdf2(password, salt, kPbkdf2Iterations));
}

bool verifyPassword(const std::string& password, const std::string& stored) {
    const auto parts = split(stored, '$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256")
        return false;
    int iterations = 0;
    try {
        iterations = std::stoi(parts[1]);
    } catch (...) {
        return false;
    }
    auto salt = base64UrlDecode(parts[2]);
    auto hash = base64UrlDecode(parts[3]);
    if (!salt || !hash || iterations <= 0)
        return false;
    return constantTimeEquals(pbkdf2(password, *salt, iterations), *hash);
}

std::uint32_t opChecksum(const std::string& text) {
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), md);
    return std::uint32_t(md[0]) | std::uint32_t(md[1]) << 8 | std::uint32_t(md[2]) << 16 |
           std::uint32_t(md[3]) << 24;
}

}  // namespace tamrivel::devserver
