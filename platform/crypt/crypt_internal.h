#pragma once

// Internals of the codec shared by its sources, its tests and its benchmark.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tamrivel::crypt::detail {

// SQLCipher 4 defaults.
inline constexpr int kPageSize = 4096;
inline constexpr int kSaltSize = 16;
inline constexpr int kKeySize = 32;
inline constexpr int kIvSize = 16;
inline constexpr int kMacSize = 64;
inline constexpr int kReserve = kIvSize + kMacSize;  // 80
inline constexpr int kKdfIterations = 256000;
inline constexpr int kHmacKdfIterations = 2;
inline constexpr unsigned char kHmacSaltMask = 0x3a;

using Salt = std::array<unsigned char, kSaltSize>;

// Bytes that are wiped when freed.
class SecretBytes {
public:
    SecretBytes() = default;
    SecretBytes(const void* data, std::size_t size);
    ~SecretBytes();
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;

    const unsigned char* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    void wipe();

private:
    std::vector<unsigned char> m_bytes;
};

// The AES key and the HMAC key of one (key, salt) pair; wiped when freed.
struct KeyMaterial {
    std::array<unsigned char, kKeySize> key{};
    std::array<unsigned char, kKeySize> hmacKey{};
    KeyMaterial() = default;
    ~KeyMaterial();
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;
};

// What a key text means: a passphrase, or (blob form x'...') a raw 32-byte key,
// optionally followed by the file's 16-byte salt.
struct KeySpec {
    enum class Kind { Passphrase, RawKey, RawKeyWithSalt };
    Kind kind = Kind::Passphrase;
    SecretBytes secret;  // passphrase bytes, or the 32 key bytes
    Salt salt{};         // RawKeyWithSalt only
};
KeySpec parseKeyText(std::string_view text);

// Derives both keys for `salt`, uncached. Counts as one derivation.
std::unique_ptr<KeyMaterial> deriveKeys(const KeySpec& spec, const Salt& salt);

// The same, cached per (key, salt) for the life of the process, so that a pool of
// connections to one file pays a single derivation.
std::shared_ptr<const KeyMaterial> cachedKeys(const KeySpec& spec, const Salt& salt);

// Number of derivations run so far in this process (tests and benchmark).
std::uint64_t derivationCount();
// Forgets every cached key (benchmark).
void clearKeyCache();

// File-control opcode that hands key bytes straight to the codec, keeping them out
// of SQL text (which SQLite copies and frees without wiping).
inline constexpr int kFcntlSetKey = 0x54720001;
struct KeyArgument {
    const char* data;
    std::size_t size;
};

}  // namespace tamrivel::crypt::detail
