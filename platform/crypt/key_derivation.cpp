#include "platform/crypt/crypt_internal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tamrivel::crypt::detail {

SecretBytes::SecretBytes(const void* data, std::size_t size)
    : m_bytes(static_cast<const unsigned char*>(data),
              static_cast<const unsigned char*>(data) + size) {}

SecretBytes::~SecretBytes() { wipe(); }

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) {
    other.m_bytes.clear();
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        wipe();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

void SecretBytes::wipe() {
    if (!m_bytes.empty()) OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

KeyMaterial::~KeyMaterial() {
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(hmacKey.data(), hmacKey.size());
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::atomic<std::uint64_t> g_derivations{0};

void pbkdf2(const unsigned char* pass, std::size_t passLen, const unsigned char* salt,
            int iterations, unsigned char* out) {
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(pass), static_cast<int>(passLen), salt,
                          kSaltSize, iterations, EVP_sha512(), kKeySize, out) != 1)
        throw std::runtime_error("key derivation failed");
}

// The cache is looked up by an HMAC of (kind, key, salt) under a random per-process
// key, so that it holds no copy of any passphrase.
using Tag = std::array<unsigned char, 32>;

struct CacheEntry {
    std::once_flag once;
    std::shared_ptr<const KeyMaterial> keys;
};

struct KeyCache {
    std::mutex mutex;
    std::map<Tag, std::shared_ptr<CacheEntry>> entries;
    std::deque<Tag> order;  // oldest first
    unsigned char tagKey[32];
    KeyCache() {
        if (RAND_bytes(tagKey, sizeof tagKey) != 1) throw std::runtime_error("no random bytes");
    }
    ~KeyCache() { OPENSSL_cleanse(tagKey, sizeof tagKey); }
};

constexpr std::size_t kMaxCachedKeys = 16;

KeyCache& cache() {
    static KeyCache c;
    return c;
}

Tag tagOf(const KeyCache& c, const KeySpec& spec, const Salt& salt) {
    std::vector<unsigned char> input;
    input.reserve(1 + spec.secret.size() + 2 * kSaltSize);
    input.push_back(static_cast<unsigned char>(spec.kind));
    input.insert(input.end(), spec.secret.data(), spec.secret.data() + spec.secret.size());
    input.insert(input.end(), salt.begin(), salt.end());
    Tag tag{};
    unsigned int len = 0;
    HMAC(EVP_sha256(), c.tagKey, sizeof c.tagKey, input.data(), input.size(), tag.data(), &len);
    OPENSSL_cleanse(input.data(), input.size());
    return tag;
}

}  // namespace

KeySpec parseKeyText(std::string_view text) {
    KeySpec spec;
    const std::size_t n = text.size();
    const bool blobForm = n >= 5 && (text[0] == 'x' || text[0] == 'X') && text[1] == '\'' &&
                          text[n - 1] == '\'' && (n - 3) % 2 == 0;
    const std::size_t hexDigits = blobForm ? n - 3 : 0;
    bool allHex = blobForm;
    for (std::size_t i = 2; allHex && i < n - 1; ++i) allHex = hexValue(text[i]) >= 0;
    if (allHex && (hexDigits == 2 * kKeySize || hexDigits == 2 * (kKeySize + kSaltSize))) {
        unsigned char raw[kKeySize + kSaltSize];
        for (std::size_t i = 0; i < hexDigits / 2; ++i)
            raw[i] = static_cast<unsigned char>(hexValue(text[2 + 2 * i]) * 16 +
                                                hexValue(text[3 + 2 * i]));
        spec.secret = SecretBytes(raw, kKeySize);
        if (hexDigits == 2 * (kKeySize + kSaltSize)) {
            spec.kind = KeySpec::Kind::RawKeyWithSalt;
            std::copy(raw + kKeySize, raw + kKeySize + kSaltSize, spec.salt.begin());
        } else {
            spec.kind = KeySpec::Kind::RawKey;
        }
        OPENSSL_cleanse(raw, sizeof raw);
        return spec;
    }
    spec.kind = KeySpec::Kind::Passphrase;
    spec.secret = SecretBytes(text.data(), text.size());
    return spec;
}

std::unique_ptr<KeyMaterial> deriveKeys(const KeySpec& spec, const Salt& salt) {
    auto keys = std::make_unique<KeyMaterial>();
    if (spec.kind == KeySpec::Kind::Passphrase) {
        pbkdf2(spec.secret.data(), spec.secret.size(), salt.data(), kKdfIterations,
               keys->key.data());
    } else {
        std::copy(spec.secret.data(), spec.secret.data() + kKeySize, keys->key.begin());
    }
    Salt hmacSalt;
    for (int i = 0; i < kSaltSize; ++i) hmacSalt[i] = salt[i] ^ kHmacSaltMask;
    pbkdf2(keys->key.data(), kKeySize, hmacSalt.data(), kHmacKdfIterations, keys->hmacKey.data());
    ++g_derivations;
    return keys;
}

std::shared_ptr<const KeyMaterial> cachedKeys(const KeySpec& spec, const Salt& salt) {
    KeyCache& c = cache();
    const Tag tag = tagOf(c, spec, salt);
    std::shared_ptr<CacheEntry> entry;
    {
        std::lock_guard lock(c.mutex);
        auto it = c.entries.find(tag);
        if (it != c.entries.end()) {
            entry = it->second;
        } else {
            entry = std::make_shared<CacheEntry>();
            c.entries.emplace(tag, entry);
            c.order.push_back(tag);
            while (c.order.size() > kMaxCachedKeys) {
                c.entries.erase(c.order.front());
                c.order.pop_front();
            }
        }
    }
    // Concurrent first uses of one key wait for a single derivation.
    std::call_once(entry->once, [&] { entry->keys = deriveKeys(spec, salt); });
    return entry->keys;
}

std::uint64_t derivationCount() { return g_derivations.load(); }

void clearKeyCache() {
    KeyCache& c = cache();
    std::lock_guard lock(c.mutex);
    c.entries.clear();
    c.order.clear();
}

}  // namespace tamrivel::crypt::detail
