#include "platform/crypt/crypt.h"
#include "platform/crypt/crypt_internal.h"
#include "platform/crypt/page_cipher.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

namespace tamrivel::crypt {

namespace {

using namespace detail;

constexpr int kWalHeader = 32;
constexpr int kFrameHeader = 24;
constexpr int kFrameSize = kFrameHeader + kPageSize;

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// Key state of one opened database file (one connection's main or attached file).
// Its journal and WAL use it too.
struct Codec {
    std::optional<KeySpec> pending;  // the key text until keys are derived
    bool keyed = false;
    bool saltKnown = false;
    Salt salt{};
    std::shared_ptr<const KeyMaterial> keys;
    std::optional<PageCipher> cipher;
    bool keyUsed = false;  // a page opened or written with this key: it stays
    unsigned char page[kPageSize];  // scratch for encrypting and partial reads

    Codec() = default;
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;
    ~Codec() { OPENSSL_cleanse(page, sizeof page); }

    void setKey(const char* data, std::size_t size) {
        // As in SQLCipher: once the key has opened a page it stays.
        if (keyUsed) return;
        pending = parseKeyText(std::string_view(data, size));
        keyed = true;
        saltKnown = false;
        cipher.reset();
        keys.reset();
    }
};

enum class Kind { MainDb, Journal, Wal, Plain };

struct CryptFile {
    sqlite3_file base;
    sqlite3_file* real = nullptr;
    Kind kind = Kind::Plain;
    CryptFile* mainFile = nullptr;  // journal and WAL: their database
    Codec* codec = nullptr;
    std::optional<Codec> ownCodec;  // main database only
    // Journal and WAL: the last page number written or read in a record or frame
    // header, and where, so a page image need not re-read it.
    sqlite3_int64 headerOffset = -1;
    std::uint32_t headerPgno = 0;
    unsigned char* frame = nullptr;  // WAL scratch, kFrameSize bytes
};

sqlite3_vfs g_vfs;
sqlite3_vfs* g_root = nullptr;
sqlite3_io_methods g_methods;
std::once_flag g_registerOnce;

CryptFile* asCrypt(sqlite3_file* f) { return reinterpret_cast<CryptFile*>(f); }

int realRead(CryptFile* f, void* buf, int amt, sqlite3_int64 off) {
    return f->real->pMethods->xRead(f->real, buf, amt, off);
}

int realWrite(CryptFile* f, const void* buf, int amt, sqlite3_int64 off) {
    return f->real->pMethods->xWrite(f->real, buf, amt, off);
}

// Main database file of `f` (itself for the main file).
CryptFile* databaseOf(CryptFile* f) { return f->kind == Kind::MainDb ? f : f->mainFile; }

// Makes the cipher ready. The salt is taken from the key (96-hex raw key), else from
// the database file; a file without one gets a fresh salt, but only when a page is
// written (forWrite), so that a connection keyed before another one created the file
// still picks up that file's salt.
int ensureCipher(CryptFile* f, bool forWrite) {
    CryptFile* db = databaseOf(f);
    Codec& c = *db->codec;
    if (c.cipher) return SQLITE_OK;
    if (!c.keyed || !c.pending) {
        sqlite3_log(SQLITE_AUTH, "%s: no key set for this database", kVfsName);
        return forWrite ? SQLITE_IOERR_WRITE : SQLITE_NOTADB;
    }
    if (!c.saltKnown) {
        if (c.pending->kind == KeySpec::Kind::RawKeyWithSalt) {
            c.salt = c.pending->salt;
        } else {
            const int rc = realRead(db, c.salt.data(), kSaltSize, 0);
            if (rc == SQLITE_IOERR_SHORT_READ) {
                if (!forWrite) return SQLITE_NOTADB;
                if (RAND_bytes(c.salt.data(), kSaltSize) != 1) return SQLITE_IOERR_WRITE;
            } else if (rc != SQLITE_OK) {
                return rc;
            }
        }
        c.saltKnown = true;
    }
    try {
        c.keys = cachedKeys(*c.pending, c.salt);
        c.cipher.emplace(*c.keys);
    } catch (const std::exception&) {
        c.keys.reset();
        return SQLITE_NOMEM;
    }
    c.pending.reset();  // wiped: the derived keys are all that is needed from now on
    return SQLITE_OK;
}

int corruptionCode(std::uint32_t pgno) { return pgno == 1 ? SQLITE_NOTADB : SQLITE_CORRUPT; }

// Reads, authenticates and decrypts one whole page of the database file into `out`.
int readDbPage(CryptFile* db, unsigned char* out, sqlite3_int64 off) {
    const auto pgno = static_cast<std::uint32_t>(off / kPageSize + 1);
    int rc = realRead(db, out, kPageSize, off);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        std::memset(out, 0, kPageSize);
        if (db->real->pMethods->xFileSize(db->real, &size) != SQLITE_OK || size > off)
            return corruptionCode(pgno);  // a page cut short cannot be authenticated
        return SQLITE_IOERR_SHORT_READ;   // past the end: zeros, as SQLite expects
    }
    if (rc != SQLITE_OK) return rc;
    rc = ensureCipher(db, false);
    if (rc != SQLITE_OK) {
        std::memset(out, 0, kPageSize);
        return rc;
    }
    if (!db->codec->cipher->decrypt(pgno, out, out)) return corruptionCode(pgno);
    db->codec->keyUsed = true;
    return SQLITE_OK;
}

// The header SQLite reads while opening, before any key can be set: page size 4096,
// reserve 80. A new file thereby gets the format's reserve without further calls.
void syntheticHeader(unsigned char* buf, int amt) {
    unsigned char header[100] = {};
    header[16] = kPageSize >> 8;
    header[17] = 0;
    header[20] = kReserve;
    std::memcpy(buf, header, static_cast<std::size_t>(amt));
}

int mainRead(CryptFile* f, void* vbuf, int amt, sqlite3_int64 off) {
    auto* buf = static_cast<unsigned char*>(vbuf);
    Codec& c = *f->codec;
    if (!c.keyed && off == 0 && amt <= 100) {
        syntheticHeader(buf, amt);
        return SQLITE_OK;
    }
    if (amt == kPageSize && off % kPageSize == 0) return readDbPage(f, buf, off);
    // Partial reads (the header, the change counter) are served from whole pages.
    int result = SQLITE_OK;
    while (amt > 0) {
        const sqlite3_int64 pageOff = off - off % kPageSize;
        const int inPage = static_cast<int>(off - pageOff);
        const int n = std::min(amt, kPageSize - inPage);
        const int rc = readDbPage(f, c.page, pageOff);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            result = rc;
        } else if (rc != SQLITE_OK) {
            std::memset(vbuf, 0, static_cast<std::size_t>(n));
            return rc;
        }
        std::memcpy(buf, c.page + inPage, static_cast<std::size_t>(n));
        buf += n;
        off += n;
        amt -= n;
    }
    return result;
}

bool pageOneHeaderOk(const unsigned char* page) {
    return page[16] == (kPageSize >> 8) && page[17] == 0 && page[20] == kReserve;
}

// Encrypts a page image into the codec's scratch buffer.
int encryptPage(CryptFile* f, std::uint32_t pgno, const void* plain, int errorCode) {
    CryptFile* db = databaseOf(f);
    int rc = ensureCipher(db, true);
    if (rc != SQLITE_OK) return rc;
    const auto* in = static_cast<const unsigned char*>(plain);
    // Without the format's page size and reserve the last 80 bytes of every page
    // would be live data: refuse before anything is written.
    if (pgno == 1 && !pageOneHeaderOk(in)) {
        sqlite3_log(errorCode, "%s: page 1 must have page size 4096 and 80 reserve bytes",
                    kVfsName);
        return errorCode;
    }
    Codec& c = *db->codec;
    if (!c.cipher->encrypt(pgno, in, c.page, c.salt)) return errorCode;
    c.keyUsed = true;  // pages under this key are on their way to disk: no switching now
    return SQLITE_OK;
}

int mainWrite(CryptFile* f, const void* buf, int amt, sqlite3_int64 off) {
    if (amt != kPageSize || off % kPageSize != 0) return SQLITE_IOERR_WRITE;
    const int rc = encryptPage(f, static_cast<std::uint32_t>(off / kPageSize + 1), buf,
                               SQLITE_IOERR_WRITE);
    if (rc != SQLITE_OK) return rc;
    return realWrite(f, f->codec->page, kPageSize, off);
}

// Rollback journal: records are pgno (4, big-endian) || page || checksum (4) after a
// sector-aligned header, so page images sit at offsets = 4 (mod 8) and nothing else
// of page size does.
bool isJournalPage(int amt, sqlite3_int64 off) { return amt == kPageSize && off % 8 == 4; }

int pgnoBefore(CryptFile* f, sqlite3_int64 pgnoOff, std::uint32_t* pgno) {
    if (f->headerOffset == pgnoOff) {
        *pgno = f->headerPgno;
        return SQLITE_OK;
    }
    unsigned char b[4];
    const int rc = realRead(f, b, 4, pgnoOff);
    if (rc != SQLITE_OK) return rc;
    *pgno = bigEndian32(b);
    return SQLITE_OK;
}

int journalRead(CryptFile* f, void* vbuf, int amt, sqlite3_int64 off) {
    auto* buf = static_cast<unsigned char*>(vbuf);
    if (!isJournalPage(amt, off)) {
        const int rc = realRead(f, buf, amt, off);
        if (rc == SQLITE_OK && amt == 4) {
            f->headerOffset = off;
            f->headerPgno = bigEndian32(buf);
        }
        return rc;
    }
    std::uint32_t pgno = 0;
    int rc = pgnoBefore(f, off - 4, &pgno);
    if (rc != SQLITE_OK) return rc;
    rc = realRead(f, buf, amt, off);
    if (rc != SQLITE_OK) return rc;
    rc = ensureCipher(f, false);
    if (rc != SQLITE_OK) return rc;
    // An image that does not authenticate is an error, never replayed: a wrong key
    // must not roll a hot journal back with garbage, nor discard it.
    if (!databaseOf(f)->codec->cipher->decrypt(pgno, buf, buf)) return SQLITE_IOERR_DATA;
    return SQLITE_OK;
}

int journalWrite(CryptFile* f, const void* buf, int amt, sqlite3_int64 off) {
    if (!isJournalPage(amt, off)) {
        if (amt == 4) {
            f->headerOffset = off;
            f->headerPgno = bigEndian32(static_cast<const unsigned char*>(buf));
        }
        return realWrite(f, buf, amt, off);
    }
    std::uint32_t pgno = 0;
    int rc = pgnoBefore(f, off - 4, &pgno);
    if (rc != SQLITE_OK) return rc;
    rc = encryptPage(f, pgno, buf, SQLITE_IOERR_WRITE);
    if (rc != SQLITE_OK) return rc;
    return realWrite(f, databaseOf(f)->codec->page, kPageSize, off);
}

// WAL: a 32-byte header, then frames of a 24-byte header (pgno first) and a page.
bool isFrameStart(sqlite3_int64 off) {
    return off >= kWalHeader && (off - kWalHeader) % kFrameSize == 0;
}
bool isFramePage(sqlite3_int64 off) { return isFrameStart(off - kFrameHeader); }

// Before the WAL is read for recovery, the key is checked against page 1 of the
// database file, or else the WAL's first frame. A WAL read with a wrong key must
// fail: read as torn frames it would make recovery drop committed transactions.
int ensureKeyVerified(CryptFile* wal) {
    CryptFile* db = wal->mainFile;
    Codec& c = *db->codec;
    if (c.keyUsed) return SQLITE_OK;
    const int rc = readDbPage(db, wal->frame, 0);
    if (rc == SQLITE_OK) return SQLITE_OK;
    if (rc != SQLITE_NOTADB && rc != SQLITE_IOERR_SHORT_READ) return rc;
    if (realRead(wal, wal->frame, kFrameSize, kWalHeader) == SQLITE_OK && ensureCipher(db, false) == SQLITE_OK) {
        const std::uint32_t pgno = bigEndian32(wal->frame);
        if (pgno != 0 && c.cipher->verify(pgno, wal->frame + kFrameHeader)) {
            c.keyUsed = true;
            return SQLITE_OK;
        }
    }
    return SQLITE_NOTADB;
}

int walRead(CryptFile* f, void* vbuf, int amt, sqlite3_int64 off) {
    auto* buf = static_cast<unsigned char*>(vbuf);
    if (amt == kPageSize && isFramePage(off)) {
        // A page of a frame recovery has accepted.
        int rc = ensureKeyVerified(f);
        if (rc != SQLITE_OK) return rc;
        rc = realRead(f, f->frame, kFrameSize, off - kFrameHeader);
        if (rc != SQLITE_OK) {
            std::memcpy(buf, f->frame + kFrameHeader, kPageSize);
            return rc;
        }
        rc = ensureCipher(f, false);
        if (rc != SQLITE_OK) return rc;
        const std::uint32_t pgno = bigEndian32(f->frame);
        if (!databaseOf(f)->codec->cipher->decrypt(pgno, f->frame + kFrameHeader, buf))
            return corruptionCode(pgno);
        return SQLITE_OK;
    }
    if (amt == kFrameSize && isFrameStart(off)) {
        // Recovery reads header and page in one call.
        int rc = ensureKeyVerified(f);
        if (rc != SQLITE_OK) return rc;
        rc = realRead(f, buf, amt, off);
        if (rc != SQLITE_OK) return rc;
        const std::uint32_t pgno = bigEndian32(buf);
        if (pgno == 0) return SQLITE_OK;  // not a frame; recovery rejects it
        rc = ensureCipher(f, false);
        if (rc != SQLITE_OK) return rc;
        // With the key verified, a frame that does not authenticate is a torn write:
        // zeros fail the frame checksum and recovery stops there, as in plain SQLite.
        databaseOf(f)->codec->cipher->decrypt(pgno, buf + kFrameHeader, buf + kFrameHeader);
        return SQLITE_OK;
    }
    return realRead(f, buf, amt, off);
}

int walWrite(CryptFile* f, const void* buf, int amt, sqlite3_int64 off) {
    if (off == 0 && amt == kWalHeader) return realWrite(f, buf, amt, off);
    if (amt == kFrameHeader && isFrameStart(off)) {
        f->headerOffset = off;
        f->headerPgno = bigEndian32(static_cast<const unsigned char*>(buf));
        return realWrite(f, buf, amt, off);
    }
    if (amt == kPageSize && isFramePage(off)) {
        std::uint32_t pgno = 0;
        int rc = pgnoBefore(f, off - kFrameHeader, &pgno);
        if (rc != SQLITE_OK) return rc;
        rc = encryptPage(f, pgno, buf, SQLITE_IOERR_WRITE);
        if (rc != SQLITE_OK) return rc;
        return realWrite(f, databaseOf(f)->codec->page, kPageSize, off);
    }
    // Any other shape (a frame split at a sync point) would put plaintext on disk.
    sqlite3_log(SQLITE_IOERR_WRITE, "%s: unexpected WAL write of %d bytes", kVfsName, amt);
    return SQLITE_IOERR_WRITE;
}

// ---- io methods ----

int xClose(sqlite3_file* file) {
    CryptFile* f = asCrypt(file);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    if (f->frame) OPENSSL_cleanse(f->frame, kFrameSize);  // may hold a decrypted page
    delete[] f->frame;
    f->~CryptFile();
    return rc;
}

int xRead(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) {
    CryptFile* f = asCrypt(file);
    switch (f->kind) {
        case Kind::MainDb: return mainRead(f, buf, amt, off);
        case Kind::Journal: return journalRead(f, buf, amt, off);
        case Kind::Wal: return walRead(f, buf, amt, off);
        case Kind::Plain: break;
    }
    return realRead(f, buf, amt, off);
}

int xWrite(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
    CryptFile* f = asCrypt(file);
    switch (f->kind) {
        case Kind::MainDb: return mainWrite(f, buf, amt, off);
        case Kind::Journal: return journalWrite(f, buf, amt, off);
        case Kind::Wal: return walWrite(f, buf, amt, off);
        case Kind::Plain: break;
    }
    return realWrite(f, buf, amt, off);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xTruncate(r, size);
}

int xSync(sqlite3_file* file, int flags) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xSync(r, flags);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
    // Encrypted pages are as long as plain ones: sizes are the real file's.
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xFileSize(r, size);
}

int xLock(sqlite3_file* file, int level) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xLock(r, level);
}

int xUnlock(sqlite3_file* file, int level) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xUnlock(r, level);
}

int xCheckReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xCheckReservedLock(r, out);
}

bool pragmaIs(const char* name, const char* wanted) {
    return name && sqlite3_stricmp(name, wanted) == 0;
}

int xFileControl(sqlite3_file* file, int op, void* arg) {
    CryptFile* f = asCrypt(file);
    if (f->kind == Kind::MainDb) {
        if (op == kFcntlSetKey) {
            const auto* key = static_cast<const KeyArgument*>(arg);
            if (key->size == 0) return SQLITE_MISUSE;
            f->codec->setKey(key->data, key->size);
            return SQLITE_OK;
        }
        if (op == SQLITE_FCNTL_PRAGMA) {
            char** a = static_cast<char**>(arg);
            if (pragmaIs(a[1], "key") && a[2]) {
                // SQLCipher reads an empty key as "no encryption"; this codec has no
                // such mode, so refuse rather than encrypt with an empty passphrase.
                if (!*a[2]) {
                    a[0] = sqlite3_mprintf("an empty key is not allowed");
                    return SQLITE_ERROR;
                }
                f->codec->setKey(a[2], std::strlen(a[2]));
                a[0] = sqlite3_mprintf("ok");
                return SQLITE_OK;
            }
            // The VFS cannot read the page size of an encrypted file: it stays 4096.
            if (pragmaIs(a[1], "page_size") && a[2] && std::strtol(a[2], nullptr, 10) != kPageSize) {
                a[0] = sqlite3_mprintf("the page size of an encrypted database is fixed at %d",
                                       kPageSize);
                return SQLITE_ERROR;
            }
        }
    }
    const int rc = f->real->pMethods->xFileControl(f->real, op, arg);
    if (rc == SQLITE_OK && op == SQLITE_FCNTL_VFSNAME) {
        char** name = static_cast<char**>(arg);
        *name = sqlite3_mprintf("%s/%z", kVfsName, *name);
    }
    return rc;
}

int xSectorSize(sqlite3_file* file) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xSectorSize(r);
}

int xDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xDeviceCharacteristics(r);
}

int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** pp) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xShmMap(r, region, size, extend, pp);
}

int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xShmLock(r, offset, n, flags);
}

void xShmBarrier(sqlite3_file* file) {
    sqlite3_file* r = asCrypt(file)->real;
    r->pMethods->xShmBarrier(r);
}

int xShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* r = asCrypt(file)->real;
    return r->pMethods->xShmUnmap(r, deleteFlag);
}

// ---- vfs ----

constexpr int realFileOffset() {
    return static_cast<int>((sizeof(CryptFile) + 15) / 16 * 16);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    file->pMethods = nullptr;
    // Temporary files would be written in the clear; the codec's connections keep
    // them in memory (temp_store = MEMORY), so one showing up here is a mistake.
    if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                 SQLITE_OPEN_TRANSIENT_DB)) {
        sqlite3_log(SQLITE_CANTOPEN, "%s: temporary files must be kept in memory", kVfsName);
        return SQLITE_CANTOPEN;
    }
    auto* f = new (file) CryptFile();
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + realFileOffset());
    f->real->pMethods = nullptr;
    if (flags & SQLITE_OPEN_MAIN_DB) {
        f->kind = Kind::MainDb;
        f->ownCodec.emplace();
        f->codec = &*f->ownCodec;
    } else if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
        sqlite3_file* db = name ? sqlite3_database_file_object(name) : nullptr;
        if (!db || db->pMethods != &g_methods) {
            f->~CryptFile();
            return SQLITE_CANTOPEN;
        }
        f->kind = (flags & SQLITE_OPEN_WAL) ? Kind::Wal : Kind::Journal;
        f->mainFile = asCrypt(db);
        f->codec = f->mainFile->codec;
        if (f->kind == Kind::Wal) f->frame = new (std::nothrow) unsigned char[kFrameSize];
        if (f->kind == Kind::Wal && !f->frame) {
            f->~CryptFile();
            return SQLITE_NOMEM;
        }
    }
    const int rc = g_root->xOpen(g_root, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        delete[] f->frame;
        f->~CryptFile();
        return rc;
    }
    file->pMethods = &g_methods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_root->xDelete(g_root, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_root->xAccess(g_root, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_root->xFullPathname(g_root, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_root->xDlOpen(g_root, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { g_root->xDlError(g_root, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_root->xDlSym(g_root, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { g_root->xDlClose(g_root, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_root->xRandomness(g_root, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_root->xSleep(g_root, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return g_root->xCurrentTime(g_root, t); }
int xGetLastError(sqlite3_vfs*, int n, char* msg) {
    return g_root->xGetLastError ? g_root->xGetLastError(g_root, n, msg) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) {
    return g_root->xCurrentTimeInt64(g_root, t);
}

void doRegister() {
    g_root = sqlite3_vfs_find(nullptr);
    if (!g_root) return;
    g_methods = {};
    g_methods.iVersion = 2;  // no xFetch: SQLite must never map the ciphertext
    g_methods.xClose = xClose;
    g_methods.xRead = xRead;
    g_methods.xWrite = xWrite;
    g_methods.xTruncate = xTruncate;
    g_methods.xSync = xSync;
    g_methods.xFileSize = xFileSize;
    g_methods.xLock = xLock;
    g_methods.xUnlock = xUnlock;
    g_methods.xCheckReservedLock = xCheckReservedLock;
    g_methods.xFileControl = xFileControl;
    g_methods.xSectorSize = xSectorSize;
    g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
    g_methods.xShmMap = xShmMap;
    g_methods.xShmLock = xShmLock;
    g_methods.xShmBarrier = xShmBarrier;
    g_methods.xShmUnmap = xShmUnmap;

    g_vfs = {};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = realFileOffset() + g_root->szOsFile;
    g_vfs.mxPathname = g_root->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

void registerCodec() { std::call_once(g_registerOnce, doRegister); }

bool codecAvailable() {
    sqlite3_vfs* vfs = sqlite3_vfs_find(kVfsName);
    return vfs && vfs == &g_vfs;
}

namespace {
// Told apart by the header: a plain SQLite file starts with its magic text, an
// encrypted one with its random salt.
std::string notADatabaseCause(const std::string& path) {
    static const char kPlainHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char header[16] = {};
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        const size_t n = std::fread(header, 1, sizeof header, f);
        std::fclose(f);
        if (n == sizeof header && std::memcmp(header, kPlainHeader, sizeof header) == 0)
            return "the file is a plain SQLite database, not an encrypted one";
    }
    return "file is not a database (the passphrase does not open it, or the file is damaged)";
}
}  // namespace

int openKeyed(const std::string& path, const std::string& key, int openFlags, sqlite3** db,
              std::string* errorText) {
    registerCodec();
    *db = nullptr;
    auto fail = [&](sqlite3* handle, int rc, const char* what) {
        if (errorText)
            *errorText = std::string(what) + " " + path + ": " +
                         (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        return rc;
    };
    if (!codecAvailable()) return fail(nullptr, SQLITE_ERROR, "no encryption available for");
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, openFlags, kVfsName);
    if (rc != SQLITE_OK) return fail(handle, rc, "cannot open");
    KeyArgument arg{key.data(), key.size()};
    rc = sqlite3_file_control(handle, "main", kFcntlSetKey, &arg);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(handle);
        if (errorText) *errorText = "cannot open " + path + ": the key is empty or was refused";
        return SQLITE_MISUSE;
    }
    int reserve = kReserve;
    sqlite3_file_control(handle, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    // Connections of a pool open side by side: the check waits out another one's
    // lock (WAL recovery, a checkpoint) instead of failing. The handle goes back
    // with SQLite's default busy handling.
    sqlite3_busy_timeout(handle, 10000);
    rc = sqlite3_exec(handle,
                      "PRAGMA temp_store = MEMORY; PRAGMA mmap_size = 0;"
                      "SELECT count(*) FROM sqlite_schema;",
                      nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(handle, 0);
    if (rc == SQLITE_NOTADB) {
        sqlite3_close_v2(handle);
        if (errorText) *errorText = "cannot open " + path + ": " + notADatabaseCause(path);
        return rc;
    }
    if (rc != SQLITE_OK) return fail(handle, rc, "cannot open");
    *db = handle;
    if (errorText) errorText->clear();
    return SQLITE_OK;
}

}  // namespace tamrivel::crypt
