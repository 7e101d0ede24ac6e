#include "crypt_test_support.h"

#include "harness/test_env.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cstring>
#include <stdexcept>

namespace tamrivel::crypt::test {

QString copyFixture(const QString& name, const QString& dir) {
    const QString source = QDir(tamrivel::test::fixturesDir()).filePath("sqlcipher4/" + name);
    const QString target = QDir(dir).filePath(name);
    QFile::remove(target);
    if (!QFile::copy(source, target)) throw std::runtime_error("cannot copy " + source.toStdString());
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void flipByte(const QString& path, qint64 offset) {
    QByteArray bytes = readFile(path);
    if (offset >= bytes.size()) throw std::runtime_error("offset past the end");
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x01);
    writeFile(path, bytes);
}

QByteArray sha256Of(const QString& path) {
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
}

std::string randomRawKey() {
    unsigned char key[32];
    RAND_bytes(key, sizeof key);
    return "x'" + QByteArray(reinterpret_cast<char*>(key), sizeof key).toHex().toStdString() + "'";
}

std::vector<std::string> rows(sqlite3* db, const std::string& sql, int* rc) {
    std::vector<std::string> out;
    const char* tail = sql.c_str();
    int result = SQLITE_OK;
    while (result == SQLITE_OK && tail && *tail) {
        sqlite3_stmt* stmt = nullptr;
        result = sqlite3_prepare_v2(db, tail, -1, &stmt, &tail);
        if (result != SQLITE_OK || !stmt) break;
        int step;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (i) line += '|';
                if (const auto* t = sqlite3_column_text(stmt, i)) line += reinterpret_cast<const char*>(t);
            }
            out.push_back(line);
        }
        result = step == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        sqlite3_finalize(stmt);
    }
    if (rc) *rc = result;
    return out;
}

namespace {

constexpr int kPage = 4096;
constexpr int kIv = 16;
constexpr int kMac = 64;
constexpr int kUsable = kPage - kIv - kMac;

bool deriveKeys(const std::string& keyText, const unsigned char* salt, unsigned char* key,
                unsigned char* hmacKey) {
    if (keyText.size() == 67 && keyText.rfind("x'", 0) == 0) {
        const QByteArray raw = QByteArray::fromHex(QByteArray::fromStdString(keyText.substr(2, 64)));
        std::memcpy(key, raw.constData(), 32);
    } else if (PKCS5_PBKDF2_HMAC(keyText.data(), static_cast<int>(keyText.size()), salt, 16, 256000,
                                 EVP_sha512(), 32, key) != 1) {
        return false;
    }
    unsigned char macSalt[16];
    for (int i = 0; i < 16; ++i) macSalt[i] = salt[i] ^ 0x3a;
    return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(key), 32, macSalt, 16, 2, EVP_sha512(),
                             32, hmacKey) == 1;
}

}  // namespace

Decoded decodeFile(const QString& path, const std::string& keyText) {
    Decoded d;
    const QByteArray file = readFile(path);
    if (file.isEmpty() || file.size() % kPage != 0) {
        d.error = "file size " + std::to_string(file.size()) + " is not a whole number of pages";
        return d;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
    d.salt = file.left(16);
    unsigned char key[32], hmacKey[32];
    if (!deriveKeys(keyText, bytes, key, hmacKey)) {
        d.error = "key derivation failed";
        return d;
    }
    d.pages = static_cast<int>(file.size() / kPage);
    d.plain.resize(file.size());
    auto* plain = reinterpret_cast<unsigned char*>(d.plain.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (int i = 0; i < d.pages; ++i) {
        const std::uint32_t pgno = static_cast<std::uint32_t>(i + 1);
        const unsigned char* page = bytes + static_cast<qint64>(i) * kPage;
        unsigned char* out = plain + static_cast<qint64>(i) * kPage;
        const int start = pgno == 1 ? 16 : 0;
        // HMAC-SHA512 over ciphertext || IV || little-endian page number.
        QByteArray macInput(reinterpret_cast<const char*>(page + start), kUsable + kIv - start);
        const char le[4] = {char(pgno & 0xff), char((pgno >> 8) & 0xff), char((pgno >> 16) & 0xff),
                            char(pgno >> 24)};
        macInput.append(le, 4);
        unsigned char mac[kMac];
        unsigned int macLen = 0;
        HMAC(EVP_sha512(), hmacKey, 32, reinterpret_cast<const unsigned char*>(macInput.constData()),
             static_cast<size_t>(macInput.size()), mac, &macLen);
        if (macLen != kMac || CRYPTO_memcmp(mac, page + kUsable + kIv, kMac) != 0) {
            d.error = "HMAC of page " + std::to_string(pgno) + " does not verify";
            EVP_CIPHER_CTX_free(ctx);
            return d;
        }
        int len = 0, fin = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, page + kUsable);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_DecryptUpdate(ctx, out + start, &len, page + start, kUsable - start);
        EVP_DecryptFinal_ex(ctx, out + start + len, &fin);
        std::memset(out + kUsable, 0, kIv + kMac);
        if (pgno == 1) std::memcpy(out, "SQLite format 3", 16);
    }
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(hmacKey, sizeof hmacKey);
    d.ok = true;
    return d;
}

}  // namespace tamrivel::crypt::test
