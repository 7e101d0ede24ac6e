#pragma once

// The SQLCipher 4 transform of one page: AES-256-CBC over the usable bytes (page 1
// from byte 16, after the salt), a fresh random IV and an HMAC-SHA512 over
// ciphertext || IV || page number (4 bytes little-endian) in the 80 reserve bytes.

#include "platform/crypt/crypt_internal.h"

#include <cstddef>
#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_mac_ctx_st EVP_MAC_CTX;

namespace tamrivel::crypt::detail {

class PageCipher {
public:
    explicit PageCipher(const KeyMaterial& keys);
    ~PageCipher();
    PageCipher(const PageCipher&) = delete;
    PageCipher& operator=(const PageCipher&) = delete;

    // Encrypts the plaintext page `in` into `out` (both kPageSize bytes, distinct);
    // page 1 gets `salt` in its first 16 bytes. False if OpenSSL fails.
    bool encrypt(std::uint32_t pgno, const unsigned char* in, unsigned char* out, const Salt& salt);

    // Authenticates the stored page `in` and decrypts it into `out` (may equal `in`);
    // page 1 gets the SQLite magic back in its first 16 bytes, the reserve reads as
    // zeros. On failure `out` is zeroed and false returned.
    bool decrypt(std::uint32_t pgno, const unsigned char* in, unsigned char* out);

    // Authenticates without decrypting.
    bool verify(std::uint32_t pgno, const unsigned char* in);

private:
    void release();
    bool mac(std::uint32_t pgno, const unsigned char* in, unsigned char* out);

    bool nextIv(unsigned char* iv);

    EVP_CIPHER_CTX* m_enc = nullptr;
    EVP_CIPHER_CTX* m_dec = nullptr;
    EVP_MAC_CTX* m_mac = nullptr;
    // Random bytes for IVs, fetched in bulk: one call per page costs as much as
    // the HMAC.
    unsigned char m_ivPool[1024];
    std::size_t m_ivUsed = sizeof m_ivPool;
};

}  // namespace tamrivel::crypt::detail
