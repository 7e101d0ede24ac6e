#include "platform/crypt/page_cipher.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>

namespace tamrivel::crypt::detail {

namespace {

constexpr int kUsable = kPageSize - kReserve;  // 4016
constexpr unsigned char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', 0};

// Where the encrypted part of a page starts: page 1 keeps the salt in front.
constexpr int startOf(std::uint32_t pgno) { return pgno == 1 ? kSaltSize : 0; }

EVP_MAC* hmacAlgorithm() {
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

}  // namespace

PageCipher::PageCipher(const KeyMaterial& keys) {
    m_enc = EVP_CIPHER_CTX_new();
    m_dec = EVP_CIPHER_CTX_new();
    EVP_MAC* alg = hmacAlgorithm();
    m_mac = alg ? EVP_MAC_CTX_new(alg) : nullptr;
    char digest[] = "SHA512";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    if (!m_enc || !m_dec || !m_mac ||
        EVP_EncryptInit_ex(m_enc, EVP_aes_256_cbc(), nullptr, keys.key.data(), nullptr) != 1 ||
        EVP_DecryptInit_ex(m_dec, EVP_aes_256_cbc(), nullptr, keys.key.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(m_enc, 0) != 1 || EVP_CIPHER_CTX_set_padding(m_dec, 0) != 1 ||
        EVP_MAC_init(m_mac, keys.hmacKey.data(), keys.hmacKey.size(), params) != 1) {
        release();
        throw std::runtime_error("cannot set up the page cipher");
    }
}

PageCipher::~PageCipher() { release(); }

void PageCipher::release() {
    // The contexts wipe their key schedules when freed.
    EVP_CIPHER_CTX_free(m_enc);
    EVP_CIPHER_CTX_free(m_dec);
    EVP_MAC_CTX_free(m_mac);
    m_enc = m_dec = nullptr;
    m_mac = nullptr;
}

bool PageCipher::mac(std::uint32_t pgno, const unsigned char* in, unsigned char* out) {
    const int start = startOf(pgno);
    const unsigned char le[4] = {static_cast<unsigned char>(pgno), static_cast<unsigned char>(pgno >> 8),
                                 static_cast<unsigned char>(pgno >> 16),
                                 static_cast<unsigned char>(pgno >> 24)};
    std::size_t len = 0;
    // A null key restarts the HMAC with the key already set.
    return EVP_MAC_init(m_mac, nullptr, 0, nullptr) == 1 &&
           EVP_MAC_update(m_mac, in + start, kUsable + kIvSize - start) == 1 &&
           EVP_MAC_update(m_mac, le, sizeof le) == 1 &&
           EVP_MAC_final(m_mac, out, &len, kMacSize) == 1 && len == kMacSize;
}

bool PageCipher::nextIv(unsigned char* iv) {
    if (m_ivUsed + kIvSize > sizeof m_ivPool) {
        if (RAND_bytes(m_ivPool, sizeof m_ivPool) != 1) return false;
        m_ivUsed = 0;
    }
    std::memcpy(iv, m_ivPool + m_ivUsed, kIvSize);
    OPENSSL_cleanse(m_ivPool + m_ivUsed, kIvSize);  // each IV is used once
    m_ivUsed += kIvSize;
    return true;
}

bool PageCipher::encrypt(std::uint32_t pgno, const unsigned char* in, unsigned char* out,
                         const Salt& salt) {
    const int start = startOf(pgno);
    unsigned char* iv = out + kUsable;
    int len = 0;
    if (!nextIv(iv)) return false;
    if (EVP_EncryptInit_ex(m_enc, nullptr, nullptr, nullptr, iv) != 1 ||
        EVP_CIPHER_CTX_set_padding(m_enc, 0) != 1 ||
        EVP_EncryptUpdate(m_enc, out + start, &len, in + start, kUsable - start) != 1 ||
        len != kUsable - start)
        return false;
    if (pgno == 1) std::memcpy(out, salt.data(), kSaltSize);
    return mac(pgno, out, out + kUsable + kIvSize);
}

bool PageCipher::verify(std::uint32_t pgno, const unsigned char* in) {
    unsigned char expected[kMacSize];
    const bool ok = mac(pgno, in, expected) &&
                    CRYPTO_memcmp(expected, in + kUsable + kIvSize, kMacSize) == 0;
    OPENSSL_cleanse(expected, sizeof expected);
    return ok;
}

bool PageCipher::decrypt(std::uint32_t pgno, const unsigned char* in, unsigned char* out) {
    const int start = startOf(pgno);
    int len = 0;
    unsigned char iv[kIvSize];
    std::memcpy(iv, in + kUsable, kIvSize);
    const bool ok = verify(pgno, in) &&
                    EVP_DecryptInit_ex(m_dec, nullptr, nullptr, nullptr, iv) == 1 &&
                    EVP_CIPHER_CTX_set_padding(m_dec, 0) == 1 &&
                    EVP_DecryptUpdate(m_dec, out + start, &len, in + start, kUsable - start) == 1 &&
                    len == kUsable - start;
    if (!ok) {
        std::memset(out, 0, kPageSize);
        return false;
    }
    // SQLite never writes the reserve but checksums it in WAL frames: it must read
    // back exactly as it was handed over, so it always reads as zeros.
    std::memset(out + kUsable, 0, kReserve);
    if (pgno == 1) std::memcpy(out, kMagic, sizeof kMagic);
    return true;
}

}  // namespace tamrivel::crypt::detail
