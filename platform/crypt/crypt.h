#pragma once

// SQLCipher 4 page codec for stock SQLite, as a VFS layered over the default one.
// Files it writes are SQLCipher 4 files (default settings); SQLCipher 4 files open
// through it. Key a connection with openKeyed(), or with `PRAGMA key = '...'` as the
// first statement on a connection opened with the VFS name kVfsName.

#include <sqlite3.h>

#include <string>

namespace tamrivel::crypt {

inline constexpr const char* kVfsName = "tamrivel-sqlcipher4";

// Registers the VFS under kVfsName. Idempotent and thread-safe; never the default VFS.
void registerCodec();

// True once the VFS is registered in this process.
bool codecAvailable();

// Opens `path` through the codec, keys it (text passphrase, or a raw key written
// "x'<64 or 96 hex>'"), sets reserve 80 for a new file, temp_store MEMORY, mmap_size 0,
// and verifies the key by reading the schema. On failure returns the SQLite result code,
// sets *errorText (never containing the key) and leaves *db null.
int openKeyed(const std::string& path, const std::string& key, int openFlags, sqlite3** db,
              std::string* errorText);

}  // namespace tamrivel::crypt
